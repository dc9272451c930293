// Editing an element tree: text, attributes, ownership flags, unlinking.

#include <cstring>
#include <new>

#include "xml/xml_document.h"

namespace kestrow {

namespace {

std::unique_ptr<char[]> copy_text(const char* text) {
  std::size_t length = std::strlen(text);
  std::unique_ptr<char[]> copy(new char[length + 1]);
  std::memcpy(copy.get(), text, length + 1);
  return copy;
}

bool same_text(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// Takes `node` out of its parent's chain of first elements of each name. A later sibling of the same name
// becomes the first of that name and is linked in where its offset places it.
// `head` is the chain's start, the parent's first child.
void unlink_from_name_chains(XmlNode*& head, XmlNode* node) {
  XmlNode** link = &head;
  while (*link && !same_text((*link)->name, node->name)) link = &(*link)->next_other_name;
  XmlNode* first_of_name = *link;
  if (!first_of_name) return;
  if (first_of_name != node) {
    XmlNode* at = first_of_name;
    while (at->next_same_name && at->next_same_name != node) at = at->next_same_name;
    if (at->next_same_name == node) at->next_same_name = node->next_same_name;
    return;
  }
  *link = node->next_other_name;
  XmlNode* successor = node->next_same_name;
  if (!successor) return;
  link = &head;
  while (*link && (*link)->text_offset <= successor->text_offset) link = &(*link)->next_other_name;
  successor->next_other_name = *link;
  *link = successor;
}

}  // namespace

void set_text(XmlNode* node, const char* text) {
  if (!node) return;
  if (!text) text = "";
  node->text = text;
  node->text_length = std::strlen(text);
  std::string().swap(node->owned_text);
  node->flags &= static_cast<std::uint16_t>(~TEXT_OWNED);
}

void set_attribute(XmlNode* node, const char* name, const char* value) {
  if (!node || !name) return;
  bool take = node->flags & TAKE_OWNERSHIP;
  node->flags &= static_cast<std::uint16_t>(~TAKE_OWNERSHIP);
  try {
    auto& list = node->attributes;
    auto found = list.begin();
    while (found != list.end() && std::strcmp(found->name, name) != 0) ++found;
    if (!value) {
      if (found != list.end()) list.erase(found);
      return;
    }
    if (found == list.end()) {
      XmlAttribute& added = list.emplace_back();
      added.name = name;
      if (take) {
        added.owned_name = copy_text(name);
        added.name = added.owned_name.get();
        added.flags |= ATTRIBUTE_NAME_OWNED;
      }
      found = list.end() - 1;
    }
    if (take) {
      found->owned_value = copy_text(value);
      found->value = found->owned_value.get();
      found->flags |= ATTRIBUTE_VALUE_OWNED;
    } else {
      found->value = value;
      found->owned_value.reset();
      found->flags &= static_cast<unsigned char>(~ATTRIBUTE_VALUE_OWNED);
    }
  } catch (const std::bad_alloc&) {
    // The attribute stays as it was.
  }
}

void set_flags(XmlNode* node, std::uint16_t bits) {
  if (!node) return;
  try {
    if ((bits & TEXT_OWNED) && !(node->flags & TEXT_OWNED)) {
      std::string copy(node->text, node->text_length);
      node->owned_text.swap(copy);
      node->text = node->owned_text.c_str();
    }
    if ((bits & NAME_OWNED) && !(node->flags & NAME_OWNED) && node->name) {
      node->owned_name = copy_text(node->name);
      node->name = node->owned_name.get();
    }
  } catch (const std::bad_alloc&) {
    bits &= static_cast<std::uint16_t>(~(TEXT_OWNED | NAME_OWNED));
  }
  node->flags |= bits;
}

XmlNode* detach_node(XmlNode* node) {
  if (!node) return nullptr;
  if (XmlNode* parent = node->parent) {
    // Both chains start at the first child; the document order decides which one that is afterwards.
    XmlNode* head = parent->first_child;
    unlink_from_name_chains(head, node);
    XmlNode** link = &parent->first_child;
    while (*link && *link != node) link = &(*link)->next_in_order;
    if (*link) *link = node->next_in_order;
  }
  node->next_same_name = node->next_other_name = node->next_in_order = nullptr;
  return node;
}

}  // namespace kestrow
