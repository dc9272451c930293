#pragma once
// Test helper: a document together with the buffer it was parsed from.

#include <string_view>
#include <vector>

#include "xml/xml_reader.h"

namespace kestrow {

/// Parses a copy of `text`; the copy lives as long as the document (a vector keeps its bytes in place
/// when it is moved, which the tree relies on).
struct ParsedXml {
  std::vector<char> buffer;
  XmlDocumentPtr doc;

  explicit ParsedXml(std::string_view text) : buffer(text.begin(), text.end()) {
    doc = parse_xml_buffer(buffer.data(), buffer.size());
  }
  const XmlNode* root() const { return doc.get(); }
};

}  // namespace kestrow
