/*
 * Tests decode_xml_text and append_utf8: each text kind against a table of inputs, UTF-8 encoding
 * at every byte-length boundary, and how entity replacements draw down the expansion allowance,
 * including a self-referencing entity that has to stop.
 */
#include "xml/xml_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrow {
namespace {

// lt and amp are single character references and so cost nothing; e expands to text holding
// another reference; six is an incomplete reference that completes only with the text after it; p
// is reached through the % form.
constexpr XmlEntity kEntities[] = {
    {"lt;", "&#60;"}, {"amp;", "&#38;"}, {"e;", "[&lt;e]"}, {"six;", "&#6"}, {"p;", "param"},
};

struct DecodeCase {
  const char* input;
  XmlTextKind kind;
  const char* expected;
};

// Copies the input into a writable NUL-terminated buffer because the decoder writes its result
// over it; the result is copied into a string before the buffer and any grown bytes go away.
std::string decode(const std::string& input, XmlTextKind kind, std::size_t& allowance,
                   std::span<const XmlEntity> entities = kEntities) {
  std::vector<char> buffer(input.begin(), input.end());
  buffer.push_back('\0');
  XmlDecoded decoded = decode_xml_text(buffer.data(), kind, entities, allowance);
  EXPECT_EQ(decoded.length, std::char_traits<char>::length(decoded.text));
  // The result stays in the input's bytes exactly when it fits there.
  EXPECT_EQ(decoded.grown != nullptr, decoded.length > input.size()) << input;
  return std::string(decoded.text, decoded.length);
}

TEST(XmlDecode, DecodesEachKind) {
  using K = XmlTextKind;
  // In the malformed row every reference stays as written: value 0, no ';', no digits, an
  // uppercase X, a minus sign, and values past 0x7FFFFFFF.
  const DecodeCase cases[] = {
      {"plain text", K::CharacterData, "plain text"},
      {"a\r\nb\rc\n\rd", K::Cdata, "a\nb\nc\n\nd"},
      {"&#65;&#x42;&#x3A9;&#128512;&#x10FFFF;", K::CharacterData, "AB\xCE\xA9\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      // Beyond Unicode the same rule goes on into five- and six-byte forms, up to 31 bits.
      {"&#x110000;&#x7FFFFFFF;&#2147483647;", K::CharacterData,
       "\xF4\x90\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF\xFD\xBF\xBF\xBF\xBF\xBF"},
      {"&#0;&#x0;&#65&#;&#x;&#X41;&#-1;&#x80000000;&#2147483648;&#99999999999999999999;", K::CharacterData,
       "&#0;&#x0;&#65&#;&#x;&#X41;&#-1;&#x80000000;&#2147483648;&#99999999999999999999;"},
      {"&lt;&unknown;&amp;lt;", K::CharacterData, "<&unknown;&lt;"},
      {"&e;", K::CharacterData, "[<e]"},
      {"&six;0;", K::CharacterData, "<"},  // the replacement is scanned again together with what follows
      {"&lt;&#65;", K::Cdata, "&lt;&#65;"},
      {"a\tb\nc  d", K::CharacterData, "a\tb\nc  d"},
      {"a\tb\r\nc  d", K::CdataAttribute, "a b c  d"},
      {"  a\t\tb  &#9;c  ", K::TokenAttribute, "a b \tc"},
      {"   ", K::TokenAttribute, ""},
      {"%p;&#65;&lt;%none;", K::EntityValue, "paramA&lt;%none;"},
  };
  for (const DecodeCase& c : cases) {
    std::size_t allowance = 1000;
    EXPECT_EQ(decode(c.input, c.kind, allowance), c.expected) << c.input;
  }
}

TEST(XmlDecode, EncodesCodePointsAtEveryLengthBoundary) {
  // Each pair is the last code of one byte length or the first of the next, up to the six-byte
  // form.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
  };
  for (const auto& [code, expected] : cases) {
    std::string out;
    append_utf8(out, code);
    EXPECT_EQ(out, expected) << code;
  }
}

TEST(XmlDecode, ChargesReplacementsAgainstTheAllowance) {
  const XmlEntity entities[] = {{"lt;", "&#60;"}, {"ten;", "0123456789"}, {"twice;", "&ten;&ten;"}};
  std::size_t allowance = 25;
  // The two lt references cost nothing and ten costs its 10 bytes, so 25 drops to 15.
  EXPECT_EQ(decode("&lt;&lt;&ten;", XmlTextKind::CharacterData, allowance, entities), "<<0123456789");
  EXPECT_EQ(allowance, 15u);  // a single character reference is free

  std::vector<char> buffer{'&', 't', 'w', 'i', 'c', 'e', ';', '\0'};
  allowance = 25;
  // twice takes its own 10 bytes, then each ten inside it takes 10 more, 30 in all: 25 runs out on
  // the second ten, while 30 ends at exactly 0.
  XmlDecoded decoded = decode_xml_text(buffer.data(), XmlTextKind::CharacterData, entities, allowance);
  EXPECT_TRUE(decoded.over_budget);
  allowance = 30;
  decoded = decode_xml_text(buffer.data(), XmlTextKind::CharacterData, entities, allowance);
  EXPECT_FALSE(decoded.over_budget);
  EXPECT_STREQ(decoded.text, "01234567890123456789");
}

TEST(XmlDecode, SelfReferenceEndsWhenTheAllowanceRunsOut) {
  // The reader refuses such declarations; the decoder must still not loop forever on them.
  const XmlEntity entities[] = {{"loop;", "&loop;"}};
  std::vector<char> buffer{'&', 'l', 'o', 'o', 'p', ';', '\0'};
  std::size_t allowance = 600;
  // Each expansion of loop costs its 6 bytes, so 600 runs out after 100 rounds.
  XmlDecoded decoded = decode_xml_text(buffer.data(), XmlTextKind::CharacterData, entities, allowance);
  EXPECT_TRUE(decoded.over_budget);
}

}  // namespace
}  // namespace kestrow
