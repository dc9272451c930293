#pragma once
// Cuts the bytes of a Gerber file into statements without copying them.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrow {

/// Walks a Gerber file's bytes statement by statement. Blanks (codes 1 to 32) before a statement are
/// skipped; a plain statement ends at a '*' with at least two characters before it, the last not a
/// backslash; an extended command (first character '%') ends at a '%' with at least three characters
/// before it, the last '*' and the one before that not a backslash. Line ends inside a statement stay in
/// it. A NUL where a statement would begin ends the input; a NUL inside a statement ends its text there
/// (the rest up to the terminator is dropped). The data must outlive the views handed out.
struct StatementReader {
  std::string_view data;
  size_t position = 0;
};

/// The next statement, a view into the reader's data, or nothing at the end of the input.
std::optional<std::string_view> read_statement(StatementReader& reader);

/// Whether a statement begins the body of a Gerber file: "D" or "X" or "Y" followed by a digit, exactly
/// "G36*", or "%SRX" / "%SRY".
bool is_body_statement(std::string_view statement);

}  // namespace kestrow
