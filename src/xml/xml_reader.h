#pragma once
// The XML reader: a small non-validating parser that works in place on a writable buffer.
//
// What it understands: elements and attributes, character data (all pieces directly inside an element
// are concatenated into its `text`), CDATA sections (kept as text), comments (dropped), processing
// instructions (recorded per target), an internal DTD subset (general and parameter entities, ATTLIST
// attribute types and defaults), character and entity references, and UTF-16 input with a byte-order mark
// (converted to UTF-8 first). The first error stops the parse; the document is still returned, with the
// tree built so far and the message in `error`:
//
//     std::string text = ...;                          // writable; must outlive the tree
//     XmlDocumentPtr doc = parse_xml_buffer(text.data(), text.size());
//     if (!doc || !doc->error.empty()) { ... }         // "[error near line 3]: unclosed tag <g>"
//     const XmlNode* font = find_path(doc.get(), {{"defs", 0}, {"font", 0}});
//
// A NUL byte in the text ends it, as if the text stopped there.

#include <cstddef>
#include <cstdio>

#include "xml/xml_document.h"

namespace kestrow {

/// Parses `length` bytes of `text` in place (the buffer is written to: NUL terminators, decoded text) and
/// returns the document, also after an error (then `error` is set). The caller keeps owning `text`, which
/// must outlive the document. nullptr only when the document record itself cannot be allocated.
XmlDocumentPtr parse_xml_buffer(char* text, std::size_t length);

/// Reads the open stream to its end and parses it; the document owns the bytes. nullptr when nothing
/// could be read into memory.
XmlDocumentPtr parse_xml_stream(std::FILE* file);

/// Reads the whole file behind the descriptor (its size from fstat) and parses it; the document owns the
/// bytes. nullptr for a negative descriptor or when the file cannot be read.
XmlDocumentPtr parse_xml_descriptor(int descriptor);

/// Opens `path` read-only and parses it as parse_xml_descriptor() does; nullptr when it cannot be opened.
XmlDocumentPtr parse_xml_file(const char* path);

/// Serialises `node` and its subtree back to XML text (with the document's processing instructions when
/// `node` is the root). Text and attribute values are escaped; ATTLIST defaults are written out. An empty
/// text for nullptr or an unnamed element (or when memory runs out).
std::string xml_to_text(const XmlNode* node);

}  // namespace kestrow
