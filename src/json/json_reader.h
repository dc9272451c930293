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
};

/// Parses a zero-terminated text (it ends at its first zero byte).
JsonValue* json_read_text(const char* text);

/// Blanks "/* */" and "// ..." comments outside strings on a private copy, then parses it; a byte-order
/// mark is not skipped here.
JsonValue* json_read_text_commented(const char* text);

/// As above; when it answers nullptr and `error` is given, `error` tells where and why.
JsonValue* json_read_text_commented(const char* text, JsonReadError* error);

/// Reads a whole file as text, then as json_read_text; an empty file is not a document.
JsonValue* json_read_file(const char* path);

/// Reads a whole file as text, then as json_read_text_commented.
JsonValue* json_read_file_commented(const char* path);

/// Overwrites the comments of `text` (zero-terminated, changed in place) with spaces, block comments first,
/// then line comments; positions do not move.
void json_blank_comments(char* text);

}  // namespace kestrow
