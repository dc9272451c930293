/*
 * Checks xml_to_text against the reader. Parsed text comes back byte for byte, for the document
 * and for a subtree alone. Escaped text and attribute values read back unchanged. ATTLIST defaults
 * and instructions are written around the root, and a chain 100000 elements deep is written
 * without recursion.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_reader.h"
#include "xml/xml_test_support.h"

namespace kestrow {
namespace {

TEST(XmlWriter, WritesWhatItReadInTheSameShape) {
  const char* text = "<r><a x=\"1\" y=\"two\">t<b></b>u<b>in b</b></a>v<c></c>w</r>";
  ParsedXml parsed(text);
  ASSERT_EQ(parsed.doc->error, "");
  EXPECT_EQ(xml_to_text(parsed.root()), text);
  // A subtree alone, without the parent's text around it.
  EXPECT_EQ(xml_to_text(find_child(parsed.root(), "a")), "<a x=\"1\" y=\"two\">t<b></b>u<b>in b</b></a>");
  // A null node gives an empty string.
  EXPECT_EQ(xml_to_text(nullptr), "");
}

TEST(XmlWriter, EscapesTextAndAttributeValues) {
  XmlDocumentPtr doc = new_xml_document("r");
  set_text(doc.get(), "a&b<c>d\"e\nf\tg\rh");
  set_attribute(doc.get(), "v", "a&b<c>d\"e\nf\tg\rh");
  EXPECT_EQ(xml_to_text(doc.get()),
            "<r v=\"a&amp;b&lt;c&gt;d&quot;e&#xA;f&#x9;g&#xD;h\">a&amp;b&lt;c&gt;d\"e\nf\tg&#xD;h</r>");

  // What was escaped reads back as it was.
  std::string written = xml_to_text(doc.get());
  ParsedXml again(written);
  ASSERT_EQ(again.doc->error, "");
  EXPECT_STREQ(again.root()->text, "a&b<c>d\"e\nf\tg\rh");
  EXPECT_STREQ(attribute_value(again.root(), "v"), "a&b<c>d\"e\nf\tg\rh");
}

TEST(XmlWriter, WritesDefaultsOnceAndInstructionsAroundTheRoot) {
  ParsedXml parsed(
      "<?first one?><!DOCTYPE r [<!ATTLIST r d CDATA 'dflt' o CDATA 'unused' t ID #IMPLIED d CDATA 'again'>]>"
      "<r o='set' o='repeat'><?inside?></r><?last two?>");
  ASSERT_EQ(parsed.doc->error, "");
  // o keeps its first value and gets no default. d gets its first declared default, and t
  // (declared without a value) gets nothing. The instruction inside r comes out after the root.
  EXPECT_EQ(xml_to_text(parsed.root()), "<?first one?>\n<r o=\"set\" d=\"dflt\"></r>\n<?inside?>\n<?last two?>");
}

TEST(XmlWriter, DeepNestingDoesNotExhaustTheStack) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<a>";
  for (int i = 0; i < 100000; ++i) text += "</a>";
  ParsedXml parsed(text);
  ASSERT_EQ(parsed.doc->error, "");
  // Each of the 100000 elements is written as <a></a>, 7 bytes: 700000 in all.
  EXPECT_EQ(xml_to_text(parsed.root()).size(), 700000u);
}

}  // namespace
}  // namespace kestrow
