#include "driver/options.h"

#include <cctype>
#include <cmath>

#include "driver/option_number.h"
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

// Grid columns and rows: whole numbers that fit the counters.
constexpr NumberRule kCount{1.0, true, 2147483647.0, true, false};

// "-grid <columns>:<rows>", or "-grid <columns>" alone, which keeps the rows.
bool read_grid(PanelSettings& s, const OptionUse& use) {
  std::string_view v = use.value;
  const size_t colon = v.find(':');
  std::optional<double> columns = read_option_number(v.substr(0, colon), kCount, use.option_text);
  if (!columns) return false;
  std::optional<double> rows;
  if (colon != std::string_view::npos) {
    rows = read_option_number(v.substr(colon + 1), kCount, use.option_text);
    if (!rows) return false;
  }
  s.columns = static_cast<int>(*columns);
  if (rows) s.rows = static_cast<int>(*rows);
  s.grid_given = true;
  return true;
}

// "-spacing" and "-rails": a size for both, x:y, or :y. For the rails an empty side of the colon is 0 (no
// rails there: "6:" and ":7"); for the spacing ":y" keeps x, and a missing y is refused.
bool read_pair(const OptionUse& use, double& x, double& y, bool rails) {
  std::string_view v = use.value;
  const size_t colon = v.find(':');
  if (colon == std::string_view::npos) {
    std::optional<double> both = read_option_number(v, kLengthOrZero, use.option_text);
    if (!both) return false;
    x = y = *both;
    return true;
  }
  std::string_view first = v.substr(0, colon);
  std::string_view second = v.substr(colon + 1);
  if (second.empty() && (!rails || first.empty())) {
    report(Error, "Numeric parameter required for option '-%s': no number after ':' in '%s'.", use.option_text.c_str(),
           use.value.c_str());
    return false;
  }
  std::optional<double> a;
  std::optional<double> b;
  if (!first.empty() && !(a = read_option_number(first, kLengthOrZero, use.option_text))) return false;
  if (!second.empty() && !(b = read_option_number(second, kLengthOrZero, use.option_text))) return false;
  if (rails) {
    x = a.value_or(0.0);
    y = b.value_or(0.0);
  } else {
    if (a) x = *a;
    y = *b;
  }
  return true;
}

bool read_size(const OptionUse& use, double& field, const NumberRule& rule) {
  std::optional<double> value = read_option_number(use.value, rule, use.option_text);
  if (value) field = *value;
  return value.has_value();
}

