#include "excellon/excellon_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrow {
namespace {

std::vector<std::string> read_all(std::string_view data, size_t buffer = kExcellonLineBuffer) {
  ExcellonLineReader reader{data};
  std::vector<std::string> lines;
  std::string_view line;
  while (excellon_read_line(reader, line, buffer)) lines.emplace_back(line);
  return lines;
}

TEST(ExcellonLineReader, SplitsLinesAndSkipsBlanksBeforeThem) {
  struct Case {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {"M48\r\nMETRIC\r\n%\r\n", {"M48", "METRIC", "%"}},
      {"M48\nT1C0.3\rX1Y2", {"M48", "T1C0.3", "X1Y2"}},           // LF, CR, and no line end at all
      {"\r\n\r\n  \t M48  \r\n\n\n", {"M48  "}},                  // trailing blanks are the caller's to trim
      {std::string("\x01\x1f M48\x80\xff", 8), {"M48\x80\xff"}},  // high bytes are ordinary characters
      {std::string("X1\0Y2\nT1", 8), {"X1", "T1"}},               // a NUL ends the text of its line
      {"", {}},
      {" \r\n\t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.data), c.lines) << c.data;
}

TEST(ExcellonLineReader, LongLineContinuesAsANewLine) {
  std::string data = std::string(300, 'A') + "\r\nM30";
  std::vector<std::string> lines = read_all(data);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[1].size(), 45u);
  EXPECT_EQ(lines[2], "M30");
  // Exactly 255 characters fit: the line end after them is not a line of its own.
  EXPECT_EQ(read_all(std::string(255, 'B') + "\nM30").size(), 2u);
  // A buffer without room for a character reads nothing at all.
  EXPECT_TRUE(read_all("M48", 1).empty());
}

}  // namespace
}  // namespace kestrow
