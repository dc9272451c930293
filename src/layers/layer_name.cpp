#include "layers/layer_name.h"

#include "layers/layer_kind.h"
#include "layers/text.h"

namespace kestrow {

namespace {

constexpr const char* kCopperTop = "Copper,L*,Top,Signal";
constexpr const char* kCopperBottom = "Copper,L*,Bot,Signal";
constexpr const char* kCopperInner = "Copper,L*,Inr";
constexpr const char* kMaskTop = "Soldermask,Top";
constexpr const char* kMaskBottom = "Soldermask,Bot";
constexpr const char* kLegendTop = "Legend,Top";
constexpr const char* kLegendBottom = "Legend,Bot";
constexpr const char* kPasteTop = "Paste,Top";
constexpr const char* kPasteBottom = "Paste,Bot";
constexpr const char* kProfile = "Profile,NP";

/// Where in the name a rule looks.
enum class Where {
  Extension,  // the text after the base name's last ".", whole
  Word,       // the last "."-separated part of the name without its extension, whole
  WordEnd,    // the same part, whole or as its end after a "_", "-" or blank
  Mark,       // anywhere in the base name, between non-alphanumeric characters
};

/// One naming rule; in a pattern "#" stands for one or more digits.
struct NameRule {
  Where where;
  std::string_view pattern;
  const char* function;
  const char* convention;
};

// Tried in order: the first rule that matches decides.
constexpr NameRule kRules[] = {
    // Numbered and further extensions (the fixed Protel, OrCAD and Eagle ones are in the extension table).
    {Where::Extension, "g#", kCopperInner, "Protel"},
    {Where::Extension, "gp#", kCopperInner, "Protel"},
    {Where::Extension, "gm#", kProfile, "Protel"},
    {Where::Extension, "ly#", kCopperInner, "Eagle"},
    {Where::Extension, "in#", kCopperInner, "OrCAD"},
    {Where::Extension, "gml", kProfile, "Eagle"},
    {Where::Extension, "tsm", kMaskTop, "Eagle"},
    {Where::Extension, "bsm", kMaskBottom, "Eagle"},
    {Where::Extension, "tsk", kLegendTop, "Eagle"},
    {Where::Extension, "bsk", kLegendBottom, "Eagle"},
    {Where::Extension, "tsp", kPasteTop, "Eagle"},
    {Where::Extension, "bsp", kPasteBottom, "Eagle"},
    // KiCad: "<board>-F_Cu.gbr", "<board>-F.Cu.gbr" (older), any extension.
    {Where::Mark, "f_cu", kCopperTop, "KiCad"},
    {Where::Mark, "f.cu", kCopperTop, "KiCad"},
    {Where::Mark, "b_cu", kCopperBottom, "KiCad"},
    {Where::Mark, "b.cu", kCopperBottom, "KiCad"},
    {Where::Mark, "in#_cu", kCopperInner, "KiCad"},
    {Where::Mark, "in#.cu", kCopperInner, "KiCad"},
    {Where::Mark, "inner#.cu", kCopperInner, "KiCad"},
    {Where::Mark, "f_mask", kMaskTop, "KiCad"},
    {Where::Mark, "f.mask", kMaskTop, "KiCad"},
    {Where::Mark, "b_mask", kMaskBottom, "KiCad"},
    {Where::Mark, "b.mask", kMaskBottom, "KiCad"},
    {Where::Mark, "f_silks", kLegendTop, "KiCad"},
    {Where::Mark, "f.silks", kLegendTop, "KiCad"},
    {Where::Mark, "f_silkscreen", kLegendTop, "KiCad"},
    {Where::Mark, "f.silkscreen", kLegendTop, "KiCad"},
    {Where::Mark, "b_silks", kLegendBottom, "KiCad"},
    {Where::Mark, "b.silks", kLegendBottom, "KiCad"},
    {Where::Mark, "b_silkscreen", kLegendBottom, "KiCad"},
    {Where::Mark, "b.silkscreen", kLegendBottom, "KiCad"},
    {Where::Mark, "f_paste", kPasteTop, "KiCad"},
    {Where::Mark, "f.paste", kPasteTop, "KiCad"},
    {Where::Mark, "b_paste", kPasteBottom, "KiCad"},
    {Where::Mark, "b.paste", kPasteBottom, "KiCad"},
    {Where::Mark, "edge_cuts", kProfile, "KiCad"},
    {Where::Mark, "edge.cuts", kProfile, "KiCad"},
    // Proteus: "<board> - CADCAM Top Copper.GBR".
    {Where::Mark, "top copper", kCopperTop, "Proteus"},
    {Where::Mark, "bottom copper", kCopperBottom, "Proteus"},
    {Where::Mark, "top solder resist", kMaskTop, "Proteus"},
    {Where::Mark, "bottom solder resist", kMaskBottom, "Proteus"},
    {Where::Mark, "top silk screen", kLegendTop, "Proteus"},
    {Where::Mark, "bottom silk screen", kLegendBottom, "Proteus"},
    {Where::Mark, "mechanical 1", kProfile, "Proteus"},
    // gEDA/pcb "<board>.topmask.gbr" and DipTrace "TopMask.gbr".
    {Where::Word, "top", kCopperTop, "gEDA/DipTrace"},
    {Where::Word, "bottom", kCopperBottom, "gEDA/DipTrace"},
    {Where::WordEnd, "topmask", kMaskTop, "gEDA/DipTrace"},
    {Where::WordEnd, "bottommask", kMaskBottom, "gEDA/DipTrace"},
    {Where::WordEnd, "topsilk", kLegendTop, "gEDA/DipTrace"},
    {Where::WordEnd, "bottomsilk", kLegendBottom, "gEDA/DipTrace"},
    {Where::WordEnd, "toppaste", kPasteTop, "gEDA/DipTrace"},
    {Where::WordEnd, "bottompaste", kPasteBottom, "gEDA/DipTrace"},
    {Where::Word, "group#", kCopperInner, "gEDA"},
    {Where::Word, "inner#", kCopperInner, "DipTrace"},
    // Eagle's CAM jobs: "copper_top.gbr", "<board>.top_copper.gbr" (PCBNG) and OSH Park's
    // "<board>.toplayer.ger".
    {Where::WordEnd, "copper_top", kCopperTop, "Eagle"},
    {Where::WordEnd, "copper_bottom", kCopperBottom, "Eagle"},
    {Where::WordEnd, "copper_l#", kCopperInner, "Eagle"},
    {Where::WordEnd, "copper_inner", kCopperInner, "Eagle"},
    {Where::WordEnd, "soldermask_top", kMaskTop, "Eagle"},
    {Where::WordEnd, "soldermask_bottom", kMaskBottom, "Eagle"},
    {Where::WordEnd, "silkscreen_top", kLegendTop, "Eagle"},
    {Where::WordEnd, "silkscreen_bottom", kLegendBottom, "Eagle"},
    {Where::WordEnd, "solderpaste_top", kPasteTop, "Eagle"},
    {Where::WordEnd, "solderpaste_bottom", kPasteBottom, "Eagle"},
    {Where::WordEnd, "profile", kProfile, "Eagle"},
    {Where::WordEnd, "top_copper", kCopperTop, "Eagle"},
    {Where::WordEnd, "bottom_copper", kCopperBottom, "Eagle"},
    {Where::WordEnd, "top_mask", kMaskTop, "Eagle"},
    {Where::WordEnd, "bottom_mask", kMaskBottom, "Eagle"},
    {Where::WordEnd, "top_silk", kLegendTop, "Eagle"},
    {Where::WordEnd, "bottom_silk", kLegendBottom, "Eagle"},
    {Where::WordEnd, "top_paste", kPasteTop, "Eagle"},
    {Where::WordEnd, "bottom_paste", kPasteBottom, "Eagle"},
    {Where::WordEnd, "toplayer", kCopperTop, "Eagle"},
    {Where::WordEnd, "bottomlayer", kCopperBottom, "Eagle"},
    {Where::WordEnd, "internalplane#", kCopperInner, "Eagle"},
    {Where::WordEnd, "topsoldermask", kMaskTop, "Eagle"},
    {Where::WordEnd, "bottomsoldermask", kMaskBottom, "Eagle"},
    {Where::WordEnd, "topsilkscreen", kLegendTop, "Eagle"},
    {Where::WordEnd, "bottomsilkscreen", kLegendBottom, "Eagle"},
    {Where::Word, "tcream", kPasteTop, "Eagle"},
    {Where::Word, "bcream", kPasteBottom, "Eagle"},
    {Where::WordEnd, "boardoutline", kProfile, "DipTrace/Eagle"},
    {Where::WordEnd, "outline", kProfile, "gEDA/Eagle"},
};

bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether `pattern` matches `text` from `pos`; on success `end` is where the match ends.
bool match_at(std::string_view text, size_t pos, std::string_view pattern, size_t& end) {
  for (char p : pattern) {
    if (p == '#') {
      size_t start = pos;
      while (pos < text.size() && is_digit(text[pos])) ++pos;
      if (pos == start) return false;
    } else {
      if (pos >= text.size() || text[pos] != p) return false;
      ++pos;
    }
  }
  end = pos;
  return true;
}

bool matches_whole(std::string_view text, std::string_view pattern) {
  size_t end = 0;
  return match_at(text, 0, pattern, end) && end == text.size();
}

// The pattern between non-alphanumeric characters (or the ends) anywhere in the text.
bool contains_mark(std::string_view text, std::string_view pattern) {
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (pos > 0 && is_alnum(text[pos - 1])) continue;
    size_t end = 0;
    if (match_at(text, pos, pattern, end) && (end == text.size() || !is_alnum(text[end]))) return true;
  }
  return false;
}

bool ends_with_word(std::string_view word, std::string_view pattern) {
  if (matches_whole(word, pattern)) return true;
  for (size_t pos = 1; pos < word.size(); ++pos) {
    char before = word[pos - 1];
    if ((before == '_' || before == '-' || before == ' ') && matches_whole(word.substr(pos), pattern)) return true;
  }
  return false;
}

// The convention behind an entry of the extension table.
const char* extension_convention(std::string_view extension) {
  for (std::string_view eagle :
       {".plc", ".pls", ".crc", ".crs", ".stc", ".sts", ".cmp", ".sol", ".ly2", ".ly3", ".dim", ".mil"}) {
    if (equals_ignore_case(extension, eagle)) return "Eagle";
  }
  for (std::string_view orcad :
       {".sst", ".ssb", ".spt", ".spb", ".smt", ".smb", ".top", ".bot", ".in1", ".in2", ".fab"}) {
    if (equals_ignore_case(extension, orcad)) return "OrCAD";
  }
  return "Protel";
}

}  // namespace

