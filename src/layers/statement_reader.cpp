#include "layers/statement_reader.h"

#include <cstring>

#include "layers/text.h"

namespace kestrow {

namespace {

// Whether the "%" at `pos` closes the extended command that starts at `start`: a "*" before it, not
// escaped. Blanks may stand between them, as in an aperture macro whose last line ends before its "%".
bool ends_extended(std::string_view data, size_t start, size_t pos) {
  size_t star = pos - 1;
  while (star > start + 1 && is_blank(data[star])) --star;
  return star > start + 1 && data[star] == '*' && data[star - 1] != '\\';
}

// Index just past the terminator of the statement that starts at `start`, or data.size() when the input
// ends first.
size_t find_statement_end(std::string_view data, size_t start) {
  const bool extended = data[start] == '%';
  const char terminator = extended ? '%' : '*';
  const size_t needed_before = extended ? 3 : 2;
  size_t pos = start + 1;
  while (pos < data.size()) {
    const void* hit = std::memchr(data.data() + pos, terminator, data.size() - pos);
    if (hit == nullptr) return data.size();
    pos = static_cast<size_t>(static_cast<const char*>(hit) - data.data());
    size_t before = pos - start;
    if (before >= needed_before) {
      bool ends = extended ? ends_extended(data, start, pos) : data[pos - 1] != '\\';
      if (ends) return pos + 1;
    }
    ++pos;
  }
  return data.size();
}
}  // namespace

std::optional<std::string_view> read_statement(StatementReader& reader) {
  std::string_view data = reader.data;
  size_t pos = reader.position;
  // A lone "*" between statements ends nothing: older tools write empty statements.
  while (pos < data.size() && (is_blank(data[pos]) || data[pos] == '*')) ++pos;
  if (pos >= data.size() || data[pos] == '\0') {
    reader.position = data.size();
    return std::nullopt;
  }
  size_t end = find_statement_end(data, pos);
  reader.position = end;
  std::string_view statement = data.substr(pos, end - pos);
  const void* nul = std::memchr(statement.data(), '\0', statement.size());
  if (nul != nullptr) statement = statement.substr(0, static_cast<const char*>(nul) - statement.data());
  return statement;
}

bool is_body_statement(std::string_view s) {
  if (s.size() >= 2 && (s[0] == 'D' || s[0] == 'X' || s[0] == 'Y') && is_digit(s[1])) return true;
  if (s == "G36*") return true;
  return s.starts_with("%SRX") || s.starts_with("%SRY");
}

}  // namespace kestrow
