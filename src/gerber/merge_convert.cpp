#include "gerber/merge_convert.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "gerber/gerber_file.h"
#include "layers/exact_decimal.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

constexpr int kMostDecimals = 6;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// A macro parameter expression times 25.4: a plain number exactly, anything else left to the reader.
std::string inch_expression(std::string_view expression) {
  if (std::optional<std::string> exact = inch_as_mm(expression)) return *exact;
  return "25.4x(" + std::string(trimmed(expression)) + ")";
}

// The lengths among a macro primitive's parameters (after its code), by primitive; false for a code this
// conversion does not know. The outline's lengths follow from its vertex count.
bool length_parameters(int code, const std::vector<std::string_view>& values, std::vector<bool>& lengths) {
  lengths.assign(values.size(), false);
  auto mark = [&](size_t from, size_t to) {
    for (size_t i = from; i <= to && i < values.size(); ++i) lengths[i] = true;
  };
  switch (code) {
    case 1: mark(1, 3); return true;
    case 2:
    case 20: mark(1, 5); return true;
    case 21:
    case 22: mark(1, 4); return true;
    case 5: mark(2, 4); return true;
    case 7: mark(0, 4); return true;
    case 6:
      mark(0, 4);
      mark(6, 7);
      return true;
    case 4: {
      int vertices = 0;
      const std::string_view n = values.size() > 1 ? trimmed(values[1]) : std::string_view();
      auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), vertices);
      if (error != std::errc() || end != n.data() + n.size() || vertices < 1) return false;
      mark(2, 2 + 2 * static_cast<size_t>(vertices) + 1);
      return true;
    }
    default: return false;
  }
}

struct Walk {
  const MergeGrid* target = nullptr;
  Grid from;
  bool inch_to_mm = false;
  int64_t factor = 1;            // an integer coordinate of the input times this is one of the target
  std::map<int, int> apertures;  // the layer's numbers and the ones written
  bool renumbered = false;       // some aperture got another number
  std::map<std::string, std::string> macros;
  MergeNames* names = nullptr;
  std::vector<std::string_view> parts;
};

bool convert_macro(std::string_view s, Walk& walk, std::string& out) {
  std::string_view inner = s.substr(3, s.size() - 4);  // between "%AM" and "%"
  const size_t star = inner.find('*');
  if (star == std::string_view::npos) return false;
  std::string name(trimmed(inner.substr(0, star)));
  std::string written = name;
  for (int n = 2; walk.names->macros.contains(written); ++n) written = name + "_" + std::to_string(n);
  walk.names->macros.insert(written);
  walk.macros[name] = written;
  out = "%AM" + written + "*";
  for (std::string_view primitive : split(inner.substr(star + 1), '*')) {
    primitive = trimmed(primitive);
    if (primitive.empty()) continue;
    if (!walk.inch_to_mm || primitive[0] == '$' || primitive[0] == '0') {
      out.append(primitive).append("*");  // variables and comments: lengths are converted where they are used
      continue;
    }
    std::vector<std::string_view> values = split(primitive, ',');
    int code = -1;
    const std::string_view code_text = trimmed(values[0]);
    auto [end, error] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (error != std::errc() || end != code_text.data() + code_text.size()) return false;
    values.erase(values.begin());
    std::vector<bool> lengths;
    if (!length_parameters(code, values, lengths)) return false;
    out += std::to_string(code);
    for (size_t i = 0; i < values.size(); ++i) {
      out += ',';
      out += lengths[i] ? inch_expression(values[i]) : std::string(trimmed(values[i]));
    }
    out += '*';
  }
  out += '%';
  return true;
}

