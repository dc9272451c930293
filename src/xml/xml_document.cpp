#include "xml/xml_document.h"

#include <cstring>
#include <new>

namespace kestrow {

namespace {

// Each predefined entity expands to a character reference, which the decoder expands in turn when it
// scans the inserted text again.
constexpr XmlEntity kPredefinedEntities[] = {
    {"lt;", "&#60;"}, {"gt;", "&#62;"}, {"quot;", "&#34;"}, {"apos;", "&#39;"}, {"amp;", "&#38;"},
};

bool same_text(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

XmlDocumentPtr new_xml_document(const char* name) {
  try {
    XmlDocumentPtr document(new XmlDocument);
    document->name = name;
    document->entities.assign(std::begin(kPredefinedEntities), std::end(kPredefinedEntities));
    return document;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void free_xml_document(XmlDocumentPtr document) { document.reset(); }

XmlDocument* document_of(const XmlNode* node) {
  if (!node) return nullptr;
  while (node->parent) node = node->parent;
  // Every element is created under a parent inside its document, so the top of any chain of parents is
  // the document's own root record.
  return static_cast<XmlDocument*>(const_cast<XmlNode*>(node));
}

XmlNode* find_child(const XmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (XmlNode* child = node->first_child; child; child = child->next_other_name) {
    if (child->name && std::strcmp(child->name, name) == 0) return child;
  }
  return nullptr;
}

const char* attribute_value(const XmlNode* node, const char* name) {
  if (!node || !name) return nullptr;
  for (const XmlAttribute& attribute : node->attributes) {
    if (std::strcmp(attribute.name, name) == 0) return attribute.value;
  }
  if (!node->name) return nullptr;
  const XmlDocument* document = document_of(node);
  for (const XmlElementDefaults& entry : document->attribute_defaults) {
    if (std::strcmp(entry.element, node->name) != 0) continue;
    for (const XmlAttributeDefault& declared : entry.attributes) {
      if (std::strcmp(declared.name, name) == 0) return declared.value;
    }
    return nullptr;
  }
  return nullptr;
}

XmlNode* child_at(const XmlNode* node, int index) {
  XmlNode* at = const_cast<XmlNode*>(node);
  for (int i = 0; at && i < index; ++i) at = at->next_same_name;
  return at;
}

XmlNode* find_path(const XmlNode* node, std::initializer_list<XmlPathStep> steps) {
  XmlNode* at = const_cast<XmlNode*>(node);
  for (const XmlPathStep& step : steps) {
    if (!at || !step.name || !*step.name) break;
    at = find_child(at, step.name);
    if (step.index < 0) break;
    at = child_at(at, step.index);
  }
  return at;
}

std::span<const char* const> processing_instructions(const XmlNode* node, const char* target) {
  const XmlDocument* document = document_of(node);
  if (!document || !target) return {};
  for (const XmlInstructions& list : document->instructions) {
    if (std::strcmp(list.target, target) == 0) return list.texts;
  }
  return {};
}

const char* parse_error_text(const XmlNode* node) {
  const XmlDocument* document = document_of(node);
  return document ? document->error.c_str() : "";
}

void insert_xml_node(XmlNode* parent, XmlNode* node, std::uint32_t offset) {
  node->next_same_name = node->next_other_name = node->next_in_order = nullptr;
  node->text_offset = offset;
  node->parent = parent;
  XmlNode* first = parent->first_child;
  if (!first) {
    parent->first_child = node;
    return;
  }

  // Document order: before every child that started later, after the last one that did not.
  if (offset < first->text_offset) {
    node->next_in_order = first;
    parent->first_child = node;
  } else {
    XmlNode* at = first;
    while (at->next_in_order && at->next_in_order->text_offset <= offset) at = at->next_in_order;
    node->next_in_order = at->next_in_order;
    at->next_in_order = node;
  }

  // The chain of first elements of each name starts at the old first child; it stays headed by the new
  // first child because that one is, by its offset, the first of its name too.
  XmlNode* head = first;
  XmlNode** link = &head;
  while (*link && !same_text((*link)->name, node->name)) link = &(*link)->next_other_name;
  XmlNode* first_of_name = *link;
  if (first_of_name && first_of_name->text_offset <= offset) {
    XmlNode* at = first_of_name;
    while (at->next_same_name && at->next_same_name->text_offset <= offset) at = at->next_same_name;
    node->next_same_name = at->next_same_name;
    at->next_same_name = node;
    return;
  }
  if (first_of_name) {
    // The new element starts earlier than every sibling of its name and takes over as their first.
    *link = first_of_name->next_other_name;
    first_of_name->next_other_name = nullptr;
    node->next_same_name = first_of_name;
  }
  link = &head;
  while (*link && (*link)->text_offset <= offset) link = &(*link)->next_other_name;
  node->next_other_name = *link;
  *link = node;
}

XmlNode* add_child(XmlNode* parent, const char* name, std::uint32_t offset) {
  XmlDocument* document = document_of(parent);
  if (!document) return nullptr;
  try {
    XmlNode& node = document->nodes.emplace_back();
    node.name = name;
    insert_xml_node(parent, &node, offset);
    return &node;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace kestrow
