#include "placement/placement_reader.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "placement/placement_fields.h"

namespace kestrow {

namespace {

// A header is looked for in this many first lines: report headers are a dozen lines long, and a large file of
// another kind is not read to its end.
constexpr size_t kHeaderSearchLines = 64;

constexpr bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string lower_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_comment(std::string_view text) { return trimmed(text).starts_with('#'); }

/// The column header found in a file.
struct Header {
  size_t line = 0;
  char separator = ',';
  bool commented = false;  // written as a '#' comment line
  std::vector<std::string> names;
  PlacementColumns columns;
  std::optional<PlacementUnit> unit;  // from the column names
};

std::optional<Header> header_of(std::string_view text, size_t line) {
  Header h;
  h.line = line;
  std::string_view t = trimmed(text);
  if (t.starts_with('#')) {
    h.commented = true;
    while (t.starts_with('#')) t.remove_prefix(1);
    t = trimmed(t);
  }
  if (t.empty()) return std::nullopt;
  h.separator = t.find(',') != std::string_view::npos    ? ','
                : t.find(';') != std::string_view::npos  ? ';'
                : t.find('\t') != std::string_view::npos ? '\t'
                                                         : ' ';
  if (h.separator == ' ') {
    h.names = blank_header_names(t);
  } else {
    std::optional<std::vector<PlacementField>> fields = split_placement_fields(t, h.separator);
    if (!fields) return std::nullopt;
    for (const PlacementField& f : *fields) h.names.emplace_back(field_text(t, f));
  }
  for (size_t i = 0; i < h.names.size(); ++i) {
    ColumnName c = column_name(h.names[i]);
    int column = static_cast<int>(i);
    auto take = [&](int& slot) {
      if (slot < 0) slot = column;
    };
    switch (c.role) {
      case ColumnRole::Designator: take(h.columns.designator); break;
      case ColumnRole::X: h.columns.x.push_back(column); break;
      case ColumnRole::Y: h.columns.y.push_back(column); break;
      case ColumnRole::Side: take(h.columns.side); break;
      case ColumnRole::Rotation: take(h.columns.rotation); break;
      case ColumnRole::Value: take(h.columns.value); break;
      case ColumnRole::Package: take(h.columns.package); break;
      case ColumnRole::Description: take(h.columns.description); break;
      case ColumnRole::Other: break;
    }
    if (c.unit && (c.role == ColumnRole::X || c.role == ColumnRole::Y) && !h.unit) h.unit = c.unit;
  }
  if (h.columns.designator < 0 || h.columns.x.empty() || h.columns.y.empty()) return std::nullopt;
  return h;
}

std::optional<Header> find_header(const std::vector<PlacementLine>& lines) {
  for (size_t i = 0; i < lines.size() && i < kHeaderSearchLines; ++i) {
    if (std::optional<Header> h = header_of(lines[i].text, i)) return h;
  }
  return std::nullopt;
}

// The unit a preamble line names: "## Unit = mm, Angle = deg.", "Units used: mil", "# X,Y in mils.".
std::optional<PlacementUnit> unit_of_line(std::string_view text) {
  std::string t = lower_text(text);
  size_t key = t.find("x,y in");
  size_t skip = 6;
  if (key == std::string::npos) {
    key = t.find("unit");
    skip = 4;
  }
  if (key == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(t).substr(key + skip);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && !(std::isalnum(static_cast<unsigned char>(rest[i])) != 0)) ++i;
    size_t start = i;
    while (i < rest.size() && std::isalnum(static_cast<unsigned char>(rest[i])) != 0) ++i;
    if (std::optional<PlacementUnit> u = placement_unit_of(rest.substr(start, i - start))) return u;
  }
  return std::nullopt;
}

PlacementFormat format_of(const std::vector<PlacementLine>& lines, const Header& h) {
  bool geda = false;
  bool altium = false;
  for (size_t i = 0; i <= h.line; ++i) {
    std::string t = lower_text(lines[i].text);
    if (t.find("pcbxy") != std::string::npos || t.find("x,y in") != std::string::npos) geda = true;
    if (t.find("pick and place") != std::string::npos || t.find("altium") != std::string::npos ||
        t.find("units used") != std::string::npos) {
      altium = true;
    }
  }
  std::vector<std::string> names;
  for (const std::string& n : h.names) {
    std::string l;
    for (char c : lower_text(n)) {
      if (c != ' ' && c != '-' && c != '_') l += c;
    }
    names.push_back(l);
    if (l.starts_with("centerx") || l == "refx" || l == "padx") altium = true;
  }
  static const std::vector<std::string> kKicadCsv = {"ref", "val", "package", "posx", "posy", "rot", "side"};
  if (geda) return PlacementFormat::Geda;
  if (h.commented && h.separator == ' ') return PlacementFormat::KicadPos;
  if (h.separator == ',' && names == kKicadCsv) return PlacementFormat::KicadCsv;
  if (h.separator == ' ') return PlacementFormat::AltiumText;
  if (altium) return PlacementFormat::AltiumCsv;
  return PlacementFormat::AssemblyCsv;
}

PlacementRead failed(PlacementFormat format, size_t line, std::string reason) {
  PlacementRead r;
  r.format = format;
  r.error = PlacementError{line, std::move(reason)};
  return r;
}

int last_needed_column(const PlacementColumns& c) {
  int last = std::max({c.designator, c.side});
  for (int x : c.x) last = std::max(last, x);
  for (int y : c.y) last = std::max(last, y);
  return last;
}

// Whether a blank-separated row is laid out in columns: a gap of two or more blanks between fields.
bool has_wide_gap(std::string_view text, const std::vector<PlacementField>& fields) {
  for (size_t i = 1; i < fields.size(); ++i) {
    size_t end = fields[i - 1].start + fields[i - 1].length + (fields[i - 1].quoted ? 1 : 0);
    size_t start = fields[i].start - (fields[i].quoted ? 1 : 0);
    if (start >= end + 2 && text.substr(end, start - end).find('\t') == std::string_view::npos) return true;
  }
  return false;
}

// Joins the fields from the last column on into one, quotes included, so a row has at most `columns` fields.
void merge_tail(std::vector<PlacementField>& fields, size_t columns) {
  if (fields.size() <= columns) return;
  const PlacementField& first = fields[columns - 1];
  const PlacementField& last = fields.back();
  size_t start = first.start - (first.quoted ? 1 : 0);
  size_t end = last.start + last.length + (last.quoted ? 1 : 0);
  fields[columns - 1] = {start, end - start, false};
  fields.resize(columns);
}

// The fields of a row's line; nothing when a quote is not closed. Blanks inside the last column of a
// blank-separated table (a comment) start no new column.
std::optional<std::vector<PlacementField>> row_fields(const PlacementFile& f, std::string_view text) {
  std::optional<std::vector<PlacementField>> fields = split_placement_fields(text, f.separator);
  if (fields && f.row_columns > 0) merge_tail(*fields, f.row_columns);
  return fields;
}

// Reads a row's values from its fields (in `values.fields`) and its side; an error reason when they cannot
// be read.
std::optional<std::string> read_values(const PlacementFile& f, std::string_view text, PlacementRowValues& values,
                                       PlacementSide& side) {
  const PlacementColumns& c = f.columns;
  const std::vector<PlacementField>& fields = values.fields;
  int needed = last_needed_column(c) + 1;
  if (static_cast<int>(fields.size()) < needed) {
    return "the row has " + std::to_string(fields.size()) + " fields where " + std::to_string(needed) + " are needed";
  }
  values.designator = field_text(text, fields[static_cast<size_t>(c.designator)]);
  if (values.designator.empty()) return "a part without a designator";
  if (c.side >= 0) {
    std::string_view side_text = field_text(text, fields[static_cast<size_t>(c.side)]);
    std::optional<PlacementSide> s = side_of(side_text);
    if (!s) return "the side '" + std::string(side_text.substr(0, 40)) + "' is neither top nor bottom";
    side = *s;
  } else {
    side = f.file_side.value_or(PlacementSide::Top);
  }
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<int>& columns = pass == 0 ? c.x : c.y;
    std::vector<PlacementNumber>& out = pass == 0 ? values.x : values.y;
    out.clear();
    for (int column : columns) {
      std::string reason;
      std::optional<PlacementNumber> n =
          parse_placement_number(field_text(text, fields[static_cast<size_t>(column)]), &reason);
      if (!n) return "the coordinate " + reason;
      out.push_back(*n);
    }
  }
  return std::nullopt;
}