bool convert_aperture(std::string_view s, Walk& walk, std::string& out) {
  // "%ADD<number><template>[,<parameters>]*%"
  size_t k = 4;
  while (k < s.size() && is_digit(s[k])) ++k;
  int number = 0;
  std::from_chars(s.data() + 4, s.data() + k, number);
  const size_t star = s.find('*', k);
  if (k == 4 || star == std::string_view::npos) return false;
  const size_t comma = std::min(s.find(',', k), star);
  const std::string name(s.substr(k, comma - k));
  int written = number;
  while (walk.names->apertures.contains(written)) ++written;
  walk.names->apertures.insert(written);
  walk.apertures[number] = written;
  if (written != number) walk.renumbered = true;
  out = "%ADD" + std::to_string(written);
  const bool standard = name == "C" || name == "R" || name == "O" || name == "P";
  if (!standard) {
    auto macro = walk.macros.find(name);
    out += macro != walk.macros.end() ? macro->second : name;
    out.append(s.substr(comma));  // a macro's parameters are converted in its body
    return true;
  }
  out += name;
  if (comma == star) {
    out.append(s.substr(star));
    return true;
  }
  std::vector<std::string_view> values = split(s.substr(comma + 1, star - comma - 1), 'X');
  for (size_t i = 0; i < values.size(); ++i) {
    out += i == 0 ? ',' : 'X';
    // A polygon's vertex count and rotation are no lengths.
    const bool length = walk.inch_to_mm && !(name == "P" && (i == 1 || i == 2));
    if (!length) {
      out.append(values[i]);
      continue;
    }
    std::optional<std::string> mm = inch_as_mm(values[i]);
    if (!mm) return false;
    out += *mm;
  }
  out.append(s.substr(star));
  return true;
}

bool convert_step_repeat(std::string_view s, Walk& walk, std::string& out) {
  out = "%SR";
  size_t i = 3;
  while (i < s.size() && s[i] != '*') {
    const char letter = s[i++];
    const size_t start = i;
    while (i < s.size() && s[i] != '*' && !(s[i] >= 'A' && s[i] <= 'Z')) ++i;
    std::string_view value = s.substr(start, i - start);
    out += letter;
    if ((letter == 'I' || letter == 'J') && walk.inch_to_mm) {
      std::optional<std::string> mm = inch_as_mm(value);
      if (!mm) return false;
      out += *mm;
    } else {
      out.append(value);
    }
  }
  out.append(s.substr(i));
  return true;
}

// A plain statement: X, Y, I and J converted, aperture numbers renumbered.
bool convert_plain(std::string_view s, Walk& walk, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size() && s[i] != '*') {
    const char letter = s[i];
    if (letter < 'A' || letter > 'Z') return false;
    const size_t start = ++i;
    while (i < s.size() && (is_digit(s[i]) || s[i] == '+' || s[i] == '-')) ++i;
    const std::string_view value = s.substr(start, i - start);
    out += letter;
    int64_t v = 0;
    const char* first = value.data() + (value.starts_with('+') ? 1 : 0);
    auto [end, error] = std::from_chars(first, value.data() + value.size(), v);
    const bool number = !value.empty() && error == std::errc() && end == value.data() + value.size();
    if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
      if (!number) return false;
      v *= walk.factor;
      if (v > INT32_MAX || v < -static_cast<int64_t>(INT32_MAX)) return false;
      out += std::to_string(v);
    } else if (letter == 'D' && number && v >= 10) {
      auto renamed = walk.apertures.find(static_cast<int>(v));
      if (renamed == walk.apertures.end()) return false;
      out += std::to_string(renamed->second);
    } else {
      out.append(value);
    }
  }
  out.append(s.substr(i));
  return true;
}

bool convert_statement(std::string_view s, Walk& walk, std::string& out) {
  const MergeGrid& t = *walk.target;
  if (s.starts_with("G04") || s.starts_with("%TF") || s.starts_with("%TA") || s.starts_with("%TO") ||
      s.starts_with("%TD") || s.starts_with("%LP") || s.starts_with("%LN") || s.starts_with("%IN") ||
      s.starts_with("%LM") || s.starts_with("%LR") || s.starts_with("%LS") || s.starts_with("%IP")) {
    out.assign(s);
    return true;
  }
  if (s.starts_with("%FS")) {
    const std::string digits = std::to_string(t.integers) + std::to_string(t.grid.decimals);
    out = "%FSLAX" + digits + "Y" + digits + "*%";
    return true;
  }
  if (s.starts_with("%MO") || s == "G70*" || s == "G71*") {
    out = t.grid.unit == Unit::Inch ? "%MOIN*%" : "%MOMM*%";
    return true;
  }
  if (s.starts_with("%AM")) return convert_macro(s, walk, out);
  if (s.starts_with("%AD")) return convert_aperture(s, walk, out);
  if (s.starts_with("%SR")) return convert_step_repeat(s, walk, out);
  if (s.starts_with("%")) return false;  // an image offset, scale or other statement with lengths of its own
  return convert_plain(s, walk, out);
}