std::string_view base_name_of(std::string_view path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::optional<NameFunction> gerber_function_from_name(std::string_view path) {
  if (auto function = file_function_from_extension(path)) {
    size_t dot = path.rfind('.');
    return NameFunction{*function, extension_convention(path.substr(dot))};
  }
  const std::string name = to_lower_ascii(base_name_of(path));
  const size_t dot = name.rfind('.');
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  const std::string_view stem = std::string_view(name).substr(0, dot == std::string::npos ? name.size() : dot);
  const size_t word_dot = stem.rfind('.');
  const std::string_view word = word_dot == std::string_view::npos ? stem : stem.substr(word_dot + 1);
  for (const NameRule& rule : kRules) {
    bool hit = false;
    switch (rule.where) {
      case Where::Extension: hit = dot != std::string::npos && matches_whole(extension, rule.pattern); break;
      case Where::Word: hit = matches_whole(word, rule.pattern); break;
      case Where::WordEnd: hit = ends_with_word(word, rule.pattern); break;
      case Where::Mark: hit = contains_mark(name, rule.pattern); break;
    }
    if (hit) return NameFunction{rule.function, rule.convention};
  }
  return std::nullopt;
}

std::optional<NameFunction> drill_function_by_name(std::string_view path) {
  const std::string lower = to_lower_ascii(path);
  for (std::string_view mark : {"npth", "nonplated", "non-plated", "non_plated", "unplated"}) {
    if (lower.find(mark) != std::string::npos) return NameFunction{"NonPlated,*,NPTH", "name"};
  }
  const std::string_view name = base_name_of(lower);
  if (name.ends_with(".npt")) return NameFunction{"NonPlated,*,NPTH", "OrCAD"};
  size_t at = lower.find("pth");
  if (at != std::string::npos && at > 0 && !(lower[at - 1] >= 'a' && lower[at - 1] <= 'z')) {
    return NameFunction{"Plated,*,PTH", "name"};
  }
  if (name.find("plated-drill") != std::string::npos) return NameFunction{"Plated,*,PTH", "gEDA"};
  return std::nullopt;
}

}  // namespace kestrow
