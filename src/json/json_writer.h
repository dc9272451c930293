#pragma once
// Writing a value tree as JSON text, compact or pretty-printed (4 spaces per level, "\n" line ends, no
// line feed after the top-level value), into a caller's buffer, a new text or a file.

#include <cstddef>

#include "json/json_value.h"

namespace kestrow {

/// Formats `number` into `out` (which has room for 64 characters and a zero byte) and answers the number
/// of characters; `out` is nullptr when only measuring. A negative answer fails the write.
using JsonNumberWriter = int (*)(double number, char* out);

/// Whether "/" in strings is written as "\/" (on by default).
void json_set_slash_escape(int flag);

/// The printf format for numbers, "%1.17g" when none is set. The text is copied. It must hold exactly one
/// conversion of a double (e, E, f, F, g, G, a, A, with flags, width and precision) and may hold "%%";
/// any other format answers -1 and keeps the previous one.
int json_set_number_format(const char* format);

/// A function that formats numbers instead of the format text; nullptr restores the format text.
void json_set_number_writer(JsonNumberWriter writer);

/// The length of the text plus one for its zero byte; 0 when the value cannot be written.
size_t json_size(const JsonValue* value);
size_t json_size_pretty(const JsonValue* value);

/// Writes the text and its zero byte into `buffer`; -1 (and nothing written) when it does not fit.
int json_write_buffer(const JsonValue* value, char* buffer, size_t size);
int json_write_buffer_pretty(const JsonValue* value, char* buffer, size_t size);

/// A new zero-terminated text from the module's allocator (release with json_release_string), or nullptr.
char* json_write_string(const JsonValue* value);
char* json_write_string_pretty(const JsonValue* value);
void json_release_string(char* text);

/// Writes the text into a file (replacing it); -1 when it cannot be made, opened, written or closed.
int json_write_file(const JsonValue* value, const char* path);
int json_write_file_pretty(const JsonValue* value, const char* path);

}  // namespace kestrow