// Whether every aperture a plain statement selects ("D" and a number from 10) is defined in its file.
bool uses_own_apertures(std::string_view s, const Walk& walk) {
  if (s.starts_with("G04")) return true;
  for (size_t d = s.find('D'); d != std::string_view::npos; d = s.find('D', d + 1)) {
    int v = 0;
    auto [end, error] = std::from_chars(s.data() + d + 1, s.data() + s.size(), v);
    if (error == std::errc() && v >= 10 && !walk.apertures.contains(v)) return false;
  }
  return true;
}

// Whether a plain statement names an aperture ("D" and a number from 10): only such a statement changes
// when apertures are renumbered on the same grid.
bool names_aperture(std::string_view s) {
  for (size_t d = s.find('D'); d != std::string_view::npos; d = s.find('D', d + 1)) {
    int v = 0;
    auto [end, error] = std::from_chars(s.data() + d + 1, s.data() + s.size(), v);
    if (error == std::errc() && v >= 10) return true;
  }
  return false;
}

int64_t whole_power_of_ten(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::optional<MergeGrid> finest_grid(const std::vector<Grid>& grids, std::string& error) {
  MergeGrid merged;
  const bool any_mm = std::any_of(grids.begin(), grids.end(), [](const Grid& g) { return g.unit != Unit::Inch; });
  merged.grid.unit = any_mm ? Unit::MM : Unit::Inch;
  merged.integers = any_mm ? 4 : 3;
  merged.grid.decimals = 0;
  for (const Grid& g : grids) {
    const int needed = g.decimals + (any_mm && g.unit == Unit::Inch ? 1 : 0);
    merged.grid.decimals = std::max(merged.grid.decimals, needed);
  }
  if (merged.grid.decimals > kMostDecimals) {
    error = "An inch file of " + std::to_string(merged.grid.decimals - 1) +
            " decimals cannot be converted exactly to millimetres beside a metric file (at most 6 decimals).";
    return std::nullopt;
  }
  return merged;
}

bool convert_for_merge(LayerFile& layer, const MergeGrid& target, MergeNames& names) {
  Walk walk;
  walk.target = &target;
  walk.names = &names;
  // A file without a unit is read as inches, as everywhere else.
  walk.from = Grid{gerber_unit(layer) == Unit::MM ? Unit::MM : Unit::Inch, gerber_decimals_quiet(layer)};
  walk.inch_to_mm = walk.from.unit == Unit::Inch && target.grid.unit == Unit::MM;
  const int shift = target.grid.decimals - walk.from.decimals - (walk.inch_to_mm ? 1 : 0);
  if (shift < 0 || (walk.from.unit == Unit::MM && target.grid.unit == Unit::Inch)) {
    report(Error, "File '%s' cannot be converted exactly onto the panel's grid.", layer.name.c_str());
    return false;
  }
  walk.factor = whole_power_of_ten(shift) * (walk.inch_to_mm ? 254 : 1);
  std::string out;
  for (LayerLine& line : layer.lines) {
    // On the same grid with every aperture keeping its number a plain statement stays as it is; it must
    // still use only apertures of its own file, not the number of another design's.
    if (walk.factor == 1 && !walk.renumbered && !line.text.starts_with('%')) {
      if (uses_own_apertures(line.text, walk)) continue;
      report(Error, "Statement '%.40s' of file '%s' cannot be converted onto the panel's grid.",
             std::string(line.text).c_str(), layer.name.c_str());
      return false;
    }
    // With apertures renumbered, only the statements that name one change: the draws and flashes between
    // them stay as they are.
    if (walk.factor == 1 && !line.text.starts_with('%') && !names_aperture(line.text)) continue;
    if (!convert_statement(line.text, walk, out)) {
      report(Error, "Statement '%.40s' of file '%s' cannot be converted onto the panel's grid.",
             std::string(line.text).c_str(), layer.name.c_str());
      return false;
    }
    if (out != line.text) line.text = layer.keep(out);
  }
  return true;
}

}  // namespace kestrow
