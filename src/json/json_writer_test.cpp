/*
 * Tests of the JSON writer through its public functions. The helpers turn each written text into a
 * std::string, so every check compares whole texts. The reader builds inputs and reads outputs
 * back, and json_equal confirms the round trip. The slash escape, number format and number writer
 * are process-wide settings, so each test that changes one puts the default back before it ends;
 * the tests after it expect the default output.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "json/json_reader.h"

namespace kestrow {
namespace {

std::string compact(const JsonValue* v) {
  char* text = json_write_string(v);
  // A failed write becomes "<fail>" because a std::string cannot be built from nullptr, and the
  // mismatch then prints readably.
  std::string result = text == nullptr ? "<fail>" : text;
  json_release_string(text);
  return result;
}

std::string pretty(const JsonValue* v) {
  char* text = json_write_string_pretty(v);
  std::string result = text == nullptr ? "<fail>" : text;
  json_release_string(text);
  return result;
}

// Under the default "%1.17g", 0.4 prints as 0.40000000000000002 because the nearest double lies
// just above 0.4. 1e21 switches to exponent form because its exponent 21 is not below the
// precision 17. The sign of -0.0 is kept.
TEST(JsonWriter, NumbersUseSeventeenSignificantDigits) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {0.4, "0.40000000000000002"},
      {100, "100"},
      {0.1, "0.10000000000000001"},
      {56.2, "56.200000000000003"},
      {1e21, "1e+21"},
      {-0.0, "-0"},
      {164, "164"},
      {76.4, "76.400000000000006"},
      {-1.5e-7, "-1.4999999999999999e-07"},
  };
  for (const Case& c : cases) EXPECT_EQ(compact(JsonPtr(json_new_number(c.number)).get()), c.text);
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"a/b", R"("a\/b")"},
      {"tab\there", R"("tab\there")"},
      {"\b\f\n\r\"\\", R"("\b\f\n\r\"\\")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x0B\x1F", R"("\u0001\u000b\u001f")"},
      {"\x7F\xE2\x82\xAC", "\"\x7F\xE2\x82\xAC\""},
  };
  for (const Case& c : cases) {
    // The length-taking constructor keeps the embedded zero byte of "a\0b".
    JsonPtr v(json_new_string_n(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(compact(v.get()), c.text);
    // What is written reads back as the same bytes.
    JsonPtr back(json_read_text(compact(v.get()).c_str()));
    EXPECT_EQ(json_equal(v.get(), back.get()), 1) << c.text;
  }
  // The slash setting is shared by the whole process, so it is switched back on at the end of this
  // test.
  json_set_slash_escape(0);
  EXPECT_EQ(compact(JsonPtr(json_new_string("a/b")).get()), "\"a/b\"");
  json_set_slash_escape(1);
}

// Apart from the number 0.4, this is already the writer's compact output. The empty object and
// array check that pretty printing keeps {} and [] on one line.
const char* kJobDocument =
    R"({"Header":{"GenerationSoftware":{"Vendor":"Morvanta","Application":"Kestrower","Version":0.4}},)"
    R"("FilesAttributes":[{"Path":"panel_board.drl","FileFormat":"NC","FileFunction":"NonPlated,1,2,NPTH"}],)"
    R"("Empty":{},"List":[]})";

TEST(JsonWriter, PrettyAndCompactLayouts) {
  JsonPtr v(json_read_text(kJobDocument));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(pretty(v.get()),
            "{\n"
            "    \"Header\": {\n"
            "        \"GenerationSoftware\": {\n"
            "            \"Vendor\": \"Morvanta\",\n"
            "            \"Application\": \"Kestrower\",\n"
            "            \"Version\": 0.40000000000000002\n"
            "        }\n"
            "    },\n"
            "    \"FilesAttributes\": [\n"
            "        {\n"
            "            \"Path\": \"panel_board.drl\",\n"
            "            \"FileFormat\": \"NC\",\n"
            "            \"FileFunction\": \"NonPlated,1,2,NPTH\"\n"
            "        }\n"
            "    ],\n"
            "    \"Empty\": {},\n"
            "    \"List\": []\n"
            "}");
  std::string expected_compact = kJobDocument;
  // The only occurrence of "0.4" is the Version value, which the writer spells with 17 significant
  // digits.
  expected_compact.replace(expected_compact.find("0.4"), 3, "0.40000000000000002");
  EXPECT_EQ(compact(v.get()), expected_compact);
  // An empty top-level array stays "[]" with no line feed, even when pretty-printed.
  EXPECT_EQ(pretty(JsonPtr(json_new_array()).get()), "[]");
  EXPECT_EQ(compact(JsonPtr(json_new_boolean(0)).get()), "false");
  EXPECT_EQ(compact(JsonPtr(json_new_null()).get()), "null");
}

TEST(JsonWriter, BufferMustHoldTheTextAndItsZeroByte) {
  JsonPtr v(json_read_text(kJobDocument));
  size_t size = json_size_pretty(v.get());
  ASSERT_EQ(size, pretty(v.get()).size() + 1);
  std::string buffer(size, 'x');
  // One byte short leaves no room for the zero byte, so the call answers -1 and the buffer keeps
  // its 'x' bytes.
  EXPECT_EQ(json_write_buffer_pretty(v.get(), buffer.data(), size - 1), -1);
  EXPECT_EQ(buffer, std::string(size, 'x'));  // nothing written
  EXPECT_EQ(json_write_buffer_pretty(v.get(), buffer.data(), size), 0);
  EXPECT_EQ(buffer.c_str(), pretty(v.get()));
  EXPECT_EQ(json_size(nullptr), 0u);
  EXPECT_EQ(json_write_buffer(v.get(), nullptr, 100), -1);
}

TEST(JsonWriter, TreesDeeperThanTheReaderAcceptsAreRefused) {
  // The writer accepts this 2049-level nesting.
  JsonPtr root(json_read_text((std::string(2049, '[') + std::string(2049, ']')).c_str()));  // innermost at 2048
  ASSERT_NE(root, nullptr);
  EXPECT_NE(json_size(root.get()), 0u);
  JsonValue* outer = json_new_array();
  // root.release() hands the tree to outer, and root then holds outer, so the whole tree is freed
  // once. The extra level makes the tree one deeper and the writer refuses it.
  json_array_push(json_as_array(outer), root.release());
  root.reset(outer);
  EXPECT_EQ(json_size(root.get()), 0u);
  EXPECT_EQ(json_write_string(root.get()), nullptr);
}

// Answers the length whether or not `out` is given, which serves both the measuring pass and the
// writing pass. For example, 0.5 prints as "0x1p-1".
int hex_writer(double number, char* out) {
  char text[65];
  int n = std::snprintf(text, sizeof text, "%a", number);
  if (out != nullptr) std::memcpy(out, text, static_cast<size_t>(n));
  return n;
}

// Any negative answer fails the whole write, so json_size answers 0.
int failing_writer(double, char*) { return -1; }

TEST(JsonWriter, NumberFormatSettings) {
  JsonPtr v(json_read_text("[0.5,2]"));
  EXPECT_EQ(json_set_number_format("%.3f"), 0);
  EXPECT_EQ(compact(v.get()), "[0.500,2.000]");
  EXPECT_EQ(json_set_number_format("%s"), -1);  // would read a text argument
  EXPECT_EQ(json_set_number_format("%f %f"), -1);
  EXPECT_EQ(json_set_number_format("%.300f"), 0);  // longer than 64 characters: not writable
  EXPECT_EQ(json_size(v.get()), 0u);
  // "%%" adds a literal percent sign after each number.
  EXPECT_EQ(json_set_number_format("%1.2e%%"), 0);
  EXPECT_EQ(compact(v.get()), "[5.00e-01%,2.00e+00%]");
  // With the default restored, 0.5 and 2 are exact doubles and print short.
  json_set_number_format(nullptr);
  EXPECT_EQ(compact(v.get()), "[0.5,2]");

  // A number writer takes precedence over the format text.
  json_set_number_writer(hex_writer);
  EXPECT_EQ(compact(v.get()), "[0x1p-1,0x1p+1]");
  json_set_number_writer(failing_writer);
  EXPECT_EQ(json_size(v.get()), 0u);
  json_set_number_writer(nullptr);
  EXPECT_EQ(compact(v.get()), "[0.5,2]");
}

TEST(JsonWriter, Files) {
  // The random suffix keeps test runs that happen at the same time from sharing one file.
  std::string path = testing::TempDir() + "json_writer_test_" + std::to_string(std::random_device()()) + ".json";
  JsonPtr v(json_read_text(R"({"a":[1,{"b":"c"}]})"));
  ASSERT_EQ(json_write_file_pretty(v.get(), path.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The file holds exactly the pretty text, with no trailing line feed.
  EXPECT_EQ(bytes.str(), pretty(v.get()));
  JsonPtr back(json_read_file(path.c_str()));
  EXPECT_EQ(json_equal(v.get(), back.get()), 1);
  ASSERT_EQ(json_write_file(v.get(), path.c_str()), 0);
  back.reset(json_read_file(path.c_str()));
  EXPECT_EQ(json_equal(v.get(), back.get()), 1);
  std::remove(path.c_str());
  EXPECT_EQ(json_write_file(v.get(), (testing::TempDir() + "no/such/dir/x.json").c_str()), -1);
  EXPECT_EQ(json_write_file(nullptr, path.c_str()), -1);
}

}  // namespace
}  // namespace kestrow
