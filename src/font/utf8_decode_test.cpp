#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font/stroke_font.h"

namespace kestrow {
namespace {

struct Utf8Case {
  const char* bytes;
  uint32_t code_point;
  size_t length;  // how far the decoder moves
};

TEST(DecodeUtf8, EveryLengthAndEveryRejectedForm) {
  const Utf8Case cases[] = {
      {"A", 0x41, 1},
      {"\x7F", 0x7F, 1},
      {"\xCE\xA9", 0x3A9, 2},
      {"\xE2\x82\xA7", 0x20A7, 3},
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xF8\x88\x80\x80\x80", 0x200000, 5},
      {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
      // Overlong forms, each the smallest value one length too long.
      {"\xC0\x80", 0xFFFD, 2},
      {"\xC1\xBF", 0xFFFD, 2},
      {"\xE0\x9F\xBF", 0xFFFD, 3},
      {"\xF0\x8F\xBF\xBF", 0xFFFD, 4},
      {"\xF8\x87\xBF\xBF\xBF", 0xFFFD, 5},
      {"\xFC\x83\xBF\xBF\xBF\xBF", 0xFFFD, 6},
      // Surrogates and the two non-characters.
      {"\xED\xA0\x80", 0xFFFD, 3},
      {"\xED\xBF\xBF", 0xFFFD, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEF\xBF\xBE", 0xFFFD, 3},
      {"\xEF\xBF\xBF", 0xFFFD, 3},
      // Bytes that cannot start a character.
      {"\x80", 0xFFFD, 1},
      {"\xBF", 0xFFFD, 1},
      {"\xFE", 0xFFFD, 1},
      {"\xFF", 0xFFFD, 1},
      // A continuation byte missing: the next character starts at the offending byte.
      {"\xC3"
       "A",
       0xFFFD, 1},
      {"\xE2\x82"
       "A",
       0xFFFD, 2},
      {"\xF0\x9F\x98\xC3\xA9", 0xFFFD, 3},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const char* next = nullptr;
    EXPECT_EQ(decode_utf8(c.bytes, &next), c.code_point);
    EXPECT_EQ(static_cast<size_t>(next - c.bytes), c.length);
    EXPECT_EQ(decode_utf8(c.bytes, nullptr), c.code_point);
  }
}

TEST(DecodeUtf8, NeverMovesPastTheTerminatingNul) {
  // Each text is cut off inside a multi-byte character; the buffer ends right after its NUL so that a
  // read past it is caught by the address sanitizer.
  const std::vector<std::string> texts = {"", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xFC\x80\x80\x80\x80", "ab\xF8"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const char* end = buffer.data() + text.size();
    const char* p = buffer.data();
    int steps = 0;
    while (*p != '\0' && steps++ < 10) decode_utf8(p, &p);
    EXPECT_EQ(p, end);
    const char* next = nullptr;
    EXPECT_EQ(decode_utf8(end, &next), 0u);
    EXPECT_EQ(next, end);  // the end of the text stays the end
  }
}

}  // namespace
}  // namespace kestrow