bool read_tab(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  if (v.size() < 2 || (v[0] != 'x' && v[0] != 'y') || v[1] != ':') {
    report(Error, "Wrong syntax of '-tab' option in '%s'.", use.value_argument.c_str());
    return false;
  }
  std::optional<double> offset = read_option_number(std::string_view(v).substr(2), kLengthOrZero, use.option_text);
  if (!offset) return false;
  if (add_tab(s.tabs, v[0], *offset) < 0) {
    report(Error, "Too many tab definitions.");
    return false;
  }
  return true;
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

// The eC registration holes need room between them: a distance below 6 mm makes no frame. The system
// itself takes whole multiples of 10 mm, 30 or more; other distances are drawn with a warning.
constexpr NumberRule kEcDistance{6.0, true, kLongestLength, false, true};
// The placeAll slots must lie more than 10 mm apart.
constexpr NumberRule kPlaceAllDistance{10.0, false, kLongestLength, false, true};

void check_ec_distance(const FrameSpec& frame, const OptionUse& use) {
  double n = std::floor(frame.distance + 1e-6);
  bool conforming = n >= 30 && std::fmod(n, 10.0) == 0 && std::fabs(frame.distance - n) <= 1e-6;
  if (!conforming)
    report(Warning, "Non-conforming spacing for eC-tooling holes, option '-%s'.", use.option_text.c_str());
}

// "-fix eC[:<edge>[:<dist>]]" or "-fix placeAll[:<dist>]"; a refused value leaves the frame as it was.
bool read_fix(PanelSettings& s, const OptionUse& use) {
  std::string_view v = use.value;
  FrameSpec frame = s.frame;
  if (word_then_colon_or_end(v, 0, "eC", true)) {
    frame.kind = FrameKind::EC;
    frame.edge = Edge::Bottom;
    size_t pos = 2;
    if (pos < v.size() && v[pos] == ':') {
      ++pos;
      frame.edge = parse_edge(v, pos, Edge::Bottom, use.option_text);
      if (frame.edge == Edge::None) return false;
      if (pos < v.size() && v[pos] == ':') {
        std::optional<double> distance = read_option_number(v.substr(pos + 1), kEcDistance, use.option_text);
        if (!distance) return false;
        frame.distance = *distance;
        check_ec_distance(frame, use);
      }
    }
    s.frame = frame;
    return true;
  }
  if (word_then_colon_or_end(v, 0, "placeAll", true)) {
    frame.kind = FrameKind::PlaceAll;
    frame.distance = 50.0;
    size_t pos = 8;
    if (pos < v.size() && v[pos] == ':') {
      ++pos;
      size_t second = v.find(':', pos);
      if (second != std::string::npos) pos = second + 1;
      std::optional<double> distance = read_option_number(v.substr(pos), kPlaceAllDistance, use.option_text);
      if (!distance) return false;
      frame.distance = *distance;
    }
    s.frame = frame;
    return true;
  }
  report(Error, "Unknown frame type (must be 'eC' or 'placeAll') for option '-%s'.", use.option_text.c_str());
  return false;
}

// The whole text is kept: whether it fits its rail is known only once the panel is laid out.
bool read_label(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  LabelSpec& label = s.label;
  size_t pos = 0;
  label.edge = parse_edge(v, pos, Edge::Bottom, use.option_text);
  const bool known_edge = label.edge != Edge::None;
  if (pos < v.size() && v[pos] == ':') {
    label.text = v.substr(pos + 1);
    for (char& c : label.text) {
      if (c == '_') c = ' ';
    }
  }
  if (label.text.empty()) {
    report(Error, "Empty text for option '-%s'.", use.option_text.c_str());
    label.edge = Edge::None;
    return false;
  }
  return known_edge;
}

// "-vcut x", "-vcut y" or "-vcut xy".
bool read_vcut(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  if (v != "x" && v != "y" && v != "xy") {
    report(Error, "Unknown V-cut axes (must be 'x', 'y' or 'xy') for option '-%s'.", use.option_text.c_str());
    return false;
  }
  s.vcut.x = v != "y";
  s.vcut.y = v != "x";
  return true;
}

// "-rotate 90", "-rotate 180" or "-rotate 270": counterclockwise.
bool read_rotate(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  if (v != "90" && v != "180" && v != "270") {
    report(Error, "Unknown angle (must be '90', '180' or '270') for option '-%s'.", use.option_text.c_str());
    return false;
  }
  s.rotation = std::stoi(v);
  s.rotation_given = true;
  return true;
}

// "-fit <width>x<height>": the largest panel, in millimetres.
bool read_fit(PanelSettings& s, const OptionUse& use) {
  std::string_view v = use.value;
  const size_t x = v.find('x');
  if (x == std::string_view::npos) {
    report(Error, "Numeric parameter required for option '-%s': '%s' is not <width>x<height>.", use.option_text.c_str(),
           use.value.c_str());
    return false;
  }
  std::optional<double> width = read_option_number(v.substr(0, x), kPositiveLength, use.option_text);
  if (!width) return false;
  std::optional<double> height = read_option_number(v.substr(x + 1), kPositiveLength, use.option_text);
  if (!height) return false;
  s.fit_width = *width;
  s.fit_height = *height;
  return true;
}

// "-layer <file>=<kind>": the last "=" separates the file from the keyword, so a name may hold one.
bool read_layer(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  size_t equals = v.rfind('=');
  std::optional<LayerOverride> layer;
  if (equals != std::string::npos && equals > 0) layer = layer_override_of(v.substr(0, equals), v.substr(equals + 1));
  if (!layer) {
    report(Error, "Wrong syntax of '-layer' option in '%s' (expected <file>=<kind>, kind one of %s).",
           use.value_argument.c_str(), layer_keyword_list().c_str());
    return false;
  }
  add_layer_override(s, *layer);
  return true;
}

// "-designator <pattern>": a pattern that would not make every designator unique, or would break a
// placement file's columns, is reported and the earlier one kept.
bool read_designator(PanelSettings& s, const OptionUse& use) {
  if (auto problem = designator_pattern_problem(use.value)) {
    report(Error, "Wrong designator pattern for option '-%s': %s.", use.option_text.c_str(), problem->c_str());
    return false;
  }
  s.designator_pattern = use.value;
  return true;
}

// "-preview <file>": the picture lands in the working directory beside the panel files, so the value is a
// file name; a folder in it (or a name that is one) is refused rather than quietly dropped.
bool read_preview(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  s.preview.clear();
  if (v.empty()) {
    report(Error, "Missing value for option '-%s'.", use.option_text.c_str());
    return false;
  }
  if (v == "." || v == ".." || v.find_first_of("/\\") != std::string::npos) {
    report(Error,
           "Option '-preview' takes a file name without a folder (the picture lands in the working "
           "directory), not '%s'.",
           v.c_str());
    return false;
  }
  s.preview = v;
  return true;
}

// "-zip <file>": the archive that holds every output, in the working directory as the outputs are. A refused
// name makes the command line wrong: no loose files are written where an archive was asked for.
bool read_zip(PanelSettings& s, const OptionUse& use) {
  const std::string& v = use.value;
  s.zip.reset();
  if (v.empty()) {
    report(Error, "Missing value for option '-%s'.", use.option_text.c_str());
    return false;
  }
  if (v == "." || v == ".." || v.find_first_of("/\\") != std::string::npos) {
    report(Error,
           "Option '-zip' takes a file name without a folder (the archive lands in the working directory), not "
           "'%s'.",
           v.c_str());
    return false;
  }
  s.zip = v;
  return true;
}

// "-maxcopies <n>" and "-maxoutput <MiB>": a whole number of one or more.
bool read_limit(const OptionUse& use, long& limit) {
  constexpr NumberRule kLimit{1.0, true, 1e12, true, false};
  std::optional<double> value = read_option_number(use.value, kLimit, use.option_text);
  if (!value) return false;
  limit = static_cast<long>(*value);
  return true;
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
  TabClearance,
  Fiducial,
  Tooling,
  Fix,
  Label,
  Tolerance,
  Layer,
  Vcut,
  Designator,
  Preview,
  Zip,
  Rotate,
  Fit,
  MaxCopies,
  MaxOutput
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
    {"tabclearance", Kind::TabClearance},
    {"fiducial", Kind::Fiducial},
    {"tooling", Kind::Tooling},
    {"fix", Kind::Fix},
    {"label", Kind::Label},
    {"tolerance", Kind::Tolerance},
    {"layer", Kind::Layer},
    {"vcut", Kind::Vcut},
    {"designator", Kind::Designator},
    {"preview", Kind::Preview},
    {"zip", Kind::Zip},
    {"rotate", Kind::Rotate},
    {"fit", Kind::Fit},
    {"maxcopies", Kind::MaxCopies},
    {"maxoutput", Kind::MaxOutput},
};

// Whether the value was taken; false when it was refused (already reported).
bool apply(PanelSettings& s, Kind kind, const OptionUse& use) {
  switch (kind) {
    case Kind::Grid: return read_grid(s, use);
    case Kind::Spacing: return read_pair(use, s.spacing_x, s.spacing_y, false);
    case Kind::Rails: return read_pair(use, s.rail_x, s.rail_y, true);
    case Kind::Tab: return read_tab(s, use);
    // A mouse-bite drill, a tab or a mill of no size means nothing; no fiducials or tooling holes do.
    case Kind::Drill: return read_size(use, s.drill, kPositiveLength);
    case Kind::TabWidth: return read_size(use, s.tab_width, kPositiveLength);
    case Kind::TabRadius: return read_size(use, s.tab_radius, kPositiveLength);
    case Kind::TabClearance: return read_size(use, s.tab_clearance, kLengthOrZero);
    case Kind::Fiducial: return read_size(use, s.fiducial, kLengthOrZero);
    case Kind::Tooling: return read_size(use, s.tooling, kLengthOrZero);
    case Kind::Fix: return read_fix(s, use);
    case Kind::Label: return read_label(s, use);
    case Kind::Tolerance: return read_size(use, s.tolerance, kLengthOrZero);
    case Kind::Layer: return read_layer(s, use);
    case Kind::Vcut: return read_vcut(s, use);
    case Kind::Designator: return read_designator(s, use);
    case Kind::Preview: return read_preview(s, use);
    case Kind::Zip: return read_zip(s, use);
    case Kind::Rotate: return read_rotate(s, use);
    case Kind::Fit: return read_fit(s, use);
    case Kind::MaxCopies: return read_limit(use, s.max_copies);
    case Kind::MaxOutput: return read_limit(use, s.max_output_mib);
  }
  return false;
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
  // The text after the dash as written, for messages; a second dash is allowed and changes nothing else.
  const std::string written = arg.substr(1);
  std::string_view text = written;
  if (text.starts_with('-')) text.remove_prefix(1);
  if (text == "?" || text == "h" || text == "help") return OptionResult::ShowUsage;
  if (text == "v" || text == "version") return OptionResult::ShowVersion;
  // The one switch: it takes no value, so "-preview-paste=…" is refused rather than read as "-preview".
  if (text == "preview-paste") {
    settings.preview_paste = true;
    return OptionResult::Done;
  }
  if (text.starts_with("preview-paste=")) {
    report(Error, "Option '-preview-paste' takes no value, not '%s'.", arg.c_str());
    return OptionResult::Wrong;
  }
  for (const auto& option : kOptions) {
    std::string_view name = option.name;
    if (!text.starts_with(name)) continue;
    OptionUse use;
    use.option_text = written;
    if (text.size() == name.size()) {
      if (index + 1 >= args.size()) {
        report(Error, "Missing value for option '-%s'.", use.option_text.c_str());
        return OptionResult::Wrong;
      }
      use.value = args[++index];
      use.value_argument = use.value;
    } else if (text[name.size()] == '=') {
      use.value = std::string(text.substr(name.size() + 1));
      use.value_argument = arg;
    } else {
      continue;
    }
    return apply(settings, option.kind, use) ? OptionResult::Done : OptionResult::Wrong;
  }
  report(Error, "Unknown option '%s'.", arg.c_str());
  return OptionResult::UnknownOption;
}

}  // namespace kestrow
