/*
 * Runs the readers over tables of texts with their expected answers: which texts parse, how
 * numbers and escapes decode, the nesting and memory limits, member order, comment blanking, error
 * positions and whole-file reading. Each table is checked in a loop that names the text on
 * failure, and JsonPtr releases every tree that parses.
 */
#include "json/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace kestrow {
namespace {

// Shows the accepted extensions next to the refusals: trailing commas after at least one item,
// vertical tab and form feed as white space, repeated names at any depth, and text after the first
// value.
TEST(JsonReader, AcceptsAndRefusesTexts) {
  struct Case {
    const char* text;
    bool parses;
  } cases[] = {
      {"{\"a\":1,}", true},
      {"[1,2,]", true},
      {"[ 1 , 2 , ]", true},
      {"[,]", false},
      {"[1,,2]", false},
      {"{,}", false},
      {"[]", true},
      {" \t\r\n\v\f{ }", true},
      {"{\"a\":1,\"a\":2}", false},  // duplicate name
      {"{\"a\":{\"b\":1,\"b\":1}}", false},
      {"[1] trailing words", true},
      {"true", true},
      {"trueish", true},  // text after the literal is not examined at the top
      {"tru", false},
      {"nul", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{a:1}", false},
      {"{\"a\":1", false},
      {"[1,", false},
      {"", false},
      {"   ", false},
      {"\"open", false},
      {"\"ends in backslash\\", false},
      {"{\"a\\u0000b\":1}", false},  // member names cannot hold a zero byte
      {"'single'", false},
      {"\xEF\xBB\xBF[1]", true},  // byte-order mark
  };
  for (const Case& c : cases) {
    JsonPtr v(json_read_text(c.text));
    EXPECT_EQ(v != nullptr, c.parses) << c.text;
  }
  // A null text answers nullptr.
  EXPECT_EQ(json_read_text(nullptr), nullptr);
}

TEST(JsonReader, Numbers) {
  struct Case {
    const char* text;
    bool parses;
    double value;
  } cases[] = {
      {"0", true, 0},       {"-0", true, -0.0},  {"0.5", true, 0.5},  {"-0.5", true, -0.5}, {"01", false, 0},
      {"-01", false, 0},    {"00.5", false, 0},  {"0x10", false, 0},  {"-0x1", false, 0},   {"1e400", false, 0},
      {"-1e400", false, 0}, {"1e-400", true, 0}, {"-inf", false, 0},  {"-nan", false, 0},   {"-", false, 0},
      {"1.", true, 1},      {"-.5", true, -0.5}, {"1E+5", true, 1e5}, {"56.2", true, 56.2}, {"-12e-1", true, -1.2},
  };
  for (const Case& c : cases) {
    JsonPtr v(json_read_text(c.text));
    ASSERT_EQ(v != nullptr, c.parses) << c.text;
    if (v) {
      EXPECT_EQ(json_type_of(v.get()), JsonTypeNumber);
      EXPECT_EQ(json_as_number(v.get()), c.value) << c.text;
    }
  }
  // -0 equals 0 under ==, so the table cannot tell the two apart; signbit checks that the minus
  // survived.
  JsonPtr negative_zero(json_read_text("-0"));
  EXPECT_TRUE(std::signbit(json_as_number(negative_zero.get())));
}

// Answers "<fail>" for any text that does not parse as a string, and otherwise the decoded bytes
// taken by length, so a zero byte inside is kept.
std::string decoded(const char* text) {
  JsonPtr v(json_read_text(text));
  if (json_type_of(v.get()) != JsonTypeString) return "<fail>";
  return std::string(json_as_string(v.get()), json_string_length(v.get()));
}

TEST(JsonReader, StringEscapes) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"raw \xFF bytes\"", "raw \xFF bytes"},  // no UTF-8 test on read
      {"\"a//b\"", "a//b"},
      {R"("\ude00")", "<fail>"},  // lone low half
      {R"("\ud83d")", "<fail>"},  // high half alone
      {R"("\ud83dx")", "<fail>"},
      {R"("\ud83d\u0041")", "<fail>"},  // second half out of range
      {R"("\u12")", "<fail>"},          // too few digits
      {R"("\u12G4")", "<fail>"},
      {R"("\x")", "<fail>"},
      {"\"tab\there\"", "<fail>"},  // raw control character
      {R"("tab\there")", "tab\there"},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.text), c.bytes) << c.text;
}

