/*
 * Cuts a drill file's bytes into lines by advancing the position kept in the reader; each line is
 * a view into the data, and excellon_trim removes trailing blanks when the caller asks.
 */
#include "excellon/excellon_line_reader.h"

#include "layers/text.h"

namespace kestrow {

namespace {
// The unsigned cast keeps bytes above 127 from counting as skippable where char is signed.
bool skipped_before_line(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

bool excellon_read_line(ExcellonLineReader& reader, std::string_view& line, size_t buffer_size) {
  std::string_view data = reader.data;
  size_t& p = reader.position;
  if (buffer_size < 2) return false;  // no room for a single character
  while (p < data.size() && skipped_before_line(data[p])) ++p;
  if (p >= data.size()) return false;
  size_t start = p;
  // With the default buffer of 256, a line stops after 255 characters.
  size_t limit = buffer_size - 1;
  while (p < data.size() && p - start < limit && data[p] != '\r' && data[p] != '\n') ++p;
  line = data.substr(start, p - start);
  if (p < data.size() && (data[p] == '\r' || data[p] == '\n')) ++p;  // the terminator is consumed
  size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);
  return true;
}

std::string_view excellon_trim(std::string_view line) {
  size_t n = line.size();
  while (n > 0 && is_blank(line[n - 1])) --n;
  return line.substr(0, n);
}

}  // namespace kestrow
