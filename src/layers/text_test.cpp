#include "layers/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kestrow {
namespace {

TEST(Text, BlanksAndCase) {
  EXPECT_EQ(skip_blanks("\t\r\n x"), 4u);
  EXPECT_EQ(skip_blanks("   "), 3u);
  std::string s = "abc \r\n\t";
  trim_blanks(s);
  EXPECT_EQ(s, "abc");
  EXPECT_TRUE(equals_ignore_case("Board.GTL", "board.gtl"));
  EXPECT_FALSE(equals_ignore_case("board.gtl", "board.gt"));
}

TEST(Text, BoundedCopies) {
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(copy_bounded(buffer, "abcdefghij", 5), 4u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(copy_bounded(buffer, "zz", 0), 0u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(append_bounded(buffer, "efghij", 8), 7u);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(append_bounded(buffer, "more", 8), 7u);  // already full
  EXPECT_EQ(append_bounded(buffer, "more", 0), 0u);
}

TEST(Text, CountByteAgreesWithCountingOneByOne) {
  // Texts up to past one full round of 255 eight-byte steps, with the byte dense or sparse, beside bytes
  // that differ from it in one bit (the top bit too).
  std::mt19937 random(19);
  for (char c : {'*', static_cast<char>(0xaa)}) {
    const char others[] = {static_cast<char>(c ^ 1), static_cast<char>(c ^ 0x80), 'X', '\0'};
    for (size_t size : {0, 1, 7, 8, 9, 63, 2039, 2040, 2041, 2048, 4100}) {
      for (unsigned every : {1u, 2u, 13u}) {
        std::string text(size, ' ');
        for (char& t : text) t = random() % every == 0 ? c : others[random() % 4];
        EXPECT_EQ(count_byte(text, c), static_cast<size_t>(std::count(text.begin(), text.end(), c)))
            << "size " << size << ", one in " << every;
      }
    }
  }
}

}  // namespace
}  // namespace kestrow