// Wraps a 1 in the given number of brackets: nested(2) is "[[1]]".
std::string nested(int levels) {
  return std::string(static_cast<size_t>(levels), '[') + "1" + std::string(static_cast<size_t>(levels), ']');
}

TEST(JsonReader, NestingLimit) {
  // With 2048 brackets the 1 is read at depth 2048, the last depth allowed. One more bracket puts
  // it at 2049, and the parse fails.
  EXPECT_NE(JsonPtr(json_read_text(nested(2048).c_str())), nullptr);
  EXPECT_EQ(JsonPtr(json_read_text(nested(2049).c_str())), nullptr);
  // Very deep texts fail at the limit rather than being recursed to their end. The unclosed
  // objects check the same through member values.
  EXPECT_EQ(JsonPtr(json_read_text(nested(100000).c_str())), nullptr);
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_EQ(JsonPtr(json_read_text(objects.c_str())), nullptr);
}

TEST(JsonReader, MembersKeepDocumentOrderAndArraysAreTrimmed) {
  // Member order follows the text, not the names: "z" stays first even though "a" sorts before it.
  JsonPtr v(json_read_text(R"({"z":[1,"two",true,null,{}],"a":{"k":false},"m":[]})"));
  ASSERT_NE(v, nullptr);
  JsonObject* o = json_as_object(v.get());
  ASSERT_EQ(json_object_count(o), 3u);
  EXPECT_STREQ(json_object_name_at(o, 0), "z");
  EXPECT_STREQ(json_object_name_at(o, 2), "m");
  JsonArray* z = json_object_find_array(o, "z");
  ASSERT_EQ(json_array_count(z), 5u);
  // A capacity of exactly 5 shows the array was trimmed after its growth steps.
  EXPECT_EQ(z->items.capacity(), 5u);
  EXPECT_STREQ(json_array_at_string(z, 1), "two");
  EXPECT_EQ(json_array_at_boolean(z, 2), 1);
  EXPECT_EQ(json_type_of(json_array_at(z, 3)), JsonTypeNull);
  EXPECT_EQ(json_object_find_path_boolean(o, "a.k"), 0);
  // Each value's parent is the value that holds its container, and the root has none.
  EXPECT_EQ(json_parent_of(json_array_at(z, 4)), json_object_find(o, "z"));
  EXPECT_EQ(json_parent_of(v.get()), nullptr);
}

TEST(JsonReader, Comments) {
  // Both comment kinds appear outside the string, and the string holds look-alikes that must stay.
  const char* text = "{ /* block\n comment */ \"a\": \"x//y /* not */\" // line comment\n}";
  JsonPtr v(json_read_text_commented(text));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(json_object_count(json_as_object(v.get())), 1u);
  EXPECT_STREQ(json_object_find_string(json_as_object(v.get()), "a"), "x//y /* not */");
  // The same text fails with json_read_text, which does not blank comments.
  EXPECT_EQ(json_read_text(text), nullptr);  // the plain reader knows no comments

  // An escaped quote does not end the string, so the slashes after it stay text.
  JsonPtr escaped(json_read_text_commented(R"(["a\"//b"])"));
  EXPECT_STREQ(json_array_at_string(json_as_array(escaped.get()), 0), "a\"//b");

  // An unclosed block comment blanks only its marker; the rest then decides.
  char unclosed[] = "[1] /* open";
  json_blank_comments(unclosed);
  EXPECT_STREQ(unclosed, "[1]    open");
  // A comment's line feed becomes a space too: positions do not move.
  char line[] = "1 // x\n2";
  json_blank_comments(line);
  EXPECT_STREQ(line, "1      2");

  // The commented reader does not skip the byte-order mark, and its bytes are not white space.
  EXPECT_EQ(json_read_text_commented("\xEF\xBB\xBF{}"), nullptr);  // the mark is not white space here
}

