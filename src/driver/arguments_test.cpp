#include "driver/arguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "layers/report.h"

namespace kestrow {
namespace {

TEST(ResponseFile, Tokens) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"-grid 2:2 \"my board.gtl\"\n", {"-grid", "2:2", "my board.gtl"}},
      {"   \t# a comment -grid 2:2\n\n-rails 0\n", {"-rails", "0"}},
      {"a#b c\r\n", {"a#b", "c"}},
      {"\"x\"y\n", {"x", "y"}},                         // a character right after a quote starts a token
      {"\"a\\\"b\" \"c\\\\\"\n", {"a\\\"b", "c\\\\"}},  // escapes stay in the token
      {"\"open quote\n", {"open quote\n"}},             // runs to the end of the line, line end included
      {"last", {"last"}},
      {std::string(511, 'a') + "b\n", {std::string(511, 'a'), "b"}},  // a 511-character chunk
      {std::string("a\0b c\nd", 7), {"a", "d"}},                      // the rest of a line after a NUL is lost
      {"caf\xc3\xa9.gtl\n", {"caf\xc3\xa9.gtl"}},
  };
  for (const auto& c : cases) EXPECT_EQ(response_file_tokens(c.text), c.expected) << c.text;
}

TEST(ResponseFile, ExpandsInPlaceWithoutNesting) {
  auto dir = std::filesystem::temp_directory_path() / "kestrow_args_test";
  std::filesystem::create_directories(dir);
  auto rsp = (dir / "args.rsp").string();
  auto empty = (dir / "empty.rsp").string();
  std::ofstream(rsp) << "-grid 3:2\n@inner.rsp\n";
  std::ofstream(empty) << "# nothing\n";
  std::string at_rsp = "@" + rsp;
  std::string at_empty = "@" + empty;
  const char* argv[] = {"kestrow", "a.gtl", at_rsp.c_str(), "@missing.txt", at_empty.c_str(), "b.gbl"};
  bool unreadable = true;
  auto args = expand_arguments(6, argv, unreadable);
  EXPECT_FALSE(unreadable);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, (std::vector<std::string>{"a.gtl", "-grid", "3:2", "@inner.rsp", "@missing.txt", "b.gbl"}));

  const char* only_empty[] = {"kestrow", at_empty.c_str()};
  EXPECT_FALSE(expand_arguments(2, only_empty, unreadable));

  // After "--", given or read from a response file, an "@" argument is a file name.
  auto ends = (dir / "ends.rsp").string();
  std::ofstream(ends) << "a.gtl -- -b.gtl\n";
  std::string at_ends = "@" + ends;
  const char* after_end[] = {"kestrow", at_ends.c_str(), at_rsp.c_str(), "--", at_rsp.c_str()};
  args = expand_arguments(5, after_end, unreadable);
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, (std::vector<std::string>{"a.gtl", "--", "-b.gtl", at_rsp, "--", at_rsp}));

  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrow
