/*
 * Tests the reader end to end: each case parses a literal through ParsedXml and inspects the
 * document that comes back. The cases cover error messages and their line numbers, the three child
 * chains, text concatenation with text_offset, attribute decoding, UTF-16 input, processing
 * instructions, DTD entities and ATTLIST defaults, the entity expansion allowance, and reading
 * from paths, descriptors and streams. Lookups go through support helpers such as find_child,
 * attribute_value and processing_instructions.
 */
#include "xml/xml_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "xml/xml_test_support.h"

namespace kestrow {
namespace {

// Follows next_in_order from first_child, which gives the children in document order.
std::vector<std::string> names_in_order(const XmlNode* parent) {
  std::vector<std::string> names;
  for (const XmlNode* c = parent->first_child; c; c = c->next_in_order) names.emplace_back(c->name);
  return names;
}

struct ErrorCase {
  const char* text;
  const char* error;
};

TEST(XmlReader, ReportsTheFirstErrorWithItsLine) {
  const ErrorCase cases[] = {
      {"", "[error near line 1]: root tag missing"},
      {"no markup\nat all\n", "[error near line 3]: root tag missing"},
      {"<!-- only a comment -->", "[error near line 1]: root tag missing"},
      {"<a>", "[error near line 1]: unclosed tag <a>"},
      {"<a>\n<b>\n<c/>\n", "[error near line 4]: unclosed tag <b>"},
      {"<a></b>", "[error near line 1]: unexpected closing tag </b>"},
      {"<a>\n  <b>\n</a></b>", "[error near line 3]: unexpected closing tag </a>"},
      {"</a>", "[error near line 1]: unexpected closing tag </a>"},
      {"<a/><b/>", "[error near line 1]: markup outside of root element"},
      {"<a x='1></a>", "[error near line 1]: missing '"},
      {"<a x=\"1></a>", "[error near line 1]: missing \""},
      {"<a/ >", "[error near line 1]: missing >"},
      {"<a x y/z>", "[error near line 1]: missing >"},
      {"<a></a", "[error near line 1]: missing >"},
      {"<a></a x>", "[error near line 1]: missing >"},
      {"<a><!-- x -- y --></a>", "[error near line 1]: unclosed <!--"},
      {"<a><!-- open", "[error near line 1]: unclosed <!--"},
      {"<a/><![CDATA[x]]>", "[error near line 1]: unclosed <![CDATA["},
      {"<!DOCTYPE a>", "[error near line 1]: unclosed <!DOCTYPE"},
      {"<!DOCTYPE a [ <!ENTITY x 'y'> ]", "[error near line 1]: unclosed <!DOCTYPE"},
      {"<a><?pi x</a>", "[error near line 1]: unclosed <?"},
      {"<a/><?pi", "[error near line 1]: unclosed <?"},
      {"<a>< b/></a>", "[error near line 1]: unexpected <"},
      {"<a>\n\n<1/></a>", "[error near line 3]: unexpected <"},
      // Lines are counted in the text as given, even where the parser rewrote it in place.
      {"<a v='1\n2'\n w='3'>\n</b>", "[error near line 4]: unexpected closing tag </b>"},
      {"<!DOCTYPE a [<!ENTITY x]><a/>", "[error near line 1]: write past buffer (<!ENTITY)"},
      {"<!DOCTYPE a [<!ENTITY x 'open]><a/>", "[error near line 1]: write past buffer (<!ENTITY)"},
      {"<!DOCTYPE a [\n<!ENTITY e '&e;'>]><a/>", "[error near line 2]: circular entity declaration &e;"},
      {"<!DOCTYPE a [<!ENTITY b '&c;'><!ENTITY c 'x&b;'>]><a/>",
       "[error near line 1]: circular entity declaration &c;"},
      {"<!DOCTYPE a [<!ATTLIST ]><a/>", "[error near line 1]: unclosed <!ATTLIST"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA oops>]><a/>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!DOCTYPE a [<!ATTLIST a b (x|y 'x'>]><a/>", "[error near line 1]: malformed <!ATTLIST"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA 'x>]><a/>", "[error near line 1]: malformed <!ATTLIST"},
  };
  for (const ErrorCase& c : cases) {
    ParsedXml parsed(c.text);
    ASSERT_TRUE(parsed.doc) << c.text;
    EXPECT_EQ(parsed.doc->error, c.error) << c.text;
    // The same message must also be reachable from the root node through parse_error_text.
    EXPECT_STREQ(parse_error_text(parsed.root()), c.error) << c.text;
  }
}

TEST(XmlReader, ErrorTextIsCutTo127Bytes) {
  // The 300-byte name makes the message far longer than 127 bytes.
  std::string text = "<a></" + std::string(300, 'n') + ">";
  ParsedXml parsed(text);
  EXPECT_EQ(parsed.doc->error.size(), 127u);
  // rfind with position 0 is a prefix test.
  EXPECT_EQ(parsed.doc->error.rfind("[error near line 1]: unexpected closing tag </nnn", 0), 0u);
}

TEST(XmlReader, MalformedAttlistStillReadsTheRestOfTheSubset) {
  // The ATTLIST error stops the parse, but the rest of the subset is still read, so e is recorded.
  ParsedXml parsed("<!DOCTYPE a [<!ATTLIST a b CDATA oops><!ENTITY e 'later'>]><a>&e;</a>");
  EXPECT_EQ(parsed.doc->error, "[error near line 1]: malformed <!ATTLIST");
  ASSERT_EQ(parsed.doc->entities.size(), 6u);
  // The declared entity is the sixth entry, and its name is kept with the ';'.
  EXPECT_STREQ(parsed.doc->entities[5].name, "e;");
  // The error comes from the DTD, so no start tag was read and the root stays unnamed.
  EXPECT_EQ(parsed.root()->name, nullptr);  // the document itself was not read
}

TEST(XmlReader, KeepsThePartialTreeAfterAnError) {
  // "</d>" fails while c is open, and b and c stay linked under a.
  ParsedXml parsed("<a><b x='1'/><c></d></c></a>");
  EXPECT_NE(parsed.doc->error, "");
  const XmlNode* a = parsed.root();
  EXPECT_STREQ(a->name, "a");
  EXPECT_EQ(names_in_order(a), (std::vector<std::string>{"b", "c"}));
  EXPECT_STREQ(attribute_value(find_child(a, "b"), "x"), "1");
}

TEST(XmlReader, TheLastByteMayCloseAConstruct) {
  // Each text ends in '>', which the parser replaces with the terminator; closes() must still
  // accept it, including after a newline inside the tag.
  for (const char* text : {"<a></a>", "<a/>", "<a>x</a>", "<a\n>x</a\n>", "<a/><?pi done?>", "<a/><!---->"}) {
    ParsedXml parsed(text);
    EXPECT_EQ(parsed.doc->error, "") << text;
    EXPECT_STREQ(parsed.root()->name, "a") << text;
  }
}

TEST(XmlReader, BuildsChainsInDocumentOrder) {
  // Children g, path, g, path, g give two names with three and two elements.
  ParsedXml parsed("<svg><g id='1'/><path/><g id='2'><x/></g><path/><g id='3'/></svg>");
  ASSERT_EQ(parsed.doc->error, "");
  const XmlNode* svg = parsed.root();
  EXPECT_EQ(svg->parent, nullptr);
  EXPECT_EQ(names_in_order(svg), (std::vector<std::string>{"g", "path", "g", "path", "g"}));

  const XmlNode* g = find_child(svg, "g");
  ASSERT_NE(g, nullptr);
  std::vector<std::string> ids;
  // The g elements in document order through next_same_name.
  for (const XmlNode* at = g; at; at = at->next_same_name) ids.emplace_back(attribute_value(at, "id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3"}));