// Whether a line holds fields that are all empty: some CAD tools write a line of just "" (or ",,,") after
// the header. Such a line names no part; it is kept as it is, as blank lines are.
bool holds_only_empty_fields(const PlacementFile& f, std::string_view text) {
  std::string_view t = trimmed(text);
  if (t.empty() || (t.front() != '"' && t.front() != f.separator)) return false;
  std::optional<std::vector<PlacementField>> fields = split_placement_fields(t, f.separator);
  return fields &&
         std::all_of(fields->begin(), fields->end(), [](const PlacementField& field) { return field.length == 0; });
}

// Reads the row of line `i` and adds it to the file; an error reason when it cannot be read.
std::optional<std::string> add_row(PlacementFile& f, size_t i, PlacementRowValues& values) {
  std::string_view text = f.lines[i].text;
  std::optional<std::vector<PlacementField>> fields = row_fields(f, text);
  if (!fields) return "a quote is not closed";
  values.fields = std::move(*fields);
  PlacementRow row;
  row.line = static_cast<uint32_t>(i);
  if (std::optional<std::string> reason = read_values(f, text, values, row.side)) return reason;
  row.x_negative = !values.x.empty() && values.x[0].scaled < 0;
  if (f.separator == ' ' && has_wide_gap(text, values.fields)) f.aligned = true;
  f.rows.push_back(row);
  return std::nullopt;
}

// The file's unit: the column names, else the values' suffix, else a preamble line, else the format's
// default. An error reason when values name another unit than the one chosen.
std::optional<std::string> settle_unit(PlacementFile& f, const Header& h, size_t first_row_line,
                                       std::optional<PlacementUnit> suffix_unit, bool any_suffix) {
  std::optional<PlacementUnit> line_unit;
  for (size_t i = 0; i < first_row_line && i < f.lines.size() && !line_unit; ++i) {
    line_unit = unit_of_line(f.lines[i].text);
  }
  PlacementUnit fallback = f.format == PlacementFormat::Geda ? PlacementUnit::Mil : PlacementUnit::Mm;
  f.unit = h.unit ? *h.unit : suffix_unit ? *suffix_unit : line_unit ? *line_unit : fallback;
  if (!any_suffix) return std::nullopt;
  for (const PlacementRow& row : f.rows) {
    PlacementRowValues values = placement_row_values(f, row);
    for (const auto* numbers : {&values.x, &values.y}) {
      for (const PlacementNumber& n : *numbers) {
        if (!n.suffix.empty() && placement_unit_of(trimmed(n.suffix)) != f.unit) {
          return "part " + std::string(values.designator.substr(0, 40)) +
                 " has a coordinate in another unit than the file";
        }
      }
    }
  }
  return std::nullopt;
}

// Some tools write bottom-side X negated. A file shows it when every bottom part has a negative X and every
// top part a positive one; only formats whose tools offer it are taken to do so.
bool looks_mirrored(const PlacementFile& f) {
  if (f.format == PlacementFormat::AltiumCsv || f.format == PlacementFormat::AltiumText ||
      f.format == PlacementFormat::Geda) {
    return false;
  }
  bool any_bottom = false;
  for (const PlacementRow& row : f.rows) {
    bool negative = row.x_negative;
    if (row.side == PlacementSide::Bottom) {
      any_bottom = true;
      if (!negative) return false;
    } else if (negative) {
      return false;
    }
  }
  return any_bottom;
}

// Which edge of each column of an aligned table lines up: the one all rows share, else the header's left
// edge when the values start under it, else the right edge for numbers and the left one for text.
std::vector<bool> column_alignment(const PlacementFile& f, const std::vector<std::optional<size_t>>& header_starts) {
  // Each row's fields are read again from its line: rows keep none.
  std::vector<std::vector<PlacementField>> fields;
  fields.reserve(f.rows.size());
  size_t columns = 0;
  for (const PlacementRow& row : f.rows) {
    fields.push_back(row_fields(f, f.lines[row.line].text).value_or(std::vector<PlacementField>{}));
    columns = std::max(columns, fields.back().size());
  }
  std::vector<bool> right(columns, false);
  const PlacementColumns& c = f.columns;
  for (size_t i = 0; i < columns; ++i) {
    int column = static_cast<int>(i);
    bool number = column == c.rotation || std::find(c.x.begin(), c.x.end(), column) != c.x.end() ||
                  std::find(c.y.begin(), c.y.end(), column) != c.y.end();
    std::optional<size_t> start;
    std::optional<size_t> end;
    bool same_start = true;
    bool same_end = true;
    for (const std::vector<PlacementField>& row : fields) {
      if (i >= row.size()) continue;
      const PlacementField& field = row[i];
      size_t s = field.start - (field.quoted ? 1 : 0);
      size_t e = field.start + field.length + (field.quoted ? 1 : 0);
      if (start && *start != s) same_start = false;
      if (end && *end != e) same_end = false;
      start = s;
      end = e;
    }
    if (same_start != same_end) {
      right[i] = same_end;
    } else if (i < header_starts.size() && header_starts[i] && same_start && header_starts[i] == start) {
      right[i] = false;
    } else {
      right[i] = number;
    }
  }
  return right;
}

// Where each name of a blank-separated header starts in its line (nothing where it cannot be found).
std::vector<std::optional<size_t>> header_starts(std::string_view text, const std::vector<std::string>& names) {
  std::vector<std::optional<size_t>> starts;
  size_t at = 0;
  for (const std::string& name : names) {
    size_t p = text.find(name, at);
    if (p == std::string_view::npos) {
      starts.emplace_back();
      continue;
    }
    starts.emplace_back(p);
    at = p + name.size();
  }
  return starts;
}

bool has_extension(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() && lower_text(name.substr(name.size() - extension.size())) == extension;
}

PlacementRead read_table(PlacementFile f, const Header& h) {
  f.format = format_of(f.lines, h);
  f.separator = h.separator;
  f.columns = h.columns;
  f.column_names = h.names;
  f.header_line = h.line;
  for (size_t i = 0; i < h.line; ++i) {
    std::string t = lower_text(f.lines[i].text);
    if (t.find("side") == std::string::npos || !t.starts_with("#")) continue;
    if (t.find("top") != std::string::npos && t.find("bottom") == std::string::npos) f.file_side = PlacementSide::Top;
    if (t.find("bottom") != std::string::npos && t.find("top") == std::string::npos) {
      f.file_side = PlacementSide::Bottom;
    }
  }
  if (f.separator == ' ' && !h.names.empty()) f.row_columns = h.names.size();
  size_t first_row_line = f.lines.size();
  std::optional<PlacementUnit> suffix_unit;
  bool any_suffix = false;
  PlacementRowValues values;
  f.rows.reserve(f.lines.size() - h.line - 1);
  for (size_t i = h.line + 1; i < f.lines.size(); ++i) {
    std::string_view text = f.lines[i].text;
    if (trimmed(text).empty() || is_comment(text) || holds_only_empty_fields(f, text)) continue;
    if (std::optional<std::string> reason = add_row(f, i, values)) return failed(f.format, i + 1, *reason);
    first_row_line = std::min(first_row_line, i);
    for (const auto* numbers : {&values.x, &values.y}) {
      for (const PlacementNumber& n : *numbers) {
        if (n.suffix.empty()) continue;
        if (!any_suffix) suffix_unit = placement_unit_of(trimmed(n.suffix));
        any_suffix = true;
      }
    }
  }
  if (std::optional<std::string> reason = settle_unit(f, h, first_row_line, suffix_unit, any_suffix)) {
    return failed(f.format, 0, *reason);
  }
  f.bottom_x_mirrored = looks_mirrored(f);
  if (f.aligned) f.right_aligned = column_alignment(f, header_starts(f.lines[h.line].text, h.names));
  PlacementRead r;
  r.format = f.format;
  r.file = std::move(f);
  return r;
}

// An Eagle row: name x y rotation [value [package]], numbers without unit.
bool eagle_row(std::string_view text, const std::vector<PlacementField>& fields) {
  if (fields.size() < 4 || fields[0].quoted) return false;
  if (parse_placement_number(field_text(text, fields[0]))) return false;
  for (size_t i = 1; i < 4; ++i) {
    std::optional<PlacementNumber> n = parse_placement_number(field_text(text, fields[i]));
    if (!n || !n->suffix.empty()) return false;
  }
  return true;
}

// Whether the first non-blank line is an Eagle row.
bool starts_like_eagle(const std::vector<PlacementLine>& lines) {
  for (const PlacementLine& line : lines) {
    if (trimmed(line.text).empty()) continue;
    std::optional<std::vector<PlacementField>> fields = split_placement_fields(line.text, ' ');
    return fields && eagle_row(line.text, *fields);
  }
  return false;
}

// The length of the bytes holding the lines a header is looked for in.
size_t head_length(std::string_view bytes) {
  size_t at = 0;
  for (size_t line = 0; line < kHeaderSearchLines && at < bytes.size(); ++line) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return bytes.size();
    at = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
  }
  return at;
}

