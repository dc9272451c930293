#pragma once
// The state of one parse, shared by the document reader and the DTD reader. Internal to src/xml.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_document.h"

namespace kestrow {

/// Whitespace as XML knows it: tab, CR, LF and space.
constexpr bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// One parse of a NUL-terminated text whose last byte was replaced by the terminator.
struct XmlParser {
  XmlDocument& document;
  char last_byte = '\0';               // the byte the terminator replaced
  std::vector<std::size_t> line_ends;  // offsets of the LF bytes of the text as it was given

  /// Whether `at` is a '>' or the end of the text whose last byte was a '>'.
  bool closes(const char* at) const { return *at == '>' || (*at == '\0' && last_byte == '>'); }

  /// Records the first error at `at` (a position in the text, or nullptr) and returns false.
  bool fail(const char* at, std::string_view message);

  /// Records a processing instruction of `length` bytes at `text` (NUL-terminated here).
  void record_instruction(char* text, std::size_t length);

  /// Reads the NUL-terminated internal DTD subset (written to in place). False when it recorded an error.
  bool read_internal_subset(char* subset);

  /// Keeps a grown string alive as long as the document and returns it.
  const char* keep(std::unique_ptr<char[]> text);
};

/// The ATTLIST entry for `element`, or nullptr.
XmlElementDefaults* find_element_defaults(XmlDocument& document, const char* element);

}  // namespace kestrow