  // The first element of each name, once each.
  EXPECT_STREQ(svg->first_child->next_other_name->name, "path");
  EXPECT_EQ(svg->first_child->next_other_name->next_other_name, nullptr);
  // The second path is the fourth child in document order.
  EXPECT_EQ(find_child(svg, "path")->next_same_name, svg->first_child->next_in_order->next_in_order->next_in_order);
  // find_child searches only direct children; x is a grandchild.
  EXPECT_EQ(find_child(svg, "x"), nullptr);
  EXPECT_EQ(find_child(nullptr, "g"), nullptr);
  EXPECT_EQ(find_child(g->next_same_name, "x")->parent, g->next_same_name);
}

TEST(XmlReader, ConcatenatesTextAndRecordsWhereChildrenStand) {
  // The pieces are "one", "two", the CDATA "<&lt;>" kept literally, and "&lt;end" decoded to
  // "<end". c's offset is 6 + 6 = 12.
  ParsedXml parsed("<a>one<b/>two<![CDATA[<&lt;>]]><c>in c</c>&lt;end</a>");
  ASSERT_EQ(parsed.doc->error, "");
  const XmlNode* a = parsed.root();
  EXPECT_STREQ(a->text, "onetwo<&lt;><end");
  EXPECT_EQ(find_child(a, "b")->text_offset, 3u);
  EXPECT_EQ(find_child(a, "c")->text_offset, 12u);
  EXPECT_STREQ(find_child(a, "c")->text, "in c");
  EXPECT_TRUE(a->flags & TEXT_OWNED);
  EXPECT_FALSE(find_child(a, "c")->flags & TEXT_OWNED);  // a single piece stays in the buffer
  EXPECT_STREQ(find_child(a, "b")->text, "");
}

TEST(XmlReader, IgnoresWhatLiesOutsideTheRootElement) {
  // Text outside the root is dropped, but the instructions before and after it are both recorded
  // under "pi".
  ParsedXml parsed("lead <?pi before?> <a>x</a> tail<!-- after --><?pi after?>trailing");
  ASSERT_EQ(parsed.doc->error, "");
  EXPECT_STREQ(parsed.root()->text, "x");
  auto texts = processing_instructions(parsed.root(), "pi");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_STREQ(texts[0], "before");
  EXPECT_STREQ(texts[1], "after");
  EXPECT_EQ(parsed.doc->instructions[0].positions, "<>");
}

TEST(XmlReader, ReadsAttributes) {
  // Cases: a value doubled with quotes, an empty value, a name with no value, spaces around '=',
  // references (known, hex, unknown, zero, unterminated), whitespace characters and a repeated
  // name.
  ParsedXml parsed(
      "<a plain=\"v\" single='it''s' empty='' bare spaced = 'x' ref='&lt;&#x3A9;&unknown;&#0;&#65' "
      "ws='a\tb\r\nc' dup='1' dup='2'/>");
  ASSERT_EQ(parsed.doc->error, "");
  const XmlNode* a = parsed.root();
  EXPECT_STREQ(attribute_value(a, "plain"), "v");
  EXPECT_STREQ(attribute_value(a, "single"), "it");
  EXPECT_STREQ(attribute_value(a, "empty"), "");
  EXPECT_STREQ(attribute_value(a, "bare"), "");
  EXPECT_STREQ(attribute_value(a, "spaced"), "x");
  // Known and hex references are decoded; an unknown name, &#0; and an unterminated &#65 stay
  // literal.
  EXPECT_STREQ(attribute_value(a, "ref"), "<\xCE\xA9&unknown;&#0;&#65");
  // Tab, CR LF and LF inside a value each become one space here.
  EXPECT_STREQ(attribute_value(a, "ws"), "a b c");
  // The first of two same-named attributes is the one found.
  EXPECT_STREQ(attribute_value(a, "dup"), "1");
  EXPECT_EQ(attribute_value(a, "missing"), nullptr);
  EXPECT_EQ(attribute_value(nullptr, "plain"), nullptr);
  // Every attribute's flags stay at ' ', the value that ExpandsDeclaredEntities combines with
  // ATTRIBUTE_VALUE_OWNED for a grown value, so no value here was copied.
  for (const XmlAttribute& attribute : a->attributes) EXPECT_EQ(attribute.flags, ' ') << attribute.name;
}

TEST(XmlReader, ConvertsUtf16InBothByteOrders) {
  // "<a t='é'>😀</a>" with a byte-order mark; the emoji is a surrogate pair.
  std::u16string text = u"<a t='\u00E9'>\U0001F600</a>";
  for (bool big_endian : {false, true}) {
    // The byte-order mark comes first and decides the unit order for the bytes that follow.
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
      char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    ParsedXml parsed(bytes);
    ASSERT_EQ(parsed.doc->error, "") << big_endian;
    EXPECT_STREQ(parsed.root()->name, "a");
    EXPECT_STREQ(attribute_value(parsed.root(), "t"), "\xC3\xA9");
    EXPECT_STREQ(parsed.root()->text, "\xF0\x9F\x98\x80");
    EXPECT_TRUE(parsed.doc->utf8_copy);
    // buffer still names the caller's bytes although parsing ran on utf8_copy.
    EXPECT_EQ(parsed.doc->buffer, parsed.buffer.data());
  }
}

TEST(XmlReader, ANulByteEndsTheText) {
  // The explicit length keeps the NUL and "<b/>" in the string; the parser stops at the NUL, so no
  // "markup outside of root element" error appears.
  std::string text("<a>x</a>\0<b/>", 13);
  ParsedXml parsed(text);
  EXPECT_EQ(parsed.doc->error, "");
  EXPECT_STREQ(parsed.root()->text, "x");
}

TEST(XmlReader, RecordsProcessingInstructionsAndStandalone) {
  // The xml declaration sets standalone but is not recorded. style appears before and inside the
  // root, empty has no body, and other has inner spaces.
  ParsedXml parsed("<?xml version='1.0' standalone = \"yes\"?><?style a?>\n<r><?style b?><?empty?></r><?other x  y?>");
  ASSERT_EQ(parsed.doc->error, "");
  EXPECT_EQ(parsed.doc->standalone, 1);
  EXPECT_TRUE(processing_instructions(parsed.root(), "xml").empty());
  // A missing child is nullptr, and instructions asked for through it come back empty.
  auto style = processing_instructions(find_child(parsed.root(), "nothing"), "style");
  EXPECT_TRUE(style.empty());  // a null element has no document
  style = processing_instructions(parsed.root(), "style");
  ASSERT_EQ(style.size(), 2u);
  EXPECT_STREQ(style[1], "b");
  ASSERT_EQ(processing_instructions(parsed.root(), "empty").size(), 1u);
  EXPECT_STREQ(processing_instructions(parsed.root(), "empty")[0], "");
  // Only the spaces after the target are skipped; spaces inside the body are kept.
  EXPECT_STREQ(processing_instructions(parsed.root(), "other")[0], "x  y");

  ParsedXml not_standalone("<?xml version='1.0' standalone='no'?><r/>");
  EXPECT_EQ(not_standalone.doc->standalone, 0);
}

TEST(XmlReader, ExpandsDeclaredEntities) {
  // e uses f before f is declared and uses the parameter entity p. sys is external and is left
  // unexpanded. The comment hides the hidden declaration, and the instruction inside the DTD is
  // recorded.
  ParsedXml parsed(
      "<!DOCTYPE r [\n"
      "  <!ENTITY % p 'param'>\n"
      "  <!ENTITY e 'e-&f;-%p;'>\n"
      "  <!ENTITY f 'f&#33;'>\n"
      "  <!ENTITY sys SYSTEM 'elsewhere.xml'>\n"
      "  <!-- <!ENTITY hidden 'no'> -->\n"
      "  <?tool in dtd?>\n"
      "]>\n"
      "<r a='&e;' b='&sys;'>&e;&amp;&hidden;</r>");
  ASSERT_EQ(parsed.doc->error, "");
  const XmlNode* r = parsed.root();
  EXPECT_STREQ(attribute_value(r, "a"), "e-f!-param");
  // "e-f!-param" is longer than "&e;", so the value was grown and is owned by the attribute.
  EXPECT_EQ(r->attributes[0].flags, ' ' | ATTRIBUTE_VALUE_OWNED);  // longer than "&e;"
  EXPECT_STREQ(attribute_value(r, "b"), "&sys;");
  EXPECT_STREQ(r->text, "e-f!-param&&hidden;");
  EXPECT_EQ(parsed.doc->entities.size(), 7u);
  EXPECT_STREQ(processing_instructions(r, "tool")[0], "in dtd");
}

TEST(XmlReader, AppliesAttlistTypesAndDefaults) {
  ParsedXml parsed(
      "<!DOCTYPE r [<!ATTLIST r k CDATA 'dflt' t NMTOKENS #IMPLIED u (x|y) 'x' f CDATA #FIXED ' a  b '"
      " n NOTATION (p) #REQUIRED c CDATA #IMPLIED>]>"
      "<r t='  p   q ' u=' y '><r/></r>");
  ASSERT_EQ(parsed.doc->error, "");
  const XmlNode* r = parsed.root();
  EXPECT_STREQ(attribute_value(r, "k"), "dflt");
  EXPECT_STREQ(attribute_value(r, "t"), "p q");
  EXPECT_STREQ(attribute_value(r, "u"), "y");
  EXPECT_STREQ(attribute_value(r, "f"), " a  b ");
  EXPECT_EQ(attribute_value(r, "n"), nullptr);
  // Defaults apply to every element of that name, including the nested r.
  EXPECT_STREQ(attribute_value(r->first_child, "u"), "x");
  ASSERT_EQ(parsed.doc->attribute_defaults.size(), 1u);
  // CDATA attributes without a default are not recorded; other types are, for their kind.
  std::string kinds;
  for (const XmlAttributeDefault& d : parsed.doc->attribute_defaults[0].attributes) {
    kinds += d.name;
    kinds += static_cast<char>(d.kind);
  }
  EXPECT_EQ(kinds, "k t*u*f n*");
}

TEST(XmlReader, ParameterReferencesBetweenDeclarations) {
  // Not standalone: reading stops at the reference, without error.
  ParsedXml stops("<!DOCTYPE r [<!ENTITY a 'A'> %ext; <!ENTITY b 'B'>]><r>&a;&b;</r>");
  ASSERT_EQ(stops.doc->error, "");
  EXPECT_STREQ(stops.root()->text, "A&b;");
  ParsedXml skips("<?xml standalone='yes'?><!DOCTYPE r [<!ENTITY a 'A'> %ext; <!ENTITY b 'B'>]><r>&a;&b;</r>");
  ASSERT_EQ(skips.doc->error, "");
  EXPECT_STREQ(skips.root()->text, "AB");
}

// Ten levels of entities that each name the one below ten times would expand to 10^10 bytes.
TEST(XmlReader, BoundsEntityExpansion) {
  // l0 is "lol" and each level names the one below ten times, so &l3; is 1000 copies, 3000 bytes.
  std::string dtd = "<!DOCTYPE r [<!ENTITY l0 'lol'>";
  for (int level = 1; level <= 10; ++level) {
    dtd += "<!ENTITY l" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) dtd += "&l" + std::to_string(level - 1) + ";";
    dtd += "'>";
  }
  dtd += "]>\n";

