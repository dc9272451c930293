#include "layers/heap_setup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kestrow {
namespace {

// After the set-up, blocks far above the allocator's usual mapping threshold, asked for on the main thread
// and on another, come from the one heap (below its end) instead of mappings of their own, and hold what is
// written into them.
TEST(HeapSetup, LargeBlocksOfEveryThreadComeFromTheHeap) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers bring their own allocator";
#endif
  prepare_heap();
  auto from_heap = [](size_t bytes) {
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block == nullptr) return false;
    std::memset(block, 0x5a, bytes);
    const bool inside = reinterpret_cast<uintptr_t>(block) + bytes <= reinterpret_cast<uintptr_t>(sbrk(0)) &&
                        block[0] == 0x5a && block[bytes - 1] == 0x5a;
    std::free(block);
    return inside;
  };
  EXPECT_TRUE(from_heap(size_t{4} << 20));
  bool on_thread = false;
  std::thread([&] { on_thread = from_heap(size_t{1} << 20); }).join();
  EXPECT_TRUE(on_thread);
  // Larger than the reserve: the heap grows on.
  EXPECT_TRUE(from_heap(kHeapReserve + (size_t{8} << 20)));
}

}  // namespace
}  // namespace kestrow