TEST(JsonReader, LargeDocumentsReadQuicklyAndWhole) {
  std::string text = "{";
  // Ten thousand members force the cell table through many doublings. Finding member3137 and the
  // last name checks the index after them.
  for (int i = 0; i < 10000; ++i) text += "\"member" + std::to_string(i) + "\":[" + std::to_string(i) + ",\"x\"],";
  text += "\"last\":{}}";
  JsonPtr v(json_read_text(text.c_str()));
  ASSERT_NE(v, nullptr);
  JsonObject* o = json_as_object(v.get());
  ASSERT_EQ(json_object_count(o), 10001u);
  EXPECT_STREQ(json_object_name_at(o, 10000), "last");
  EXPECT_EQ(json_array_at_number(json_object_find_array(o, "member3137"), 0), 3137);
}

// A tree may take the text's length and kJsonTreeAllowance: tiny values written densely would take a
// hundred times their text. Long texts cost about their length and pass however large.
TEST(JsonReader, TheTreeIsSizedToTheText) {
  std::string numbers = "[";
  // kJsonTreeAllowance / 16 gives 524288 entries of "1,", a text of about one megabyte. At about a
  // hundred bytes a value, the tree would need far more than the text's length plus eight
  // megabytes.
  for (size_t i = 0; i < kJsonTreeAllowance / 16; ++i) numbers += "1,";
  numbers += "1]";
  JsonReadError error;
  EXPECT_EQ(json_read_text_commented(numbers.c_str(), &error), nullptr);
  EXPECT_TRUE(error.too_large);
  // The reported limit is the text's length plus the allowance, since the commented reader parses
  // a copy of the same length.
  EXPECT_EQ(error.memory_limit, numbers.size() + kJsonTreeAllowance);
  EXPECT_EQ(error.line, 1u);
  // The reader stopped inside the single line, well past its start and before its end.
  EXPECT_GT(error.column, 1000u);
  EXPECT_LT(error.column, numbers.size());
  EXPECT_EQ(json_read_text(numbers.c_str()), nullptr);

  // Two strings of 8 MB each make a text of just over 16 MB, so the limit is just over 24 MB.
  // Their bytes take about the text's own size, so they fit.
  const std::string strings =
      "[\"" + std::string(kJsonTreeAllowance, 'a') + "\", \"" + std::string(kJsonTreeAllowance, 'b') + "\"]";
  JsonPtr v(json_read_text(strings.c_str()));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(json_array_at_string_length(json_as_array(v.get()), 1), kJsonTreeAllowance);

  // A limit of the caller's counts too, and its end gives the thread its freedom back.
  {
    // The caller's limit of 1000 bytes is in force while the reader sets its own much larger one,
    // binds first and sees the refusal.
    JsonAllocationLimit tight(1000);
    EXPECT_EQ(json_read_text("[\"a long enough text to need memory of its own\", 1, 2, 3, 4, 5, 6, 7, 8, 9]"), nullptr);
    EXPECT_TRUE(tight.reached());
  }
  // Once the caller's limit has ended, a similar text parses again.
  EXPECT_NE(JsonPtr(json_read_text("[1, 2, 3, 4, 5, 6, 7, 8, 9]")), nullptr);
}

