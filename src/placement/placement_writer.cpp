/*
 * Writes a panel's placement file from one board's. Every part row is repeated per copy with its
 * designator renamed by a pattern and its coordinates moved, fiducial rows are built from a part
 * row on the same side, and turn_placement rotates a whole file's coordinates and angles. Rows are
 * rewritten field by field through rewritten_placement_row, so the rest of each line stays as
 * read. Output goes out line by line through a PlacementLineOut that holds the latest line back.
 * Callers put the head first, then the copies and fiducials, then the tail, which flushes the held
 * line.
 */
#include "placement/placement_writer.h"

#include <algorithm>

#include "placement/placement_fields.h"
#include "placement/placement_reader.h"
#include "placement/placement_rows.h"

namespace kestrow {

namespace {

// Line numbers in errors are 1-based; the designator is cut to 40 characters.
PlacementError row_error(const PlacementRow& row, const PlacementRowValues& values, const char* what) {
  return {row.line + 1, "part " + std::string(values.designator.substr(0, 40)) + " " + what};
}

// One part row of copy `copy` (1-based) moved by `offset`.
std::optional<PlacementError> part_row(const PlacementFile& f, const PlacementRow& row,
                                       const PlacementRowValues& values, size_t copy, PlacementOffset offset,
                                       std::string_view pattern, std::string& out) {
  std::string_view text = f.lines[row.line].text;
  std::vector<PlacementReplacement> r;
  r.push_back({static_cast<size_t>(f.columns.designator), copy_designator(pattern, values.designator, copy), false});
  // Where the file mirrors X for bottom parts, the offset is negated on that side too.
  double dx = f.bottom_x_mirrored && row.side == PlacementSide::Bottom ? -offset.x : offset.x;
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<int>& columns = pass == 0 ? f.columns.x : f.columns.y;
    const std::vector<PlacementNumber>& numbers = pass == 0 ? values.x : values.y;
    // columns and numbers run in parallel: numbers[i] is the value read from column columns[i].
    for (size_t i = 0; i < columns.size(); ++i) {
      size_t column = static_cast<size_t>(columns[i]);
      std::optional<std::string> moved = placement_number_moved(numbers[i], field_text(text, values.fields[column]),
                                                                pass == 0 ? dx : offset.y, f.unit);
      // placement_number_moved gives no text when the moved value cannot be written, and the whole
      // write then fails at this row's line.
      if (!moved) return row_error(row, values, "moved onto the panel is too far out to be written");
      r.push_back({column, *moved, true});
    }
  }
  out = rewritten_placement_row(f, std::string(text), values.fields, std::move(r));
  return std::nullopt;
}

// True for any column with a known role, including every X and Y column; fiducial rows blank only
// the other columns.
bool is_role_column(const PlacementColumns& c, int column) {
  if (column == c.designator || column == c.side || column == c.rotation || column == c.value || column == c.package ||
      column == c.description) {
    return true;
  }
  return std::find(c.x.begin(), c.x.end(), column) != c.x.end() ||
         std::find(c.y.begin(), c.y.end(), column) != c.y.end();
}

// A fiducial row made from the template row of its side.
std::optional<PlacementError> fiducial_row(const PlacementFile& f, const PlacementRow& model_row,
                                           const PlacementFiducial& fiducial, std::string_view designator,
                                           std::string& out) {
  std::string_view text = f.lines[model_row.line].text;
  // The model row is on the fiducial's side, so its side field is kept as written.
  const PlacementRowValues model = placement_row_values(f, model_row);
  const PlacementColumns& c = f.columns;
  std::vector<PlacementReplacement> r;
  r.push_back({static_cast<size_t>(c.designator), std::string(designator), false});
  double x = f.bottom_x_mirrored && fiducial.side == PlacementSide::Bottom ? -fiducial.x : fiducial.x;
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<int>& columns = pass == 0 ? c.x : c.y;
    const std::vector<PlacementNumber>& style = pass == 0 ? model.x : model.y;
    for (size_t i = 0; i < columns.size(); ++i) {
      // Converted from mm into the file's unit, in the style of the model's field (decimals, plus
      // sign, suffix).
      std::optional<std::string> value = placement_number_from_mm(pass == 0 ? x : fiducial.y, f.unit, style[i]);
      if (!value) return PlacementError{0, "fiducial " + std::string(designator) + " cannot be written"};
      r.push_back({static_cast<size_t>(columns[i]), *value, true});
    }
  }
  for (size_t i = 0; i < model.fields.size(); ++i) {
    int column = static_cast<int>(i);
    if (column == c.rotation) {
      std::optional<PlacementNumber> n = parse_placement_number(field_text(text, model.fields[i]));
      // Rotation zero, written with the model's decimals, plus sign and suffix when the model's
      // rotation parses.
      r.push_back({i, n ? format_placement_number(0, n->decimals, n->plus, n->suffix) : "0", true});
    } else if (column == c.value || column == c.package || column == c.description) {
      r.push_back({i, "Fiducial", false});
    } else if (!is_role_column(c, column)) {
      // A blank-separated table gets "-" since an empty field there would leave no column.
      r.push_back({i, f.separator == ' ' ? "-" : "", false});
    }
  }
  out = rewritten_placement_row(f, std::string(text), model.fields, std::move(r));
  return std::nullopt;
}

