/*
 * Tests of the element tree: building sibling chains with add_child() and insert_xml_node(),
 * unlinking with detach_node(), setting attributes and ownership flags, and path lookups. The
 * chain() helper renders any sibling chain as space-separated "name@offset" entries, so each
 * expectation compares a whole chain as one string. Parsed trees come from ParsedXml, and the rest
 * are built by hand on new_xml_document().
 */
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xml/xml_test_support.h"

namespace kestrow {
namespace {

// "name@offset" for each element along one chain.
template <typename Next>
std::string chain(const XmlNode* from, Next next) {
  std::string out;
  for (const XmlNode* at = from; at; at = next(at)) {
    if (!out.empty()) out += ' ';
    // Every element in these chains has a name; a null name would make this std::string
    // construction undefined.
    out += std::string(at->name) + "@" + std::to_string(at->text_offset);
  }
  return out;
}
std::string in_order(const XmlNode* parent) {
  return chain(parent->first_child, [](const XmlNode* n) { return n->next_in_order; });
}
std::string first_of_names(const XmlNode* parent) {
  return chain(parent->first_child, [](const XmlNode* n) { return n->next_other_name; });
}
std::string same_name(const XmlNode* first) {
  return chain(first, [](const XmlNode* n) { return n->next_same_name; });
}

TEST(XmlDocument, NewDocumentStartsEmpty) {
  XmlDocumentPtr doc = new_xml_document("root");
  ASSERT_TRUE(doc);
  EXPECT_STREQ(doc->name, "root");
  EXPECT_EQ(doc->current, doc.get());
  EXPECT_STREQ(doc->text, "");
  EXPECT_EQ(doc->entities.size(), 5u);
  EXPECT_STREQ(doc->entities[4].name, "amp;");
  EXPECT_STREQ(doc->entities[4].value, "&#38;");
  EXPECT_EQ(xml_to_text(new_xml_document(nullptr).get()), "");
  free_xml_document(std::move(doc));
  free_xml_document(nullptr);
}

TEST(XmlDocument, InsertionKeepsEveryChainOrderedByOffset) {
  XmlDocumentPtr doc = new_xml_document("r");
  XmlNode* b5 = add_child(doc.get(), "b", 5);
  XmlNode* a2 = add_child(doc.get(), "a", 2);
  XmlNode* b1 = add_child(doc.get(), "b", 1);
  add_child(doc.get(), "c", 5);
  add_child(doc.get(), "a", 9);
  add_child(doc.get(), "b", 5);  // equal offsets keep the order of insertion

  // Trace: b@5 is first; a@2 goes in front (2 < 5); b@1 goes in front of that; c@5 passes every
  // offset <= 5 and lands after b@5; a@9 goes last; the second b@5 also passes c@5, so equal
  // offsets stay in insertion order.
  EXPECT_EQ(in_order(doc.get()), "b@1 a@2 b@5 c@5 b@5 a@9");
  EXPECT_EQ(first_of_names(doc.get()), "b@1 a@2 c@5");
  EXPECT_EQ(same_name(b1), "b@1 b@5 b@5");
  // b@1 started earlier than the b@5 already present, so it took over as first of its name and b@5
  // became its successor.
  EXPECT_EQ(b1->next_same_name, b5);
  EXPECT_EQ(same_name(a2), "a@2 a@9");
  EXPECT_EQ(find_child(doc.get(), "a"), a2);
  EXPECT_EQ(b5->parent, doc.get());
  // document_of(nullptr) is nullptr, so add_child() returns before allocating anything.
  EXPECT_EQ(add_child(nullptr, "x", 0), nullptr);
}

TEST(XmlDocument, DetachUnlinksFromAllChains) {
  XmlDocumentPtr doc = new_xml_document("r");
  XmlNode* b1 = add_child(doc.get(), "b", 1);
  XmlNode* a2 = add_child(doc.get(), "a", 2);
  XmlNode* b5 = add_child(doc.get(), "b", 5);
  XmlNode* c6 = add_child(doc.get(), "c", 6);
  add_child(doc.get(), "b", 7);

  // The first of its name: the next one of that name takes its place, where its offset puts it.
  EXPECT_EQ(detach_node(b1), b1);
  EXPECT_EQ(b1->next_in_order, nullptr);
  EXPECT_EQ(b1->next_same_name, nullptr);
  // The expected chains come from detach_node(), which is exercised here only through its results.
  EXPECT_EQ(in_order(doc.get()), "a@2 b@5 c@6 b@7");
  EXPECT_EQ(first_of_names(doc.get()), "a@2 b@5 c@6");
  EXPECT_EQ(same_name(b5), "b@5 b@7");

  // Inside a same-name chain, and the last of its kind.
  detach_node(b5->next_same_name);
  detach_node(c6);
  EXPECT_EQ(in_order(doc.get()), "a@2 b@5");
  EXPECT_EQ(first_of_names(doc.get()), "a@2 b@5");
  EXPECT_EQ(same_name(b5), "b@5");

  // A detached element still finds its document, and can be inserted again.
  EXPECT_EQ(document_of(c6), doc.get());
  // Offset 0 is below the first child's offset of 2, so c6 becomes first_child and also heads the
  // first-of-name chain.
  insert_xml_node(doc.get(), c6, 0);
  EXPECT_EQ(in_order(doc.get()), "c@0 a@2 b@5");
  EXPECT_EQ(first_of_names(doc.get()), "c@0 a@2 b@5");
  // The returned element keeps its parent pointer after detaching, which is what lets
  // document_of() still reach the document.
  EXPECT_EQ(detach_node(a2)->parent, doc.get());
  EXPECT_EQ(detach_node(nullptr), nullptr);
}

TEST(XmlDocument, SetsAndRemovesAttributes) {
  XmlDocumentPtr doc = new_xml_document("r");
  XmlNode* r = doc.get();
  set_attribute(r, "a", "1");
  set_attribute(r, "b", "2");
  set_attribute(r, "a", "3");
  EXPECT_STREQ(attribute_value(r, "a"), "3");
  ASSERT_EQ(r->attributes.size(), 2u);
  set_attribute(r, "a", nullptr);
  EXPECT_EQ(attribute_value(r, "a"), nullptr);
  EXPECT_STREQ(r->attributes[0].name, "b");
  set_attribute(r, "missing", nullptr);
  EXPECT_EQ(r->attributes.size(), 1u);

  // Handed over: the tree keeps its own copies, so the caller's texts may change or go away.
  std::string name = "owned", value = "kept";
  set_flags(r, TAKE_OWNERSHIP);
  set_attribute(r, name.c_str(), value.c_str());
  EXPECT_FALSE(r->flags & TAKE_OWNERSHIP);
  name = "xxxxx";
  value = "yyyy";
  EXPECT_STREQ(attribute_value(r, "owned"), "kept");
  // Index 1, because removing "a" left "b" at index 0 and the new attribute was appended after it.
  EXPECT_EQ(r->attributes[1].flags, ' ' | ATTRIBUTE_NAME_OWNED | ATTRIBUTE_VALUE_OWNED);

  // Without the flag a new value is the caller's again.
  set_attribute(r, "owned", "plain");
  // Only the value goes back to the caller; the name copied earlier stays owned, so just the value
  // bit is dropped.
  EXPECT_EQ(r->attributes[1].flags, ' ' | ATTRIBUTE_NAME_OWNED);
  EXPECT_STREQ(attribute_value(r, "owned"), "plain");
}

TEST(XmlDocument, TextAndNameOwnership) {
  ParsedXml parsed("<r>in buffer<c/></r>");
  XmlNode* r = const_cast<XmlNode*>(parsed.root());
  set_flags(r, TEXT_OWNED | NAME_OWNED);
  // The test passes only if set_flags() copied the text and name out of the buffer before it is
  // overwritten.
  parsed.buffer.assign(parsed.buffer.size(), 'z');  // the tree no longer needs these bytes for r
  EXPECT_STREQ(r->text, "in buffer");
  EXPECT_STREQ(r->name, "r");

  set_text(r, "replaced");
  EXPECT_STREQ(r->text, "replaced");
  // Text set from the caller's pointer is not owned, so the flag is cleared.
  EXPECT_FALSE(r->flags & TEXT_OWNED);
  set_text(r, nullptr);
  EXPECT_STREQ(r->text, "");
}

TEST(XmlDocument, FindsPathsAndIndexedChildren) {
  ParsedXml parsed("<svg><defs><font><glyph n='0'/><x/><glyph n='1'/><glyph n='2'/></font></defs></svg>");
  const XmlNode* svg = parsed.root();
  const XmlNode* first = find_path(svg, {{"defs", 0}, {"font", 0}, {"glyph", 0}});
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(attribute_value(first, "n"), "0");
  // <x/> sits between the glyphs but is not on their same-name chain, so index 2 reaches the third
  // glyph.
  EXPECT_STREQ(attribute_value(find_path(svg, {{"defs", 0}, {"font", 0}, {"glyph", 2}}), "n"), "2");
  // Only three glyphs exist, so child_at() runs off the chain and returns nullptr.
  EXPECT_EQ(find_path(svg, {{"defs", 0}, {"font", 0}, {"glyph", 3}}), nullptr);
  EXPECT_EQ(find_path(svg, {{"defs", 0}, {"nothing", 0}, {"glyph", 0}}), nullptr);
  // A negative index stops the walk at "font"; the glyph step is never applied.
  EXPECT_STREQ(find_path(svg, {{"defs", 0}, {"font", -1}, {"glyph", 1}})->name, "font");
  // An empty name ends the walk at the element already reached, whatever its index.
  EXPECT_STREQ(find_path(svg, {{"defs", 0}, {"", 4}})->name, "defs");
  EXPECT_STREQ(find_path(svg, {{"defs", 0}, {nullptr, 0}})->name, "defs");
  EXPECT_EQ(child_at(first, 1), first->next_same_name);
  EXPECT_EQ(child_at(first, 0), first);
  EXPECT_EQ(child_at(nullptr, 2), nullptr);
  EXPECT_STREQ(parse_error_text(first), "");
  EXPECT_STREQ(parse_error_text(nullptr), "");
}

}  // namespace
}  // namespace kestrow
