/*
 * Rewrites the fields of a placement row inside its original line and converts between a field's
 * written text and the value it reads as. rewritten_placement_row replaces fields from the last
 * back. In aligned blank-separated tables, keep_alignment then trims or adds padding beside each
 * changed field. placement_field_replacement and placement_field_value undo each other's quoting.
 */
#include "placement/placement_rows.h"

#include <algorithm>

namespace kestrow {

namespace {

size_t spaces_before(const std::string& line, size_t pos) {
  size_t n = 0;
  while (pos > n && line[pos - n - 1] == ' ') ++n;
  return n;
}

size_t spaces_after(const std::string& line, size_t pos) {
  size_t n = 0;
  while (pos + n < line.size() && line[pos + n] == ' ') ++n;
  return n;
}

// Keeps the columns of an aligned table in line: a field that grows takes blanks from its padding (one always
// stays), one that shrinks gives them back.
void keep_alignment(std::string& line, size_t outer_start, size_t outer_end, long delta, bool right_aligned) {
  if (delta == 0) return;
  size_t at = right_aligned ? outer_start : outer_end;
  // A right-aligned field at the line start, or a left-aligned one at its end, has no padding on
  // that side to adjust.
  if (right_aligned ? at == 0 : at >= line.size()) return;
  size_t gap = right_aligned ? spaces_before(line, at) : spaces_after(line, at);
  if (gap == 0) return;
  if (delta > 0) {
    // One blank always stays: growing by 3 beside 2 blanks removes only 1, so the row widens by 2.
    size_t remove = std::min(static_cast<size_t>(delta), gap - 1);
    line.erase(right_aligned ? at - remove : at, remove);
  } else {
    // Inserting at the anchor keeps a right-aligned field's right edge where it was.
    line.insert(at, static_cast<size_t>(-delta), ' ');
  }
}

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string rewritten_placement_row(const PlacementFile& file, std::string line,
                                    const std::vector<PlacementField>& fields,
                                    std::vector<PlacementReplacement> replacements) {
  // Last field first: a replacement shifts only the text after it, so the starts of the fields
  // still to be replaced stay valid.
  std::sort(replacements.begin(), replacements.end(),
            [](const PlacementReplacement& a, const PlacementReplacement& b) { return a.field > b.field; });
  for (const PlacementReplacement& r : replacements) {
    const PlacementField& field = fields[r.field];
    line.replace(field.start, field.length, r.text);
    if (file.separator == ' ' && file.aligned) {
      size_t quote = field.quoted ? 1 : 0;
      long delta = static_cast<long>(r.text.size()) - static_cast<long>(field.length);
      // The file's settled alignment of the column wins over the replacement's own flag.
      bool right = r.field < file.right_aligned.size() ? file.right_aligned[r.field] : r.right_aligned;
      keep_alignment(line, field.start - quote, field.start + r.text.size() + quote, delta, right);
    }
  }
  return line;
}

std::string placement_field_replacement(const PlacementFile& file, size_t column, bool quoted, std::string_view text) {
  std::string escaped;
  for (char c : text) {
    escaped += c;
    if (c == '"') escaped += '"';
  }
  if (quoted) return escaped;
  const bool blank_table = file.separator == ' ';
  if (text.empty()) return blank_table ? "-" : "";
  // With row_columns 0 no column counts as the last, so every blank forces quotes.
  const bool last_column = file.row_columns > 0 && column + 1 == file.row_columns;
  bool needs_quotes = text.front() == '"' || is_blank(text.front()) || is_blank(text.back());
  for (char c : text) {
    if (blank_table ? is_blank(c) && !last_column : c == file.separator) needs_quotes = true;
  }
  return needs_quotes ? "\"" + escaped + "\"" : std::string(text);
}

std::string placement_field_value(std::string_view line, const PlacementField& field) {
  std::string_view text = line.substr(field.start, field.length);
  if (!field.quoted) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
  }
  return out;
}

}  // namespace kestrow