// Takes the ending of the first line that has one; with none, CRLF.
std::string dominant_ending(const std::vector<PlacementLine>& lines) {
  for (const PlacementLine& l : lines) {
    if (l.ending_length > 0) return std::string(l.ending());
  }
  return "\r\n";
}

}  // namespace

std::optional<std::string> designator_pattern_problem(std::string_view pattern) {
  // Both placeholders are needed: without {n} every copy of a part would get the same designator.
  if (pattern.find("{ref}") == std::string_view::npos || pattern.find("{n}") == std::string_view::npos) {
    return "the designator pattern '" + std::string(pattern) + "' must hold both {ref} and {n}";
  }
  for (char c : pattern) {
    auto u = static_cast<unsigned char>(c);
    // Bytes up to 32 cover the space and the control characters, and 127 is DEL; quotes, commas
    // and semicolons are refused along with them.
    if (u <= 32 || u == 127 || c == '"' || c == ',' || c == ';') {
      return "the designator pattern '" + std::string(pattern) +
             "' may not hold blanks, quotes, commas, semicolons or control characters";
    }
  }
  return std::nullopt;
}

std::string copy_designator(std::string_view pattern, std::string_view ref, size_t copy) {
  std::string out;
  std::string n = std::to_string(copy);
  // Placeholders may repeat; any other text, braces included, is copied as is. "{ref}_{n}" with
  // ref "C1" and copy 100 gives "C1_100".
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.substr(i).starts_with("{ref}")) {
      out += ref;
      i += 5;
    } else if (pattern.substr(i).starts_with("{n}")) {
      out += n;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

namespace {

// A number of the row turned into a field's text: negated when asked, in its own style.
std::string number_text(const PlacementNumber& n, bool negate) {
  return format_placement_number(negate ? -n.scaled : n.scaled, n.decimals, n.plus, n.suffix);
}

// The row's rotation grown by `degrees`, modulo 360, in the field's own style.
std::optional<std::string> turned_rotation(std::string_view text, int degrees) {
  std::optional<PlacementNumber> n = parse_placement_number(text);
  if (!n) return std::nullopt;
  int64_t unit = 1;
  for (int i = 0; i < n->decimals; ++i) unit *= 10;
  int64_t full = 360 * unit;
  // scaled is the angle times 10^decimals: "270.00" turned by 180 gives (27000 % 36000 + 18000) %
  // 36000 = 9000, written "90.00".
  int64_t value = (n->scaled % full + degrees * unit) % full;
  // % keeps the sign of a negative angle, so -9000 becomes 27000.
  if (value < 0) value += full;
  return format_placement_number(value, n->decimals, n->plus, n->suffix);
}

}  // namespace

PlacementOutput turn_placement(const PlacementFile& file, int degrees) {
  PlacementOutput result;
  // A file with no owner gives empty output and no error.
  if (file.owner == nullptr) return result;
  // The lines are split again from the bytes rather than taken from `file.lines`: a caller may let that
  // list go first, so that a large file is held with its rows and its turned copy only.
  const std::string_view bytes = file.bytes.substr(file.prefix.size());
  // Sized once: a turned number is seldom longer than it was, and growing by doubling would hold the old
  // and the new buffer at once.
  result.bytes.reserve(file.bytes.size() + file.bytes.size() / 16 + 64);
  // The prefix is written first, since the split lines start after it.
  result.bytes = file.prefix;
  const PlacementColumns& c = file.columns;
  size_t next_row = 0;
  for (size_t at = 0, line = 0; at < bytes.size(); ++line) {
    const PlacementLine l = next_placement_line(bytes, at);
    // Rows must be in line order: a row is matched only as the next one, and every other line is
    // copied with its own ending.
    if (next_row >= file.rows.size() || file.rows[next_row].line != line) {
      result.bytes.append(l.text).append(l.ending());
      continue;
    }
    const PlacementRow& row = file.rows[next_row++];
    const PlacementRowValues values = placement_row_values(file, l.text);
    // X written mirrored for bottom parts: seen from the bottom, the board turns the other way.
    int turn = file.bottom_x_mirrored && row.side == PlacementSide::Bottom ? 360 - degrees : degrees;
    std::vector<PlacementReplacement> r;
    // Only pairs that have both an X and a Y column are turned.
    for (size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
      const PlacementNumber& x = values.x[i];
      const PlacementNumber& y = values.y[i];
      // Turning by 90 maps (x, y) to (-y, x): x 10, y 20 gives -20, 10. A turn of 180 gives (-x,
      // -y), and any other turn takes the mapping (y, -x).
      std::string tx = turn == 90 ? number_text(y, true) : turn == 180 ? number_text(x, true) : number_text(y, false);
      std::string ty = turn == 90 ? number_text(x, false) : turn == 180 ? number_text(y, true) : number_text(x, true);
      r.push_back({static_cast<size_t>(c.x[i]), tx, true});
      r.push_back({static_cast<size_t>(c.y[i]), ty, true});
    }
    // The rotation is turned only when the row has that field.
    if (c.rotation >= 0 && static_cast<size_t>(c.rotation) < values.fields.size()) {
      std::optional<std::string> angle = turned_rotation(field_text(l.text, values.fields[c.rotation]), turn);
      if (!angle) {
        result.error = row_error(row, values, "has a rotation that is not a number");
        // Cleared, so a failed turn returns no partial file.
        result.bytes.clear();
        return result;
      }
      r.push_back({static_cast<size_t>(c.rotation), *angle, true});
    }
    result.bytes.append(rewritten_placement_row(file, std::string(l.text), values.fields, std::move(r)));
    result.bytes.append(l.ending());
  }
  return result;
}

namespace {

// Where the parts are: the first part's line and the line after the last one. A file without parts has
// them after its header (at its end without one), so that rows added to it come before the lines closing it.
std::pair<size_t, size_t> part_span(const PlacementFile& file) {
  if (!file.rows.empty()) return {file.rows.front().line, file.rows.back().line + 1};
  size_t at = file.header_line ? std::min(*file.header_line + 1, file.lines.size()) : file.lines.size();
  return {at, at};
}

}  // namespace

PlacementLineOut placement_line_out(const PlacementFile& file, PlacementSink put) {
  PlacementLineOut out;
  out.put = std::move(put);
  // The fallback ending for held lines that have none of their own.
  out.ending = dominant_ending(file.lines);
  return out;
}

void put_placement_line(PlacementLineOut& out, std::string_view text, std::string_view ending) {
  // One line is held back, and the previous one goes out only now. A held line that had no ending
  // (the input's last line) therefore gets the fallback once another line follows it. In
  // kAssemblyCsv, copy 1's row "R1,30mm,15mm,B,180" is written with \r\n when copy 2's first row
  // arrives.
  if (out.has_pending) {
    out.put(out.pending);
    out.put(out.pending_ending.empty() ? out.ending : out.pending_ending);
  }
  out.pending.assign(text);
  out.pending_ending.assign(ending);
  out.has_pending = true;
}

void put_placement_head(const PlacementFile& file, PlacementLineOut& out) {
  // The prefix, then every line before the part span, comments and column header included.
  out.put(file.prefix);
  for (size_t i = 0; i < part_span(file).first; ++i)
    put_placement_line(out, file.lines[i].text, file.lines[i].ending());
}

std::optional<PlacementError> put_placement_copies(const PlacementFile& file,
                                                   const std::vector<PlacementOffset>& copies,
                                                   const std::vector<size_t>& copy_numbers, std::string_view pattern,
                                                   PlacementLineOut& out) {
  if (file.rows.empty()) return std::nullopt;
  const std::vector<PlacementLine>& lines = file.lines;
  const auto [first, end] = part_span(file);
  // row_at maps each line of the span to its part row, or null for other lines such as comments
  // between rows.
  std::vector<const PlacementRow*> row_at(end - first, nullptr);
  for (const PlacementRow& row : file.rows) row_at[row.line - first] = &row;
  std::string text;
  for (size_t k = 0; k < copies.size(); ++k) {
    // Copy numbers default to 1, 2, ... where copy_numbers is shorter.
    size_t number = k < copy_numbers.size() ? copy_numbers[k] : k + 1;
    for (size_t i = first; i < end; ++i) {
      const PlacementRow* row = row_at[i - first];
      if (row == nullptr) {
        // Non-part lines inside the span are written with the first copy only.
        if (k == 0) put_placement_line(out, lines[i].text, lines[i].ending());
        continue;
      }
      // Read again from its line for every copy: the file keeps no row's values.
      const PlacementRowValues values = placement_row_values(file, *row);
      // An error stops mid-stream and lines already put stay put, so write_placement drops its
      // bytes.
      if (std::optional<PlacementError> e = part_row(file, *row, values, number, copies[k], pattern, text)) return e;
      put_placement_line(out, text, lines[i].ending());
    }
  }
  return std::nullopt;
}

std::optional<PlacementError> put_placement_fiducial(const PlacementFile& file, const PlacementFiducial& fiducial,
                                                     std::string_view designator, PlacementLineOut& out,
                                                     bool& written) {
  written = false;
  // The first row on the fiducial's side is its model; with none, nothing is written and written
  // stays false, without an error.
  auto model = std::find_if(file.rows.begin(), file.rows.end(),
                            [&](const PlacementRow& row) { return row.side == fiducial.side; });
  if (model == file.rows.end()) return std::nullopt;
  std::string text;
  if (std::optional<PlacementError> e = fiducial_row(file, *model, fiducial, designator, text)) return e;
  put_placement_line(out, text, file.lines[model->line].ending());
  written = true;
  return std::nullopt;
}

void put_placement_tail(const PlacementFile& file, PlacementLineOut& out) {
  const std::vector<PlacementLine>& lines = file.lines;
  for (size_t i = part_span(file).second; i < lines.size(); ++i)
    put_placement_line(out, lines[i].text, lines[i].ending());
  if (out.has_pending) {
    out.put(out.pending);
    // The held line is the last of the output and takes the input's last ending, which may be
    // empty, so a file without a final newline keeps that.
    out.put(lines.empty() ? std::string_view(out.pending_ending) : lines.back().ending());
    out.has_pending = false;
  }
}

std::string fiducial_designator(const PlacementFiducial& fiducial, size_t index) {
  // An empty designator becomes FID_PANEL with a 1-based index: index 0 gives FID_PANEL1.
  return fiducial.designator.empty() ? "FID_PANEL" + std::to_string(index + 1) : fiducial.designator;
}

std::optional<PlacementError> write_placement_to(const PlacementFile& file, const std::vector<PlacementOffset>& copies,
                                                 const std::vector<PlacementFiducial>& fiducials,
                                                 std::string_view pattern, const PlacementSink& put) {
  // The bytes go out line by line: the panel's file is a copy of the board's per copy, and held whole it
  // would take the copies times the input in memory.
  PlacementLineOut out = placement_line_out(file, put);
  put_placement_head(file, out);
  // With no copy numbers given, copies are numbered 1 to copies.size().
  if (std::optional<PlacementError> e = put_placement_copies(file, copies, {}, pattern, out)) return e;
  for (size_t k = 0; k < fiducials.size(); ++k) {
    bool written = false;
    if (std::optional<PlacementError> e =
            put_placement_fiducial(file, fiducials[k], fiducial_designator(fiducials[k], k), out, written)) {
      return e;
    }
  }
  put_placement_tail(file, out);
  return std::nullopt;
}

PlacementOutput write_placement(const PlacementFile& file, const std::vector<PlacementOffset>& copies,
                                const std::vector<PlacementFiducial>& fiducials, std::string_view pattern) {
  PlacementOutput result;
  result.error = write_placement_to(file, copies, fiducials, pattern,
                                    [&result](std::string_view bytes) { result.bytes.append(bytes); });
  // On error the partly written bytes are dropped, so the result holds a whole file or nothing.
  if (result.error) result.bytes.clear();
  return result;
}

}  // namespace kestrow
