#pragma once
// Decoding of XML text: line ends, character references, entity references, attribute whitespace.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "xml/xml_document.h"

namespace kestrow {

/// The outcome of decode_xml_text().
struct XmlDecoded {
  char* text = nullptr;           // the decoded text, NUL-terminated: the input itself, or grown.get()
  std::size_t length = 0;         // its length in bytes
  std::unique_ptr<char[]> grown;  // set when the result did not fit into the input's bytes
  bool over_budget = false;       // entity expansion ran out of `allowance`; `text` is then incomplete
};

/// Decodes the NUL-terminated, writable `text` for the given kind:
///  1. every CR LF pair and every lone CR becomes LF;
///  2. character references ("&#65;", "&#x41;") become UTF-8 (all kinds but Cdata), values beyond Unicode
///     in the five- and six-byte forms; a reference of value 0, above 0x7FFFFFFF or without its ';' stays as
///     written;
///  3. entity references ("&name;", or "%name;" for EntityValue; not for Cdata) are replaced by the first
///     entry of `entities` whose name (with its ';') follows, and the replacement is scanned again, so
///     references inside it expand too; unknown names stay as written;
///  4. for attribute kinds every whitespace character becomes a space; TokenAttribute then also drops
///     leading and trailing spaces and collapses runs of spaces.
/// The result is written over the input when it fits, else into `grown`. Each replacement that is more
/// than a single character reference takes its length from `allowance`; when it would run out, decoding
/// stops with `over_budget` set.
XmlDecoded decode_xml_text(char* text, XmlTextKind kind, std::span<const XmlEntity> entities, std::size_t& allowance);

/// Appends the UTF-8 form of `code` (at most 0x7FFFFFFF, so up to six bytes) to `out`; code 0 is not
/// special here.
void append_utf8(std::string& out, std::uint32_t code);

}  // namespace kestrow
