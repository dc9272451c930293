#include "gerber/gerber_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "gerber/drawing_state.h"
#include "gerber/gerber_format.h"
#include "layers/layer_content.h"
#include "layers/layer_kind.h"
#include "layers/layer_name.h"
#include "layers/number_format.h"
#include "layers/report.h"
#include "layers/statement_reader.h"
#include "layers/text.h"
#include "layers/units.h"

namespace kestrow {

namespace {
// Longest part of a statement quoted in a message; a runaway statement may be megabytes long.
constexpr int kQuoted = 80;

// Most "G04 Layer:" header comments kept of one file (an Allegro film lists a few dozen at most).
constexpr size_t kHeaderLayers = 256;

size_t header_size(const LayerFile& layer) { return std::min(layer.header_count, layer.lines.size()); }

// Number of statements a file can hold at most: each ends at a '*' (one more for an unterminated tail) and
// takes at least three bytes. Reserving it up front keeps the list at its final size while it fills.
size_t statement_bound(std::string_view bytes) {
  size_t stars = count_byte(bytes, '*');
  return std::min(stars, bytes.size() / 3) + 1;
}

// The D-code of an aperture definition "%ADD<n>..." with the position after the number.
int32_t aperture_number(std::string_view statement, size_t& pos) {
  pos = 4;
  int32_t code = 0;
  read_int32(statement, pos, code);
  return code;
}

// A decimal number as the C library's atof reads it: leading white space skipped (a definition may be split
// over lines), 0 when there is none.
double decimal_at(std::string_view text, size_t pos) {
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  if (pos >= text.size()) return 0.0;
  if (text[pos] == '+') ++pos;
  double value = 0.0;
  std::from_chars(text.data() + pos, text.data() + text.size(), value);
  return value;
}
// The number of parameters of an extended command: its "*"-ended parts. An aperture macro is one
// parameter however many primitives it holds; any other statement counts as one.
size_t parameter_count(std::string_view s) {
  if (s.size() < 4 || s.front() != '%' || !s.ends_with("*%") || s.starts_with("%AM")) return 1;
  return count_byte(s, '*');
}

}  // namespace

bool read_gerber_statements(LayerFile& layer, std::string_view bytes) {
  layer.source.assign(bytes);
  return read_gerber_source(layer);
}

bool read_gerber_source(LayerFile& layer) {
  layer.lines.reserve(statement_bound(layer.source));
  StatementReader reader{layer.source};
  bool in_header = true;
  std::optional<std::string> attribute;
  std::optional<std::string> layer_name;
  std::optional<NameFunction> image_name;
  std::optional<std::string> comment_function;
  std::vector<std::string> header_layers;
  std::string part;
  auto take = [&](std::string_view s) {
    if (!statement_numbers_fit(s)) {
      report(Error, "Number out of range in statement '%.*s', file '%s'.",
             static_cast<int>(std::min<size_t>(s.size(), kQuoted)), s.data(), layer.name.c_str());
      return false;
    }
    layer.lines.push_back(LayerLine{s});
    if (in_header) {
      if (is_body_statement(s)) {
        in_header = false;
      } else {
        ++layer.header_count;
      }
    }
    if (s.starts_with("%TF.FileFunction")) {
      attribute = file_function_from_attribute(s);
    } else if (s.starts_with("%LN")) {
      // The first name that means a layer decides; a later one may still when an earlier one does not.
      if (!layer_name) layer_name = file_function_from_layer_name(s);
    } else if (s.starts_with("%IN")) {
      if (!image_name) image_name = function_from_image_name(s);
    } else if (s.starts_with("G04")) {
      if (auto function = file_function_from_comment(s)) {
        comment_function = std::move(function);
      } else if (in_header && header_layers.size() < kHeaderLayers) {
        if (auto named = header_layer_comment(s)) header_layers.emplace_back(*named);
      }
    }
    return true;
  };
  while (auto statement = read_statement(reader)) {
    std::string_view s = *statement;
    size_t parameters = parameter_count(s);
    if (parameters <= 1) {
      if (!take(s)) return false;
      continue;
    }
    // "%FSLAX25Y25*MOIN*%": each parameter of the block becomes a statement of its own.
    std::string_view rest = s.substr(1, s.size() - 2);
    while (!rest.empty()) {
      size_t star = rest.find('*');
      std::string_view one = rest.substr(0, star);
      rest.remove_prefix(star == std::string_view::npos ? rest.size() : star + 1);
      while (!one.empty() && static_cast<unsigned char>(one.front()) <= ' ') one.remove_prefix(1);
      if (one.empty()) continue;
      part = "%";
      part += one;
      part += "*%";
      if (!take(layer.keep(part))) return false;
    }
  }
  // The file's attribute, the caller's (the job file's) function, the layer and image names, then the
  // attributes tools write as comments when they write no attributes, then the header comments that name
  // the layer.
  if (attribute) {
    layer.file_function = std::move(attribute);
    layer.function_source = FunctionSource::Attribute;
  } else if (layer.file_function) {
    layer.function_source = FunctionSource::JobFile;
  } else if (layer_name) {
    layer.file_function = std::move(layer_name);
    layer.function_source = FunctionSource::LayerName;
  } else if (image_name) {
    layer.file_function = std::move(image_name->function);
    layer.function_source = FunctionSource::ImageName;
    layer.named_by = std::move(image_name->convention);
  } else if (comment_function) {
    layer.file_function = std::move(comment_function);
    layer.function_source = FunctionSource::AttributeComment;
  } else if (auto named = function_from_header_layers(header_layers)) {
    layer.file_function = std::move(named->function);
    layer.function_source = FunctionSource::HeaderComment;
    layer.named_by = std::move(named->convention);
  }
  return true;
}

namespace {

// Whether a statement can start here: a parameter block, or a code letter with its number ("G04", "X-10",
// "N1"). A text that starts with a word ("GNU GENERAL PUBLIC LICENSE", "Drill report") cannot.
bool starts_statement(std::string_view s) {
  if (s.empty()) return false;
  if (s[0] == '%') return true;
  if (std::string_view("GDMXYN").find(s[0]) == std::string_view::npos || s.size() < 2) return false;
  return is_digit(s[1]) || ((s[0] == 'X' || s[0] == 'Y') && (s[1] == '+' || s[1] == '-'));
}

}  // namespace

bool is_gerber_content(const LayerFile& layer) {
  if (layer.lines.empty()) return false;
  if (!starts_statement(layer.lines.front().text)) return false;
  for (const LayerLine& line : layer.lines) {
    if (line.text.ends_with('*') || line.text.ends_with("*%")) return true;
  }
  return false;
}

bool begins_as_gerber(std::string_view head) {
  // A byte order mark: such a file is read, and refused, as a Gerber file rather than passed over.
  if (head.starts_with("\xEF\xBB\xBF")) return true;
  size_t at = 0;
  while (at < head.size() && (is_blank(head[at]) || head[at] == '*')) ++at;
  return starts_statement(head.substr(std::min(at, head.size())));
}

bool load_gerber_file(LayerStore& store, const std::string& path, const std::optional<std::string>& file_function) {
  return load_gerber_file(store, path, read_input(path), file_function);
}

bool load_gerber_file(LayerStore& store, const std::string& path, InputBytes input,
                      const std::optional<std::string>& file_function) {
  if (!input.read_whole()) {
    report(Error, "Failed to open file '%s': %s.", path.c_str(), std::strerror(input.error));
    return false;
  }
  LayerFile* layer = store.create(path, FileType::Gerber);
  if (layer == nullptr) {
    report(Error, "Failed read file '%s' (memory allocation error).", path.c_str());
    return false;
  }
  layer->file_function = file_function;
  // The statements are views into the layer's own bytes, so they are cut only after the bytes have moved in.
  layer->source = std::move(input.bytes);
  if (!read_gerber_source(*layer)) return false;
  if (!is_gerber_content(*layer)) {
    report(Error,
           "File '%s' is neither a Gerber file nor a drill file; leave it out, or set its layer with -layer %s=<kind>.",
           path.c_str(), std::string(base_name_of(path)).c_str());
    return false;
  }
  int rewritten = normalise_gerber_format(*layer);
  if (rewritten < 0) return false;
  if (rewritten > 0)
    report(Info, "Converted Gerber coordinates to absolute leading-zero form, file '%s'.", path.c_str());
  if (!layer->file_function) {
    if (auto named = gerber_function_from_name(path)) {
      layer->file_function = std::move(named->function);
      layer->function_source = FunctionSource::Name;
      layer->named_by = std::move(named->convention);
    }
  }
  return true;
}

Unit gerber_unit(const LayerFile& layer) {
  for (size_t i = 0; i < header_size(layer); ++i) {
    std::string_view s = layer.lines[i].text;
    // G70 and G71 are the units of older files.
    if (s == "%MOIN*%" || s == "G70*") return Unit::Inch;
    if (s == "%MOMM*%" || s == "G71*") return Unit::MM;
  }
  return Unit::None;
}

namespace {
int format_decimals(const LayerFile& layer, bool with_messages) {
  for (size_t i = 0; i < header_size(layer); ++i) {
    std::string_view s = layer.lines[i].text;
    if (!s.starts_with("%FS")) continue;
    if (s.size() < 5 || s[3] != 'L' || s[4] != 'A') {
      if (with_messages) {
        report(Error, "Only 'leading zero' and 'absolute coordinates' are supported, file '%s'.", layer.name.c_str());
      }
      return 0;
    }
    if (s.size() >= 8 && s[5] == 'X' && is_digit(s[6]) && is_digit(s[7])) return s[7] - '0';
    if (with_messages) report(Error, "Format error in '%%FS' command, file '%s'.", layer.name.c_str());
    return 0;
  }
  return 0;
}
}  // namespace

int gerber_decimals(const LayerFile& layer) { return format_decimals(layer, true); }

int gerber_decimals_quiet(const LayerFile& layer) { return format_decimals(layer, false); }

Interpolation initial_interpolation(const LayerFile& layer) {
  Interpolation mode = Interpolation::Linear;
  for (size_t i = 0; i < header_size(layer); ++i) {
    std::string_view s = layer.lines[i].text;
    if (s.size() < 2 || s[0] != 'G' || !is_digit(s[1])) continue;
    size_t pos = 1;
    int32_t code = 0;
    read_int32(s, pos, code);
    if (const std::optional<Interpolation> set = interpolation_of_g_code(code)) mode = *set;
  }
  return mode;
}

int find_circle_aperture(const LayerFile& layer, double diameter_mm, double tolerance_mm) {
  const Unit unit = gerber_unit(layer);
  const double diameter = mm_to_file_value(diameter_mm, unit);
  const double tolerance = mm_to_file_value(tolerance_mm, unit);
  for (size_t i = 0; i < header_size(layer); ++i) {
    std::string_view s = layer.lines[i].text;
    if (!s.starts_with("%ADD")) continue;
    size_t pos = 0;
    int32_t code = aperture_number(s, pos);
    if (pos >= s.size() || s[pos] != 'C') continue;
    double d = decimal_at(s, pos + 2);
    if (d - tolerance <= diameter && diameter <= d + tolerance) return code;
  }
  return 0;
}

int add_circle_aperture(LayerFile& layer, double diameter_mm, const char* aperture_function) {
  int64_t largest = 0;
  size_t insert_at = std::string_view::npos;
  for (size_t i = 0; i < header_size(layer); ++i) {
    std::string_view s = layer.lines[i].text;
    if (!s.starts_with("%ADD")) continue;
    size_t pos = 0;
    largest = std::max<int64_t>(largest, aperture_number(s, pos));
    insert_at = i + 1;
  }
  // Codes below 10 are operations (D01 draw, D02 move, D03 flash), never apertures.
  const int64_t code = std::max<int64_t>(largest + 1, 10);
  if (code > std::numeric_limits<int32_t>::max()) {
    report(Error, "No aperture number left for a new aperture, file '%s'.", layer.name.c_str());
    return 0;
  }
  if (insert_at == std::string_view::npos) insert_at = header_size(layer) > 0 ? header_size(layer) - 1 : 0;

  // Every inserted statement belongs to the header, also when it lands right after the header's end.
  auto insert = [&layer, &insert_at](std::string_view text) {
    size_t header = layer.header_count;
    insert_line(layer, insert_at++, text);
    layer.header_count = header + 1;
  };
  if (aperture_function != nullptr) insert(std::string("%TA.AperFunction,") + aperture_function + "*%");
  const double diameter = mm_to_file_value(diameter_mm, gerber_unit(layer));
  insert("%ADD" + std::to_string(code) + "C," + fixed_text(diameter, 4) + "*%");
  if (aperture_function != nullptr) insert("%TD*%");
  return static_cast<int>(code);
}

}  // namespace kestrow
