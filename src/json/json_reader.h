#pragma once
// Reading JSON text or files into a value tree. Beyond strict JSON it accepts trailing commas, a leading
// UTF-8 byte-order mark (plain readers only), comments (commented readers only) and text after the first
// value; it refuses duplicate member names and nesting deeper than kJsonMaxDepth. Any failure answers
// nullptr, prints nothing and releases what was built. The result has no parent and belongs to the caller.

#include <cstddef>

#include "json/json_value.h"

namespace kestrow {

/// Where a parse failed and why, for a message to a reader of the text: the byte offset, the line and
/// column (from 1; a column counts characters, a UTF-8 sequence as one) and what was expected there.
struct JsonReadError {
  size_t offset = 0;
  size_t line = 0;
  size_t column = 0;
  const char* expected = "";
  /// The values would have taken more memory than a text of this length may (see kJsonTreeAllowance); the
  /// position is where the reader stopped.
  bool too_large = false;
  size_t memory_limit = 0;  // bytes, when too_large
};

/// Every reader builds a tree of at most this many bytes beyond the length of its text: a document's
/// values cost about a hundred bytes each however short they are written, so a text of millions of tiny
/// values would otherwise take a hundred times its own size. Job files take a few kilobytes.
constexpr size_t kJsonTreeAllowance = size_t{8} << 20;

/// Parses a zero-terminated text (it ends at its first zero byte). Its tree may take at most the text's
/// length plus kJsonTreeAllowance bytes.
JsonValue* json_read_text(const char* text);

/// Blanks "/* */" and "// ..." comments outside strings on a private copy, then parses it; a byte-order
/// mark is not skipped here.
JsonValue* json_read_text_commented(const char* text);

/// As above; when it answers nullptr and `error` is given, `error` tells where and why.
JsonValue* json_read_text_commented(const char* text, JsonReadError* error);

/// As json_read_text_commented(text, error), without the copy: the comments of `text` are blanked in place.
JsonValue* json_read_text_commented_in_place(char* text, JsonReadError* error);

/// Reads a whole regular file as text, then as json_read_text; an empty file is not a document, nor is a
/// directory, FIFO or device.
JsonValue* json_read_file(const char* path);

/// Reads a whole file as text, then as json_read_text_commented.
JsonValue* json_read_file_commented(const char* path);

/// Overwrites the comments of `text` (zero-terminated, changed in place) with spaces, block comments first,
/// then line comments; positions do not move.
void json_blank_comments(char* text);

}  // namespace kestrow
