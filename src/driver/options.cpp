#include "driver/options.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "layers/report.h"
#include "layers/text.h"
#include "placement/placement_writer.h"

namespace kestrow {

namespace {

// One option occurrence: the text after the dash as written (for messages) and its value.
struct OptionUse {
  std::string option_text;  // e.g. "grid" or "grid=3:2"
  std::string value;
  std::string value_argument;  // the argument the value came from (for the '-tab' message)
};

// The longest leading number of the text, 0 when there is none. "nan", "inf" and numbers beyond the range
// of a double count as none: they would reach the output files as the texts "nan" or "inf".
double string_to_double(const std::string& text) {
  double value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

// scanf-style reading of one "%lf" field, or two separated by ":", into `x` and `y`. A field whose
// conversion fails, or that is not a finite number, is left unchanged, and so is every field after it.
void scan_doubles(const char* text, double& x, double* y) {
  double a = 0.0;
  double b = 0.0;
  int read = y != nullptr ? std::sscanf(text, "%lf:%lf", &a, &b) : std::sscanf(text, "%lf", &a);
  if (read < 1 || !std::isfinite(a)) return;
  x = a;
  if (y != nullptr && read == 2 && std::isfinite(b)) *y = b;
}

int saturate_to_int(long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void read_grid(PanelSettings& s, const OptionUse& use) {
  check_numeric(use.value, use.option_text);
  long columns = s.columns;
  long rows = s.rows;
  std::sscanf(use.value.c_str(), "%ld:%ld", &columns, &rows);
  s.columns = saturate_to_int(columns);
  s.rows = saturate_to_int(rows);
}

// "-spacing" and "-rails": a size, x:y, or :y.
void read_pair(const OptionUse& use, double& x, double& y, bool zero_first) {
  const std::string& v = use.value;
  bool leading_colon = !v.empty() && v[0] == ':';
  check_numeric(leading_colon ? std::string_view(v).substr(1) : std::string_view(v), use.option_text);
  if (v.find(':') == std::string::npos) {
    scan_doubles(v.c_str(), x, nullptr);
    y = x;
    return;
  }
  if (zero_first) x = y = 0.0;
  if (leading_colon) {
    scan_doubles(v.c_str() + 1, y, nullptr);
  } else {
    scan_doubles(v.c_str(), x, &y);
  }
}

void read_size(const OptionUse& use, double& field) {
  check_numeric(use.value, use.option_text);
  field = string_to_double(use.value);
}

void read_tab(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  if (v.size() < 2 || (v[0] != 'x' && v[0] != 'y') || v[1] != ':') {
    report(Error, "Wrong syntax of '-tab' option in '%s'.", use.value_argument.c_str());
    return;
  }
  std::string offset = v.substr(2);
  check_numeric(offset, use.option_text);
  if (add_tab(s.tabs, v[0], string_to_double(offset)) < 0) report(Error, "Too many tab definitions.");
}

bool word_then_colon_or_end(std::string_view text, size_t pos, std::string_view word, bool any_case) {
  if (text.size() - pos < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char a = text[pos + i];
    char b = word[i];
    if (any_case) {
      a = static_cast<char>(std::tolower(static_cast<unsigned char>(a)));
      b = static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
    }
    if (a != b) return false;
  }
  size_t after = pos + word.size();
  return after == text.size() || text[after] == ':';
}

// Whether the eC hole distance is one the registration system takes: a whole multiple of 10 mm, 30 or more.
void check_ec_distance(FrameSpec& frame, const OptionUse& use) {
  double n = std::floor(frame.distance + 1e-6);
  bool conforming = n >= 30 && std::fmod(n, 10.0) == 0 && std::fabs(frame.distance - n) <= 1e-6;
  if (!conforming)
    report(Warning, "Non-conforming spacing for eC-tooling holes, option '-%s'.", use.option_text.c_str());
  if (n <= 5) frame.kind = FrameKind::None;
}

void read_fix(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  FrameSpec& frame = s.frame;
  if (word_then_colon_or_end(v, 0, "eC", true)) {
    frame.kind = FrameKind::EC;
    frame.edge = Edge::Bottom;
    size_t pos = 2;
    if (pos < v.size() && v[pos] == ':') {
      ++pos;
      frame.edge = parse_edge(v, pos, Edge::Bottom, use.option_text);
      if (frame.edge != Edge::None && pos < v.size() && v[pos] == ':') {
        ++pos;
        std::string distance = v.substr(pos);
        check_numeric(distance, use.option_text);
        frame.distance = string_to_double(distance);
        check_ec_distance(frame, use);
      }
    }
    return;
  }
  if (word_then_colon_or_end(v, 0, "placeAll", true)) {
    frame.kind = FrameKind::PlaceAll;
    frame.distance = 50.0;
    size_t pos = 8;
    if (pos < v.size() && v[pos] == ':') {
      ++pos;
      size_t second = v.find(':', pos);
      if (second != std::string::npos) pos = second + 1;
      std::string distance = v.substr(pos);
      check_numeric(distance, use.option_text);
      frame.distance = string_to_double(distance);
      if (frame.distance <= 10.0) frame.kind = FrameKind::None;
    }
    return;
  }
  report(Error, "Unknown frame type (must be 'eC' or 'placeAll') for option '-%s'.", use.option_text.c_str());
}

// The label text keeps at most this many bytes.
constexpr size_t kLabelTextMax = 99;

// A cut inside a multi-byte UTF-8 character would leave bytes that are no character (and would be named as
// such); the cut moves back to the start of that character.
void drop_cut_character(std::string& text) {
  size_t lead = text.size();
  while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return;
  --lead;
  const auto b = static_cast<unsigned char>(text[lead]);
  const size_t length = b >= 0xFC ? 6 : b >= 0xF8 ? 5 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (text.size() - lead < length) text.erase(lead);
}

void read_label(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  LabelSpec& label = s.label;
  size_t pos = 0;
  label.edge = parse_edge(v, pos, Edge::Bottom, use.option_text);
  if (pos < v.size() && v[pos] == ':') {
    label.text = v.substr(pos + 1, kLabelTextMax);
    if (v.size() - (pos + 1) > kLabelTextMax) drop_cut_character(label.text);
    for (char& c : label.text) {
      if (c == '_') c = ' ';
    }
  }
  if (label.text.empty()) {
    report(Error, "Empty text for option '-%s'.", use.option_text.c_str());
    label.edge = Edge::None;
  }
}

// "-vcut x", "-vcut y" or "-vcut xy".
void read_vcut(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  if (v != "x" && v != "y" && v != "xy") {
    report(Error, "Unknown V-cut axes (must be 'x', 'y' or 'xy') for option '-%s'.", use.option_text.c_str());
    return;
  }
  s.vcut.x = v != "y";
  s.vcut.y = v != "x";
}

// "-layer <file>=<kind>": the last "=" separates the file from the keyword, so a name may hold one.
void read_layer(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  size_t equals = v.rfind('=');
  std::optional<LayerOverride> layer;
  if (equals != std::string::npos && equals > 0) layer = layer_override_of(v.substr(0, equals), v.substr(equals + 1));
  if (!layer) {
    report(Error, "Wrong syntax of '-layer' option in '%s' (expected <file>=<kind>, kind one of %s).",
           use.value_argument.c_str(), layer_keyword_list().c_str());
    return;
  }
  add_layer_override(s, *layer);
}

// "-designator <pattern>": a pattern that would not make every designator unique, or would break a
// placement file's columns, is reported and the earlier one kept.
void read_designator(PanelSettings& s, const OptionUse& use) {
  if (auto problem = designator_pattern_problem(use.value)) {
    report(Error, "Wrong designator pattern for option '-%s': %s.", use.option_text.c_str(), problem->c_str());
    return;
  }
  s.designator_pattern = use.value;
}

// "-preview <file>": the picture lands in the working directory beside the panel files, so the value is a
// file name; a folder in it (or a name that is one) is refused rather than quietly dropped.
void read_preview(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  s.preview.clear();
  if (v.empty()) {
    report(Error, "Missing value for option '-%s'.", use.option_text.c_str());
  } else if (v == "." || v == ".." || v.find_first_of("/\\") != std::string::npos) {
    report(Error,
           "Option '-preview' takes a file name without a folder (the picture lands in the working "
           "directory), not '%s'.",
           v.c_str());
  } else {
    s.preview = v;
  }
}

// Options that take a value, and how each is read.
enum class Kind {
  Grid,
  Spacing,
  Rails,
  Tab,
  Drill,
  TabWidth,
  TabRadius,
  Fiducial,
  Tooling,
  Fix,
  Label,
  Tolerance,
  Layer,
  Vcut,
  Designator,
  Preview
};

struct OptionName {
  const char* name;
  Kind kind;
};

constexpr OptionName kOptions[] = {
    {"grid", Kind::Grid},
    {"spacing", Kind::Spacing},
    {"rails", Kind::Rails},
    {"tab", Kind::Tab},
    {"drill", Kind::Drill},
    {"tabwidth", Kind::TabWidth},
    {"tabradius", Kind::TabRadius},
    {"fiducial", Kind::Fiducial},
    {"tooling", Kind::Tooling},
    {"fix", Kind::Fix},
    {"label", Kind::Label},
    {"tolerance", Kind::Tolerance},
    {"layer", Kind::Layer},
    {"vcut", Kind::Vcut},
    {"designator", Kind::Designator},
    {"preview", Kind::Preview},
};

void apply(PanelSettings& s, Kind kind, const OptionUse& use) {
  switch (kind) {
    case Kind::Grid: read_grid(s, use); break;
    case Kind::Spacing: read_pair(use, s.spacing_x, s.spacing_y, false); break;
    case Kind::Rails: read_pair(use, s.rail_x, s.rail_y, true); break;
    case Kind::Tab: read_tab(s, use); break;
    case Kind::Drill: read_size(use, s.drill); break;
    case Kind::TabWidth: read_size(use, s.tab_width); break;
    case Kind::TabRadius: read_size(use, s.tab_radius); break;
    case Kind::Fiducial: read_size(use, s.fiducial); break;
    case Kind::Tooling: read_size(use, s.tooling); break;
    case Kind::Fix: read_fix(s, use); break;
    case Kind::Label: read_label(s, use); break;
    case Kind::Tolerance: read_size(use, s.tolerance); break;
    case Kind::Layer: read_layer(s, use); break;
    case Kind::Vcut: read_vcut(s, use); break;
    case Kind::Designator: read_designator(s, use); break;
    case Kind::Preview: read_preview(s, use); break;
  }
}

// The layer keywords of "-layer" and the file functions they stand for.
struct LayerKeyword {
  const char* word;
  const char* function;
  bool drill;
};
constexpr LayerKeyword kLayerKeywords[] = {
    {"profile", "Profile,NP", false},
    {"top", "Copper,L*,Top,Signal", false},
    {"bottom", "Copper,L*,Bot,Signal", false},
    {"inner", "Copper,L*,Inr", false},
    {"topmask", "Soldermask,Top", false},
    {"bottommask", "Soldermask,Bot", false},
    {"topsilk", "Legend,Top", false},
    {"bottomsilk", "Legend,Bot", false},
    {"toppaste", "Paste,Top", false},
    {"bottompaste", "Paste,Bot", false},
    {"other", "Other", false},
    {"pth", "Plated,*,PTH", true},
    {"npth", "NonPlated,*,NPTH", true},
};

}  // namespace

std::optional<LayerOverride> layer_override_of(std::string_view file, std::string_view keyword) {
  if (file.empty()) return std::nullopt;
  for (const LayerKeyword& k : kLayerKeywords) {
    if (equals_ignore_case(keyword, k.word)) return LayerOverride{std::string(file), k.function, k.drill};
  }
  return std::nullopt;
}

void add_layer_override(PanelSettings& settings, const LayerOverride& layer) {
  for (LayerOverride& known : settings.layer_overrides) {
    if (equals_ignore_case(known.file, layer.file)) {
      known = layer;
      return;
    }
  }
  settings.layer_overrides.push_back(layer);
}

std::string layer_keyword_list() {
  std::string list;
  for (const LayerKeyword& k : kLayerKeywords) {
    if (!list.empty()) list += ", ";
    list += k.word;
  }
  return list;
}

void check_numeric(std::string_view value, std::string_view option_text) {
  if (value.empty() || value[0] < '0' || value[0] > '9') {
    report(Error, "Numeric parameter required for option '-%.*s'.", static_cast<int>(option_text.size()),
           option_text.data());
  }
}

Edge parse_edge(std::string_view text, size_t& pos, Edge default_edge, std::string_view option_text) {
  if (pos >= text.size() || text[pos] == ':') return default_edge;
  static constexpr struct {
    const char* word;
    Edge edge;
  } kEdges[] = {{"bottom", Edge::Bottom}, {"top", Edge::Top}, {"left", Edge::Left}, {"right", Edge::Right}};
  for (const auto& e : kEdges) {
    if (word_then_colon_or_end(text, pos, e.word, false)) {
      pos += std::string_view(e.word).size();
      return e.edge;
    }
  }
  report(Error, "Incorrect edge for option '-%.*s'.", static_cast<int>(option_text.size()), option_text.data());
  return Edge::None;
}

OptionResult handle_option(PanelSettings& settings, const std::vector<std::string>& args, size_t& index) {
  const std::string& arg = args[index];
  std::string_view text = std::string_view(arg).substr(1);
  if (text == "?" || text == "h" || text == "help") return OptionResult::ShowUsage;
  // The one switch: it takes no value, so "-preview-paste=…" is refused rather than read as "-preview".
  if (text == "preview-paste") {
    settings.preview_paste = true;
    return OptionResult::Done;
  }
  if (text.starts_with("preview-paste=")) {
    report(Error, "Option '-preview-paste' takes no value, not '%s'.", arg.c_str());
    return OptionResult::Done;
  }
  for (const auto& option : kOptions) {
    std::string_view name = option.name;
    if (!text.starts_with(name)) continue;
    OptionUse use;
    use.option_text = std::string(text);
    if (text.size() == name.size()) {
      if (index + 1 >= args.size()) {
        report(Error, "Missing value for option '-%s'.", use.option_text.c_str());
        return OptionResult::Done;
      }
      use.value = args[++index];
      use.value_argument = use.value;
    } else if (text[name.size()] == '=') {
      use.value = std::string(text.substr(name.size() + 1));
      use.value_argument = arg;
    } else {
      continue;
    }
    apply(settings, option.kind, use);
    return OptionResult::Done;
  }
  report(Error, "Unknown option '%s'.", arg.c_str());
  return OptionResult::UnknownOption;
}

}  // namespace kestrow