// A failed parse says where and what was expected; the answer itself is the one the plain reader gives.
TEST(JsonReader, FailuresTellWhereAndWhatWasExpected) {
  struct Case {
    std::string text;
    size_t line;
    size_t column;
    const char* expected;
  } cases[] = {
      {"{\n  \"a\": 1,\n  ,\"b\": 2\n}", 3, 3, "a member name in double quotes"},
      {"{\"a\": 1\n \"b\": 2}", 2, 2, "',' or '}'"},
      {"[1, 2 3]", 1, 7, "',' or ']'"},
      {"{\"a\" 1}", 1, 6, "':' after the member name"},
      {"{\"a\": }", 1, 7, "a value (an object, an array, a string, a number, true, false or null)"},
      {"{\"a\": 1, \"a\": 2}", 1, 10, "a member name not used before in this object"},
      {"{\"a\": \"open", 1, 12, "a closing '\"'"},
      {"/* note */ {\"a\": [tru]}", 1, 19, "a value (an object, an array, a string, a number, true, false or null)"},
      {"", 1, 1, "a value (an object, an array, a string, a number, true, false or null)"},
      {"\xC3\xA9", 1, 1, "a value (an object, an array, a string, a number, true, false or null)"},
  };
  // Each case gives the position of the first bad byte. In "[1, 2 3]" the 3 is at offset 6, column
  // 7. In the commented case the blanked comment still counts, which puts the t of tru at column
  // 19.
  for (const Case& c : cases) {
    JsonReadError error;
    JsonPtr v(json_read_text_commented(c.text.c_str(), &error));
    EXPECT_EQ(v, nullptr) << c.text;
    // The call without an error must give the same answer.
    EXPECT_EQ(JsonPtr(json_read_text_commented(c.text.c_str())), nullptr) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.column, c.column) << c.text;
    EXPECT_STREQ(error.expected, c.expected) << c.text;
  }
  // Columns count characters: the two-byte é before the bad number counts once.
  JsonReadError error;
  EXPECT_EQ(json_read_text_commented("{\"\xC3\xA9t\xC3\xA9\": 01}", &error), nullptr);
  // The ten bytes before the 0 hold two é of two bytes each, so the column is 9.
  EXPECT_EQ(error.column, 9u);
  EXPECT_EQ(error.offset, 10u);
  // An unknown escape is reported at its backslash: offset 3, column 4.
  EXPECT_EQ(json_read_text_commented("[\"a\\qb\"]", &error), nullptr);
  EXPECT_EQ(error.column, 4u);
  EXPECT_STREQ(error.expected, "an escape: \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u");

  // A document that parses leaves the error as it was.
  error = JsonReadError{};
  // The error is written only on failure, so line stays 0.
  JsonPtr good(json_read_text_commented("{\"a\": [1, 2,],}", &error));
  EXPECT_NE(good, nullptr);
  EXPECT_EQ(error.line, 0u);
}

struct JsonFileTest : testing::Test {
  // A random number in the name gives separate runs different files; TearDown removes the file.
  std::string path = testing::TempDir() + "json_reader_test_" + std::to_string(std::random_device()()) + ".json";
  void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(JsonFileTest, ReadsWholeFiles) {
  // The file starts with a line comment, so only the commented reader parses it.
  write("// job\n{\"Header\": {\"Part\": \"Single\"}}\n");
  JsonPtr v(json_read_file_commented(path.c_str()));
  EXPECT_STREQ(json_object_find_path_string(json_as_object(v.get()), "Header.Part"), "Single");
  EXPECT_EQ(json_read_file(path.c_str()), nullptr);

  // The plain file reader skips the byte-order mark through json_read_text.
  write("\xEF\xBB\xBF[true]");
  EXPECT_NE(JsonPtr(json_read_file(path.c_str())), nullptr);
  // The zero byte ends the text, so "[1]" parses and the bytes after it are never seen.
  write(std::string("[1]\0[", 5));  // a zero byte ends the text
  EXPECT_NE(JsonPtr(json_read_file(path.c_str())), nullptr);
  // Here the zero byte ends the text inside the string, which then has no closing quote.
  write(std::string("[\"a\0\"]", 6));
  EXPECT_EQ(json_read_file(path.c_str()), nullptr);
  write("");
  EXPECT_EQ(json_read_file(path.c_str()), nullptr);
  EXPECT_EQ(json_read_file_commented(path.c_str()), nullptr);
  EXPECT_EQ(json_read_file((path + ".missing").c_str()), nullptr);
  // A directory is refused.
  EXPECT_EQ(json_read_file(testing::TempDir().c_str()), nullptr);  // a directory
  EXPECT_EQ(json_read_file(nullptr), nullptr);
}

}  // namespace
}  // namespace kestrow
