// Serialising an element tree back to XML text.

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "xml/xml_reader.h"

namespace kestrow {

namespace {

// Ampersand, less-than, greater-than and carriage return are escaped everywhere. A reader turns a
// literal CR into a line feed, so CR must be escaped to survive. The double quote, line feed and
// tab are escaped only in attribute values, where a reader would otherwise end the value or turn
// the whitespace into a space. For example "a\tb" is written as a&#x9;b in an attribute and
// unchanged in text.
void append_escaped(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#xD;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\n': out += attribute ? "&#xA;" : "\n"; break;
      case '\t': out += attribute ? "&#x9;" : "\t"; break;
      default: out += c;
    }
  }
}

// Writes ` name="value"` with its leading blank; the value is escaped as an attribute so a double
// quote in it cannot close the value early.
void append_attribute(std::string& out, const char* name, const char* value) {
  out += ' ';
  out += name;
  out += "=\"";
  append_escaped(out, value, true);
  out += '"';
}

// Scans only the first `before` attributes, linearly. Passing an index asks whether an earlier
// attribute has the name; passing the size asks whether the element has it at all.
bool has_attribute(const XmlNode& node, const char* name, std::size_t before) {
  for (std::size_t i = 0; i < before; ++i) {
    if (std::strcmp(node.attributes[i].name, name) == 0) return true;
  }
  return false;
}

// "<name attributes>" with the ATTLIST defaults that no attribute overrides; a repeated name is written
// once, as attribute_value() would read it.
void append_start_tag(std::string& out, const XmlNode& node, const XmlDocument& document) {
  out += '<';
  out += node.name;
  // The first of several attributes with one name wins: o='set' o='repeat' is written as o="set".
  for (std::size_t i = 0; i < node.attributes.size(); ++i) {
    const XmlAttribute& attribute = node.attributes[i];
    if (!has_attribute(node, attribute.name, i)) append_attribute(out, attribute.name, attribute.value);
  }
  // Only the first defaults entry for this element is used (the break below). Within it, a default
  // without a value, one whose name appeared earlier in the list, or one the element already
  // carries is skipped. So 'd' declared as 'dflt' and then 'again' is written once, as d="dflt".
  for (const XmlElementDefaults& entry : document.attribute_defaults) {
    if (std::strcmp(entry.element, node.name) != 0) continue;
    for (std::size_t i = 0; i < entry.attributes.size(); ++i) {
      const XmlAttributeDefault& declared = entry.attributes[i];
      bool repeated = false;
      for (std::size_t j = 0; j < i && !repeated; ++j) {
        repeated = std::strcmp(entry.attributes[j].name, declared.name) == 0;
      }
      if (declared.value && !repeated && !has_attribute(node, declared.name, node.attributes.size())) {
        append_attribute(out, declared.name, declared.value);
      }
    }
    break;
  }
  out += '>';
}

void append_end_tag(std::string& out, const XmlNode& node) {
  out += "</";
  out += node.name;
  out += '>';
}

// Writes the instructions marked '<' before the root or '>' after it, with the newline on the side
// facing the root. The blank after the target is left out when the text is empty. Only indices
// present in both texts and positions are written, grouped list by list.
void append_instructions(std::string& out, const XmlDocument& document, char position) {
  for (const XmlInstructions& list : document.instructions) {
    for (std::size_t i = 0; i < list.texts.size() && i < list.positions.size(); ++i) {
      if (list.positions[i] != position) continue;
      if (position == '>') out += '\n';
      out += "<?";
      out += list.target;
      if (*list.texts[i]) out += ' ';
      out += list.texts[i];
      out += "?>";
      if (position == '<') out += '\n';
    }
  }
}

// An element whose children are being written, and how far its text has been written.
struct OpenElement {
  // The element whose children are being walked.
  const XmlNode* node;
  // Next child to write, following next_in_order; null once every child is done.
  const XmlNode* next_child;
  // Bytes of node's text already written; it never decreases.
  std::size_t text_written;
};

// Writes the subtree without recursion, so that a deeply nested document cannot exhaust the stack.
void append_subtree(std::string& out, const XmlNode& top, const XmlDocument& document) {
  std::vector<OpenElement> open;
  // An element with children is pushed, so its text can be interleaved with them. A leaf writes
  // its whole text and its end tag at once.
  auto enter = [&](const XmlNode& node) {
    append_start_tag(out, node, document);
    if (node.first_child) {
      open.push_back({&node, node.first_child, 0});
      return;
    }
    append_escaped(out, std::string_view(node.text, node.text_length), false);
    append_end_tag(out, node);
  };
  enter(top);
  while (!open.empty()) {
    OpenElement& element = open.back();
    const XmlNode& node = *element.node;
    if (const XmlNode* child = element.next_child) {
      // The frame is updated before enter(), because enter() may push onto `open`, move the
      // vector's storage and leave `element` dangling.
      element.next_child = child->next_in_order;
      // text_offset is where the child stands in the parent's text. It is clamped to
      // [text_written, text_length], so text is never written twice or read past its end. For
      // <r>v<c></c>w</r>, c stands at 1: "v" is written, then c, then "w" once no child is left.
      std::size_t until = child->text_offset;
      if (until > node.text_length) until = node.text_length;
      if (until < element.text_written) until = element.text_written;
      append_escaped(out, std::string_view(node.text + element.text_written, until - element.text_written), false);
      element.text_written = until;
      // A child without a name writes nothing itself; it only splits the parent's text.
      if (child->name) enter(*child);
      continue;
    }
    append_escaped(out, std::string_view(node.text + element.text_written, node.text_length - element.text_written),
                   false);
    append_end_tag(out, node);
    open.pop_back();
  }
}

}  // namespace

std::string xml_to_text(const XmlNode* node) {
  std::string out;
  if (!node || !node->name) return out;
  const XmlDocument& document = *document_of(node);
  // The document is itself the root element, so instructions are written only when the whole
  // document is asked for, never for a subtree.
  bool root = node == &document;
  try {
    if (root) append_instructions(out, document, '<');
    append_subtree(out, *node, document);
    if (root) append_instructions(out, document, '>');
  } catch (const std::bad_alloc&) {
    // On running out of memory the caller gets an empty string, not partial text.
    out.clear();
  }
  return out;
}

}  // namespace kestrow
