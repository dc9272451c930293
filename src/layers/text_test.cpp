#include "layers/text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrow
