/*
 * Reads the text of placement files: bytes are split into lines ending in CR, LF or CR LF, and
 * each line into fields by a separator or by runs of blanks, with quotes honoured. Header words
 * are normalised and matched exactly to column roles, with an optional trailing unit in brackets.
 * Blank-separated headers have two-word names such as "Mid X" joined. Side words are read in many
 * spellings, and a side can be written back in the spelling and case of a word already in the
 * file.
 */
#include "placement/placement_fields.h"

namespace kestrow {

namespace {

constexpr bool is_space(char c) { return c == ' ' || c == '\t'; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The end of a quoted field starting at `i` (on the opening quote): the index of its closing quote.
std::optional<size_t> closing_quote(std::string_view line, size_t i) {
  // A doubled quote inside the field is an escaped quote and is stepped over: for "a""b" starting
  // at 0 the result is 5. A quote that never closes gives nothing.
  for (size_t j = i + 1; j < line.size(); ++j) {
    if (line[j] != '"') continue;
    if (j + 1 < line.size() && line[j + 1] == '"') {
      ++j;
      continue;
    }
    return j;
  }
  return std::nullopt;
}

// Drops blanks, hyphens, underscores, dots and quotes and lowers ASCII letters, so "Mid X" becomes
// "midx" and "F.Cu" becomes "fcu"; a slash stays.
std::string normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == '.' || c == '"') continue;
    out += lower(c);
  }
  return out;
}

}  // namespace

// The line is returned without its ending, together with that ending's length, and `at` moves past
// the ending. For "a\r\nb" this gives {a, 2} with at = 3, then {b, 0}. An ending at the very end
// of the bytes adds no empty line, because callers stop once `at` reaches the size.
PlacementLine next_placement_line(std::string_view bytes, size_t& at) {
  const size_t start = at;
  size_t end = bytes.find_first_of("\r\n", start);
  if (end == std::string_view::npos) {
    at = bytes.size();
    return {bytes.substr(start), 0};
  }
  // CR then LF counts as one two-byte ending; a lone CR or a lone LF counts as one byte.
  uint8_t ending = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
  at = end + ending;
  return {bytes.substr(start, end - start), ending};
}

std::vector<PlacementLine> split_placement_lines(std::string_view bytes) {
  // Counted first, so that the list is made once at its size: a file of a million parts would otherwise
  // hold its list twice while it grows.
  size_t count = 0;
  // The counting pass walks the bytes with the same reader as the filling pass, so both passes
  // find the same lines.
  for (size_t at = 0; at < bytes.size(); ++count) next_placement_line(bytes, at);
  std::vector<PlacementLine> lines;
  lines.reserve(count);
  for (size_t at = 0; at < bytes.size();) lines.push_back(next_placement_line(bytes, at));
  return lines;
}

std::optional<std::vector<PlacementField>> split_placement_fields(std::string_view line, char separator) {
  std::vector<PlacementField> fields;
  size_t i = 0;
  // With a blank separator, runs of spaces and tabs separate fields and no empty field is made. A
  // quoted field covers the text between its quotes, and doubled quotes are left doubled in that
  // text.
  if (separator == ' ') {
    while (true) {
      while (i < line.size() && is_space(line[i])) ++i;
      if (i >= line.size()) return fields;
      if (line[i] == '"') {
        std::optional<size_t> close = closing_quote(line, i);
        if (!close) return std::nullopt;
        fields.push_back({i + 1, *close - i - 1, true});
        i = *close + 1;
        continue;
      }
      size_t start = i;
      while (i < line.size() && !is_space(line[i])) ++i;
      fields.push_back({start, i - start, false});
    }
  }
  while (true) {
    while (i < line.size() && is_space(line[i]) && line[i] != separator) ++i;
    // An empty field starts where it stands, so "a,,b" gives a field of length 0 at index 2.
    PlacementField field{i, 0, false};
    if (i < line.size() && line[i] == '"') {
      std::optional<size_t> close = closing_quote(line, i);
      if (!close) return std::nullopt;
      field = {i + 1, *close - i - 1, true};
      i = *close + 1;
      while (i < line.size() && line[i] != separator) ++i;
    } else {
      while (i < line.size() && line[i] != separator) ++i;
      size_t end = i;
      while (end > field.start && is_space(line[end - 1])) --end;
      field.length = end - field.start;
    }
    fields.push_back(field);
    // A line that ends in a separator yields a last empty field: "a," gives two fields.
    if (i >= line.size()) return fields;
    ++i;  // the separator
  }
}

std::string_view field_text(std::string_view line, const PlacementField& field) {
  return line.substr(field.start, field.length);
}

// "Center-X (mm)" normalises to "centerx(mm)"; the bracketed "mm" goes to placement_unit_of and is
// cut off, which leaves "centerx", an X column. A name that matches nothing keeps the default
// role.
ColumnName column_name(std::string_view name) {
  std::string n = normalised(name);
  ColumnName out;
  // A unit in brackets at the end: "centerx(mm)", "x[mil]".
  if (!n.empty() && (n.back() == ')' || n.back() == ']')) {
    // substr(open + 1, size - open - 2) takes only what lies between the brackets.
    size_t open = n.find_last_of(n.back() == ')' ? '(' : '[');
    if (open != std::string::npos) {
      out.unit = placement_unit_of(std::string_view(n).substr(open + 1, n.size() - open - 2));
      n.erase(open);
    }
  }
  static const struct {
    const char* name;
    ColumnRole role;
  } kNames[] = {
      {"ref", ColumnRole::Designator},
      {"refdes", ColumnRole::Designator},
      {"designator", ColumnRole::Designator},
      {"reference", ColumnRole::Designator},
      {"posx", ColumnRole::X},
      {"midx", ColumnRole::X},
      {"centerx", ColumnRole::X},
      {"centrex", ColumnRole::X},
      {"refx", ColumnRole::X},
      {"padx", ColumnRole::X},
      {"x", ColumnRole::X},
      {"locationx", ColumnRole::X},
      {"positionx", ColumnRole::X},
      {"xpos", ColumnRole::X},
      {"posy", ColumnRole::Y},
      {"midy", ColumnRole::Y},
      {"centery", ColumnRole::Y},
      {"centrey", ColumnRole::Y},
      {"refy", ColumnRole::Y},
      {"pady", ColumnRole::Y},
      {"y", ColumnRole::Y},
      {"locationy", ColumnRole::Y},
      {"positiony", ColumnRole::Y},
      {"ypos", ColumnRole::Y},
      {"side", ColumnRole::Side},
      {"layer", ColumnRole::Side},
      {"tb", ColumnRole::Side},
      {"top/bottom", ColumnRole::Side},
      {"rot", ColumnRole::Rotation},
      {"rotation", ColumnRole::Rotation},
      {"angle", ColumnRole::Rotation},
      {"val", ColumnRole::Value},
      {"value", ColumnRole::Value},
      {"comment", ColumnRole::Value},
      {"package", ColumnRole::Package},
      {"footprint", ColumnRole::Package},
      {"description", ColumnRole::Description},
  };
  // Matching is exact on the normalised name, so "PosX" matches but "PositionXY" does not.
  for (const auto& k : kNames) {
    if (n == k.name) {
      out.role = k.role;
      return out;
    }
  }
  return out;
}