PlacementRead read_eagle(PlacementFile f, std::string_view name) {
  bool named = has_extension(name, ".mnt") || has_extension(name, ".mnb");
  f.format = PlacementFormat::Eagle;
  f.separator = ' ';
  f.unit = PlacementUnit::Mm;
  f.file_side = has_extension(name, ".mnb") ? PlacementSide::Bottom : PlacementSide::Top;
  f.columns.designator = 0;
  f.columns.x = {1};
  f.columns.y = {2};
  f.columns.rotation = 3;
  f.columns.value = 4;
  f.columns.package = 5;
  f.row_columns = 6;
  PlacementRowValues values;
  f.rows.reserve(f.lines.size());
  for (size_t i = 0; i < f.lines.size(); ++i) {
    std::string_view text = f.lines[i].text;
    if (trimmed(text).empty()) continue;
    std::optional<std::vector<PlacementField>> fields = split_placement_fields(text, ' ');
    if (!fields || !eagle_row(text, *fields)) {
      if (!named) return {};
      return failed(f.format, i + 1, "not a row of name, x, y, rotation, value and package");
    }
    if (std::optional<std::string> reason = add_row(f, i, values)) return failed(f.format, i + 1, *reason);
  }
  if (f.rows.empty() && !named) return {};
  f.bottom_x_mirrored = looks_mirrored(f);
  if (f.aligned) f.right_aligned = column_alignment(f, {});
  PlacementRead r;
  r.format = f.format;
  r.file = std::move(f);
  return r;
}

}  // namespace

std::string_view placement_format_name(PlacementFormat format) {
  switch (format) {
    case PlacementFormat::KicadCsv: return "KiCad CSV";
    case PlacementFormat::KicadPos: return "KiCad position table";
    case PlacementFormat::AltiumCsv: return "Altium CSV";
    case PlacementFormat::AltiumText: return "Altium text";
    case PlacementFormat::AssemblyCsv: return "assembly CSV";
    case PlacementFormat::Eagle: return "Eagle";
    case PlacementFormat::Geda: return "gEDA xy";
  }
  return "placement";
}

namespace {

// Whether the first lines of `bytes` (after any byte order mark) make them worth reading as a placement
// file: a large file of another kind is not split whole.
bool may_be_placement(std::string_view bytes, std::string_view name) {
  // Placement files are text: a zero byte means another kind of file.
  if (bytes.find('\0') != std::string_view::npos) return false;
  std::vector<PlacementLine> head = split_placement_lines(bytes.substr(0, head_length(bytes)));
  bool named = has_extension(name, ".mnt") || has_extension(name, ".mnb");
  return find_header(head) || named || starts_like_eagle(head);
}

std::string_view without_mark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

}  // namespace

namespace {

// Reads `bytes`, which `owner` keeps, as a placement file that keeps them.
PlacementRead read_kept(std::shared_ptr<const void> owner, std::string_view bytes, std::string_view name) {
  if (owner == nullptr) return {};
  std::string_view text = without_mark(bytes);
  if (!may_be_placement(text, name)) return {};
  PlacementFile f;
  f.prefix = bytes.substr(0, bytes.size() - text.size());
  f.lines = split_placement_lines(text);
  if (f.lines.size() > UINT32_MAX) return {};
  f.owner = std::move(owner);
  f.bytes = bytes;
  if (std::optional<Header> h = find_header(f.lines)) return read_table(std::move(f), *h);
  return read_eagle(std::move(f), name);
}

}  // namespace

PlacementRead read_placement(std::shared_ptr<const std::string> bytes, std::string_view name) {
  const std::string_view text = bytes == nullptr ? std::string_view() : std::string_view(*bytes);
  return read_kept(std::move(bytes), text, name);
}

PlacementRead read_placement(std::shared_ptr<const FileBytes> bytes, std::string_view name) {
  const std::string_view text = bytes == nullptr ? std::string_view() : std::string_view(*bytes);
  return read_kept(std::move(bytes), text, name);
}

PlacementRead read_placement(std::string_view bytes, std::string_view name) {
  if (!may_be_placement(without_mark(bytes), name)) return {};
  return read_placement(std::make_shared<const std::string>(bytes), name);
}

PlacementRowValues placement_row_values(const PlacementFile& file, const PlacementRow& row) {
  if (row.line >= file.lines.size()) return {};
  return placement_row_values(file, file.lines[row.line].text);
}

PlacementRowValues placement_row_values(const PlacementFile& file, std::string_view text) {
  PlacementRowValues values;
  values.fields = row_fields(file, text).value_or(std::vector<PlacementField>{});
  PlacementSide side;
  // The row was read once when the file was: it reads the same again.
  (void)read_values(file, text, values, side);
  return values;
}

std::optional<PlacementFormat> recognise_placement(std::string_view bytes, std::string_view name) {
  return read_placement(bytes, name).format;
}

}  // namespace kestrow
