#pragma once
// Small text helpers shared by the readers and the option parser.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrow {

/// A decimal digit, 0 to 9 (whatever the locale).
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// A blank is any character with a code from 1 to 32.
constexpr bool is_blank(char c) { return c >= 1 && c <= 32; }

/// The position of the first character of `text` that is not a blank (text.size() when there is none).
size_t skip_blanks(std::string_view text);

/// Removes the trailing blanks of `text` in place.
void trim_blanks(std::string& text);

/// Letter-case-insensitive comparison of two texts (ASCII letters only).
bool equals_ignore_case(std::string_view a, std::string_view b);

/// Whether `text` begins with `prefix`, ignoring the case of ASCII letters.
bool starts_with_ignore_case(std::string_view text, std::string_view prefix);

/// A lower-case copy of `text` (ASCII letters only).
std::string to_lower_ascii(std::string_view text);

/// How often the byte `c` occurs in `text`. Loading counts a file's statement ends with it before splitting,
/// so it looks at eight bytes per step.
size_t count_byte(std::string_view text, char c);

/// Copies at most size - 1 bytes of `source` into `destination` and ends it with a zero byte; returns the
/// number of bytes copied. A size of 0 copies nothing.
size_t copy_bounded(char* destination, const char* source, size_t size);

/// Appends `source` to the zero-terminated `destination` within a buffer of `size` bytes; returns the new
/// length (the old one when the buffer was already full). A size of 0 returns 0.
size_t append_bounded(char* destination, const char* source, size_t size);

/// A number as written in a file, with its sign turned ("-12" for "12" or "+12", "12" for "-12"); a zero
/// keeps no sign.
std::string negated_number(std::string_view number);

}  // namespace kestrow