std::vector<std::string> blank_header_names(std::string_view line) {
  std::vector<std::string> words;
  // A header with an unclosed quote yields no names.
  std::optional<std::vector<PlacementField>> fields = split_placement_fields(line, ' ');
  if (!fields) return words;
  for (const PlacementField& f : *fields) words.emplace_back(field_text(line, f));
  // "Ref X" is a coordinate pair only beside another designator column; alone, "Ref" names the designator.
  bool other_designator = false;
  for (const std::string& w : words) {
    // Only a designator column other than a bare "Ref", such as "Designator" or "RefDes", turns a
    // following "Ref X" into a coordinate pair.
    if (column_name(w).role == ColumnRole::Designator && normalised(w) != "ref") other_designator = true;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i + 1 < words.size()) {
      std::string first = normalised(words[i]);
      ColumnName second = column_name(words[i + 1]);
      bool axis = second.role == ColumnRole::X || second.role == ColumnRole::Y;
      // The second word must itself start with its axis letter, so "X" or "X(mm)" are joined and
      // "PosX" is not. For "Ref Designator Ref X Ref Y" the names are Ref, Designator, Ref X, Ref
      // Y; for "Ref X Y" they are Ref, X, Y.
      bool bare_axis = axis && normalised(words[i + 1]).starts_with(second.role == ColumnRole::X ? "x" : "y");
      if (bare_axis && (first == "mid" || (first == "ref" && other_designator) || first == "pad" || first == "center" ||
                        first == "centre" || first == "pos" || first == "location" || first == "position")) {
        names.push_back(words[i] + " " + words[i + 1]);
        // The second word is now part of the joined name and is skipped.
        ++i;
        continue;
      }
    }
    names.push_back(words[i]);
  }
  return names;
}

// Matching is done on the normalised text, so "Top Layer", "F.Cu" and "TOP" all read as Top.
std::optional<PlacementSide> side_of(std::string_view text) {
  std::string s = normalised(text);
  if (s == "top" || s == "t" || s == "toplayer" || s == "front" || s == "f" || s == "topside" || s == "fcu") {
    return PlacementSide::Top;
  }
  if (s == "bottom" || s == "b" || s == "bottomlayer" || s == "back" || s == "bot" || s == "bottomside" || s == "bcu") {
    return PlacementSide::Bottom;
  }
  return std::nullopt;
}

namespace {

// `word` written in the case of `like`: all capitals, a capital first, or as it is.
std::string in_case_of(std::string_view like, std::string_view word) {
  std::string out(word);
  // "All capitals" means the word has no lowercase letter, which is applied only when it is longer
  // than one character; a lone "B" gives just a capital first letter, which for one-letter words
  // comes to the same.
  bool upper = !like.empty();
  for (char c : like) {
    if (c >= 'a' && c <= 'z') upper = false;
  }
  bool capital = !like.empty() && like.front() >= 'A' && like.front() <= 'Z';
  for (size_t i = 0; i < out.size(); ++i) {
    if ((upper && like.size() > 1) || (capital && i == 0)) out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

}  // namespace

// A word that names no side gives a plain lowercase word, and a word already naming `side` is
// returned unchanged. Otherwise the side prefix is swapped while the case and the rest are kept:
// "BottomLayer" for Top becomes "TopLayer", and "B.Cu" becomes "F.Cu".
std::string side_word(std::string_view like, PlacementSide side) {
  const bool top = side == PlacementSide::Top;
  std::optional<PlacementSide> is = side_of(like);
  if (!is) return top ? "top" : "bottom";
  if (*is == side) return std::string(like);
  // The words the readers know, longest first: the part of `like` after one of them stays ("Layer", ".Cu",
  // "side").
  static const struct {
    const char* top;
    const char* bottom;
  } kWords[] = {{"top", "bottom"}, {"top", "bot"}, {"front", "back"}, {"f", "b"}, {"t", "b"}};
  std::string lowered;
  for (char c : like) lowered += lower(c);
  for (const auto& w : kWords) {
    std::string_view from = top ? w.bottom : w.top;
    std::string_view to = top ? w.top : w.bottom;
    if (!std::string_view(lowered).starts_with(from)) continue;
    std::string_view rest = like.substr(from.size());
    // "B.Cu" is the back of "F.Cu"; a lone "B" the bottom of "T".
    if (from == "b" && top) to = rest.empty() ? "t" : "f";
    // A "t" prefix is swapped only when it is the whole word: a lone "T" becomes "B".
    if (from == "t" && rest.empty() == false) continue;
    std::string out = in_case_of(like.substr(0, from.size()), to) + std::string(rest);
    // A swap that does not read back as the wanted side falls through to the next pair, and in the
    // end to the plain word.
    if (side_of(out) == side) return out;
  }
  return top ? "top" : "bottom";
}

}  // namespace kestrow