  auto started = std::chrono::steady_clock::now();
  ParsedXml in_text(dtd + "<r>&l10;</r>");
  EXPECT_EQ(in_text.doc->error, "[error near line 2]: entity expansion too large");
  ParsedXml in_attribute(dtd + "<r a='&l9;'/>");
  EXPECT_EQ(in_attribute.doc->error, "[error near line 2]: entity expansion too large");
  // The allowance is for the whole document, not for each reference.
  std::string many = dtd + "<r>";
  // Twenty attributes, each with &l5; (300,000 bytes each), together exhaust the single allowance.
  for (int i = 0; i < 20; ++i) many += "<x a='&l5;'/>";
  ParsedXml spread(many + "</r>");
  EXPECT_EQ(spread.doc->error, "[error near line 2]: entity expansion too large");
  // The allowance has to stop expansion early; expanding first and checking after would take far
  // longer than this bound.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  ParsedXml moderate(dtd + "<r>&l3;</r>");
  ASSERT_EQ(moderate.doc->error, "");
  EXPECT_EQ(std::string(moderate.root()->text), [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "lol";
    return s;
  }());
}

TEST(XmlReader, ReadsFilesAndStreams) {
  std::string content = "<r>";
  // 300 items make several kilobytes, so parse_xml_stream has to grow its buffer several times.
  for (int i = 0; i < 300; ++i) content += "<item n='" + std::to_string(i) + "'/>";
  content += "</r>";
  std::string path = ::testing::TempDir() + "xml_reader_test.xml";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(content.data(), 1, content.size(), out);
  std::fclose(out);

  XmlDocumentPtr from_path = parse_xml_file(path.c_str());
  ASSERT_TRUE(from_path);
  EXPECT_EQ(from_path->error, "");
  // -1 marks bytes that the document owns, as parse_owned sets it.
  EXPECT_EQ(from_path->buffer_length, -1);
  // The last of the 300 items must carry its own number.
  EXPECT_STREQ(attribute_value(child_at(find_child(from_path.get(), "item"), 299), "n"), "299");

  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  XmlDocumentPtr from_stream = parse_xml_stream(in);
  std::fclose(in);
  ASSERT_TRUE(from_stream);
  EXPECT_EQ(from_stream->error, "");
  EXPECT_EQ(from_stream->buffer_length, -1);
  // Both read paths have to yield the same tree, compared through serialisation.
  EXPECT_EQ(xml_to_text(from_stream.get()), xml_to_text(from_path.get()));
  std::remove(path.c_str());

  // Failures to open or read give nullptr, not a document with an error.
  EXPECT_EQ(parse_xml_file((path + ".missing").c_str()), nullptr);
  EXPECT_EQ(parse_xml_descriptor(-1), nullptr);
  EXPECT_EQ(parse_xml_stream(nullptr), nullptr);
}

}  // namespace
}  // namespace kestrow
