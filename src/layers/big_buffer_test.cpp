#include "layers/big_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kestrow {
namespace {

// Blocks on both sides of the threshold hold what is written into them to their last byte; the mapped ones
// start on a huge-page boundary, where the kernel can back them with huge pages.
TEST(BigBuffer, BlocksOnBothSidesOfTheThresholdHoldTheirBytes) {
  for (size_t bytes : {size_t{1}, kBigBlock - 1, kBigBlock, (size_t{2} << 20) + 1, size_t{5} << 20}) {
    auto* block = static_cast<unsigned char*>(allocate_big(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    for (size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>(i * 31);
    size_t wrong = 0;
    for (size_t i = 0; i < bytes; ++i) wrong += block[i] != static_cast<unsigned char>(i * 31);
    EXPECT_EQ(wrong, 0u) << bytes;
    if (bytes >= kBigBlock) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
    }
    free_big(block, bytes);
  }
  free_big(nullptr, kBigBlock);
}

// A container growing through the threshold moves its contents from an ordinary block into a mapped one.
TEST(BigBuffer, ContainersGrowAcrossTheThreshold) {
  std::vector<uint32_t, BigAllocator<uint32_t>> values;
  FileBytes text;
  for (uint32_t i = 0; i < 3 * kBigBlock / sizeof(uint32_t); ++i) {
    values.push_back(i);
    if (i % 3 == 0) text += static_cast<char>('0' + i % 10);
  }
  ASSERT_GE(values.capacity() * sizeof(uint32_t), kBigBlock);
  size_t wrong = 0;
  for (uint32_t i = 0; i < values.size(); ++i) wrong += values[i] != i;
  EXPECT_EQ(wrong, 0u);
  ASSERT_EQ(text.size(), (values.size() + 2) / 3);
  for (size_t i = 0; i < text.size(); ++i) wrong += text[i] != static_cast<char>('0' + i * 3 % 10);
  EXPECT_EQ(wrong, 0u);
}

// A request too large for any mapping is refused, not wrapped round into a small one.
TEST(BigBuffer, ImpossibleSizesAreRefused) {
  EXPECT_EQ(allocate_big(SIZE_MAX), nullptr);
  EXPECT_EQ(allocate_big(SIZE_MAX - (size_t{1} << 20)), nullptr);
  BigAllocator<uint64_t> allocator;
  EXPECT_THROW((void)allocator.allocate(SIZE_MAX / 4), std::bad_array_new_length);
}

}  // namespace
}  // namespace kestrow
