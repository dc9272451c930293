#pragma once
// The element tree that the XML reader builds, and the operations that read and edit it.
//
// Ownership in one sentence: a parsed document points into the caller's buffer wherever it can (names,
// attribute values and text are NUL-terminated in place), so that buffer must stay alive and unchanged for
// as long as the tree is used; everything else (element records, grown strings, tables) belongs to the
// XmlDocument and goes away with it.
//
// Walking a tree:
//
//     for (const XmlNode* g = find_child(font, "glyph"); g; g = g->next_same_name) {
//         const char* d = attribute_value(g, "d");      // nullptr when absent
//         ...
//     }

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrow {

/// `XmlNode::flags` bit: the next set_attribute() call hands its name and value to the tree.
inline constexpr std::uint16_t TAKE_OWNERSHIP = 0x20;
/// `XmlNode::flags` bit: `text` is storage of the element's own, not a view into the parsed buffer.
inline constexpr std::uint16_t TEXT_OWNED = 0x40;
/// `XmlNode::flags` bit: `name` is storage of the element's own.
inline constexpr std::uint16_t NAME_OWNED = 0x80;

/// `XmlAttribute::flags` values: a space when name and value both point into the parsed text, with these
/// bits added when one of them is a separate allocation owned by the attribute.
inline constexpr unsigned char ATTRIBUTE_VALUE_OWNED = 0x40;
inline constexpr unsigned char ATTRIBUTE_NAME_OWNED = 0x80;

/// How decode_xml_text() treats a piece of text; the values are the kind characters of the ATTLIST table.
enum class XmlTextKind : char {
  CharacterData = '&',   // element content: references expanded, whitespace kept
  Cdata = 'c',           // a CDATA section: only line ends normalised
  CdataAttribute = ' ',  // an attribute of type CDATA (or undeclared): whitespace becomes spaces
  TokenAttribute = '*',  // any other declared attribute type: spaces also collapsed and trimmed
  EntityValue = '%',     // an entity value in the DTD: character and parameter-entity references expanded
};

/// One attribute of an element. Both texts are NUL-terminated and never null.
struct XmlAttribute {
  const char* name = "";
  const char* value = "";
  unsigned char flags = ' ';            // ' ' plus ATTRIBUTE_VALUE_OWNED / ATTRIBUTE_NAME_OWNED
  std::unique_ptr<char[]> owned_name;   // storage behind `name` when ATTRIBUTE_NAME_OWNED is set
  std::unique_ptr<char[]> owned_value;  // storage behind `value` when ATTRIBUTE_VALUE_OWNED is set
};

/// One element of the tree.
///
/// Children are reachable three ways: `first_child` then `next_in_order` visits every child in document
/// order; `first_child` then `next_other_name` visits the first child of each distinct name; from any
/// child, `next_same_name` visits the later children with the same name. A parsed tree keeps all three
/// chains in document order.
///
/// Nodes never move in memory: pointers to them stay valid until their document is released. Elements
/// are made only by the parser, new_xml_document() and add_child(): the operations find an element's
/// document by walking up to the root, which must be an XmlDocument.
struct XmlNode {
  XmlNode() = default;
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  const char* name = nullptr;            // element name; nullptr only on a document without a root yet
  std::vector<XmlAttribute> attributes;  // in document order; empty when the element has none
  const char* text = "";                 // all character data and CDATA directly inside, decoded, in order
  std::uint32_t text_offset = 0;         // length of the parent's `text` where this element started
  XmlNode* next_same_name = nullptr;     // next sibling with the same name
  XmlNode* next_other_name = nullptr;    // next sibling that is the first of its name
  XmlNode* next_in_order = nullptr;      // next sibling in document order
  XmlNode* first_child = nullptr;        // first child in document order
  XmlNode* parent = nullptr;             // nullptr for the root element
  std::uint16_t flags = 0;               // TAKE_OWNERSHIP, TEXT_OWNED, NAME_OWNED

  // Storage behind `text` and `name` when TEXT_OWNED / NAME_OWNED are set. Change `text` only through
  // set_text(): `text_length` caches its length.
  std::string owned_text;
  std::unique_ptr<char[]> owned_name;
  std::size_t text_length = 0;
};

/// A general entity: `name` carries its closing ';' ("lt;"), `value` is the replacement text.
struct XmlEntity {
  const char* name;
  const char* value;
};

/// An attribute default from an ATTLIST declaration. `value` is nullptr for #REQUIRED / #IMPLIED
/// attributes of a non-CDATA type, which are recorded only so that their kind applies.
struct XmlAttributeDefault {
  const char* name;
  const char* value;
  XmlTextKind kind;  // CdataAttribute or TokenAttribute
};

/// The ATTLIST declarations of one element name.
struct XmlElementDefaults {
  const char* element;
  std::vector<XmlAttributeDefault> attributes;
};

/// The processing instructions of one target, in document order. `positions` holds one character per
/// instruction: '<' when it came before the root element's start tag, '>' when after.
struct XmlInstructions {
  const char* target;
  std::vector<const char*> texts;
  std::string positions;
};

/// Entity replacement text a document may insert in total (the predefined entities and other replacements
/// that are a single character reference cost nothing, since they collapse into one character). This keeps
/// a nested "billion laughs" declaration from exhausting memory and time; exceeding it is an error.
inline constexpr std::size_t kMaxEntityExpansion = std::size_t{1} << 20;

/// Longest text parse_xml_buffer() accepts, so that every offset fits its 32-bit field.
inline constexpr std::size_t kMaxXmlLength = 0x7FFFFFFF - kMaxEntityExpansion;

/// A parsed (or newly created) document. It *is* its root element: a document pointer can be passed
/// wherever an XmlNode is expected. The root's `name` stays nullptr when the text had no start tag.
struct XmlDocument : XmlNode {
  XmlNode* current = this;            // innermost open element while parsing; nullptr once the root closed
  char* buffer = nullptr;             // the text handed to the parser (or read by a file reader)
  std::int32_t buffer_length = 0;     // 0: the caller owns `buffer`; -1: the document does
  std::unique_ptr<char[]> utf8_copy;  // the UTF-8 text made from UTF-16 input, else nullptr
  const char* text_start = nullptr;   // bounds of the text actually parsed
  const char* text_end = nullptr;
  std::vector<XmlEntity> entities;  // general entities, the five predefined ones first
  std::vector<XmlElementDefaults> attribute_defaults;
  std::vector<XmlInstructions> instructions;
  std::uint16_t standalone = 0;  // 1 when the XML declaration says standalone="yes"
  std::string error;             // "[error near line N]: ..." (at most 127 bytes); empty on success

  // Storage the tree points into: element records, grown strings, an owned buffer, and what is left of
  // the entity expansion allowance.
  std::deque<XmlNode> nodes;
  std::vector<std::unique_ptr<char[]>> strings;
  std::unique_ptr<char[]> owned_buffer;
  std::size_t expansion_left = kMaxEntityExpansion;
};

using XmlDocumentPtr = std::unique_ptr<XmlDocument>;

/// One step of find_path(): the child name and which of the children with that name (0 = first).
struct XmlPathStep {
  const char* name;
  int index;
};

/// A new empty document whose root element has `name` (nullptr leaves it unnamed, as the parser starts).
/// Its entity table holds the five predefined entities. Returns nullptr when memory runs out.
XmlDocumentPtr new_xml_document(const char* name);

/// Releases the document and everything it owns; nullptr is ignored. The caller's buffer is not touched.
/// (Letting the XmlDocumentPtr go out of scope does the same.)
void free_xml_document(XmlDocumentPtr document);

/// The document `node` belongs to (walking up to the root), or nullptr for nullptr.
XmlDocument* document_of(const XmlNode* node);

/// The first child element of `node` named exactly `name` (byte-wise), or nullptr; nullptr for a null node.
/// Further children of that name follow through `next_same_name`.
XmlNode* find_child(const XmlNode* node, const char* name);

/// The value of the element's first attribute named `name`; when it has none, the default that an
/// ATTLIST declaration of the document gives for this element and attribute (which may be nullptr);
/// otherwise nullptr. Entity and character references are already expanded.
const char* attribute_value(const XmlNode* node, const char* name);

/// Follows `next_same_name` `index` times from `node`; nullptr when the chain ends first.
XmlNode* child_at(const XmlNode* node, int index);

/// For each step: find_child() with its name, then child_at() with its index. A null or empty name ends
/// the walk there; a negative index ends it at the element its name found. nullptr when a step finds none.
XmlNode* find_path(const XmlNode* node, std::initializer_list<XmlPathStep> steps);

/// The texts of the processing instructions recorded for `target` in the document of `node` (any element
/// of it), in document order; empty when there are none.
std::span<const char* const> processing_instructions(const XmlNode* node, const char* target);

/// The parse error of the document of `node`: "" on success or for nullptr.
const char* parse_error_text(const XmlNode* node);

/// Creates a child of `parent` named `name` with empty text and no attributes and inserts it with
/// `text_offset` = `offset` (its place among the siblings follows from the offsets). `name` must outlive
/// the tree unless NAME_OWNED is set afterwards. nullptr for a null parent.
XmlNode* add_child(XmlNode* parent, const char* name, std::uint32_t offset);

/// Replaces the element's text (nullptr means empty); `text` must outlive the tree unless TEXT_OWNED is
/// set afterwards. Releases an owned old text and clears TEXT_OWNED.
void set_text(XmlNode* node, const char* text);

/// Adds or changes the attribute `name`; a null value removes it. Name and value must outlive the tree,
/// unless TAKE_OWNERSHIP is set on the node: then the tree keeps copies of its own (flagged as owned) and
/// the flag is cleared by this call.
void set_attribute(XmlNode* node, const char* name, const char* value);

/// ORs `bits` into the element's flags. Setting TEXT_OWNED or NAME_OWNED makes the element keep its own
/// copy of its text or name, so the flags always tell the truth.
void set_flags(XmlNode* node, std::uint16_t bits);

/// Unlinks the element from its parent's three child chains and clears its sibling links; returns it.
/// It stays owned by its document (and keeps its `parent` pointer, which finds that document).
XmlNode* detach_node(XmlNode* node);

/// Inserts `node` under `parent` with `text_offset` = `offset`, keeping every chain ordered by offset.
void insert_xml_node(XmlNode* parent, XmlNode* node, std::uint32_t offset);

}  // namespace kestrow
