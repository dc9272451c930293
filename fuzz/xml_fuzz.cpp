// Parses arbitrary bytes as XML, checks that the child chains agree, and serialises the tree.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "xml/xml_reader.h"

namespace {

// Every child is reached exactly once through the first-of-name and same-name chains, as in order.
void check_chains(const kestrow::XmlNode* node) {
  std::vector<const kestrow::XmlNode*> pending{node};
  while (!pending.empty()) {
    const kestrow::XmlNode* parent = pending.back();
    pending.pop_back();
    std::size_t in_order = 0, by_name = 0;
    for (const kestrow::XmlNode* c = parent->first_child; c; c = c->next_in_order) {
      if (c->parent != parent) std::abort();
      ++in_order;
      pending.push_back(c);
      kestrow::attribute_value(c, "id");
    }
    for (const kestrow::XmlNode* first = parent->first_child; first; first = first->next_other_name) {
      if (kestrow::find_child(parent, first->name) != first) std::abort();
      for (const kestrow::XmlNode* c = first; c; c = c->next_same_name) {
        if (std::strcmp(c->name, first->name) != 0) std::abort();
        ++by_name;
      }
    }
    if (in_order != by_name) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that any read past the caller's bytes is caught.
  std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
  if (size) std::memcpy(buffer.get(), data, size);
  kestrow::XmlDocumentPtr document = kestrow::parse_xml_buffer(buffer.get(), size);
  if (!document) return 0;
  if (document->error.size() > 127) std::abort();
  check_chains(document.get());

  // The reader accepts names that cannot be written back faithfully (quotes in attribute names), so the
  // text written is only read again, not compared.
  std::string text = kestrow::xml_to_text(document.get());
  kestrow::XmlDocumentPtr again = kestrow::parse_xml_buffer(text.data(), text.size());
  if (again) check_chains(again.get());
  return 0;
}
