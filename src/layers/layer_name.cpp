#include "layers/layer_name.h"

#include <vector>

#include "layers/layer_kind.h"
#include "layers/member_files.h"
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
  DotWord,    // the same part, whole, when a "." stands before it ("<board>.topmask.gbr")
  WordEnd,    // the same part, whole or as its end after a "_", "-" or blank
  Suffix,     // the same part, whole or as its end after a "_" that follows no layer word ("<board>_Top")
  Mark,       // anywhere in the base name, between non-alphanumeric characters
};

/// One naming rule; in a pattern "#" stands for one or more digits. A rule with an `extension` holds only
/// for names with that extension.
struct NameRule {
  Where where;
  std::string_view pattern;
  const char* function;
  const char* convention;
  std::string_view extension = {};
};

constexpr const char* kZuken = "Zuken";
constexpr const char* kDipTrace = "DipTrace";
constexpr const char* kOshPark = "Eagle";

// Tried in order: the first rule that matches decides.
constexpr NameRule kRules[] = {
    // TARGET 3001!: "<board>.StopTop", "<board>.PosiBot", ...
    {Where::Extension, "stoptop", kMaskTop, "TARGET 3001!"},
    {Where::Extension, "stopbot", kMaskBottom, "TARGET 3001!"},
    {Where::Extension, "pastetop", kPasteTop, "TARGET 3001!"},
    {Where::Extension, "pastebot", kPasteBottom, "TARGET 3001!"},
    {Where::Extension, "positop", kLegendTop, "TARGET 3001!"},
    {Where::Extension, "posibot", kLegendBottom, "TARGET 3001!"},
    {Where::Extension, "outline", kProfile, "TARGET 3001!"},
    // FAB 3000 and other short names, as the extension or as the whole name.
    {Where::Extension, "tl", kCopperTop, "FAB 3000"},
    {Where::Extension, "bl", kCopperBottom, "FAB 3000"},
    {Where::Extension, "ts", kMaskTop, "FAB 3000"},
    {Where::Extension, "bs", kMaskBottom, "FAB 3000"},
    {Where::Extension, "to", kLegendTop, "FAB 3000"},
    {Where::Extension, "bo", kLegendBottom, "FAB 3000"},
    {Where::Extension, "ko", kProfile, "FAB 3000"},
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
    {Where::Word, "tl", kCopperTop, "FAB 3000"},
    {Where::Word, "bl", kCopperBottom, "FAB 3000"},
    {Where::Word, "ts", kMaskTop, "FAB 3000"},
    {Where::Word, "bs", kMaskBottom, "FAB 3000"},
    {Where::Word, "to", kLegendTop, "FAB 3000"},
    {Where::Word, "bo", kLegendBottom, "FAB 3000"},
    {Where::Word, "ko", kProfile, "FAB 3000"},
    // Zuken CR-8000 / CADSTAR: side A is the top, side B the bottom ("Conductive-<n>" is read apart).
    {Where::WordEnd, "resist-a", kMaskTop, kZuken},
    {Where::WordEnd, "resist-b", kMaskBottom, kZuken},
    {Where::WordEnd, "symbol-a", kLegendTop, kZuken},
    {Where::WordEnd, "symbol-b", kLegendBottom, kZuken},
    {Where::WordEnd, "metal-a", kPasteTop, kZuken},
    {Where::WordEnd, "metal-b", kPasteBottom, kZuken},
    // Eagle for OSH Park: "<board>.toplayer.ger".
    {Where::DotWord, "toplayer", kCopperTop, kOshPark, "ger"},
    {Where::DotWord, "bottomlayer", kCopperBottom, kOshPark, "ger"},
    {Where::DotWord, "internalplane#", kCopperInner, kOshPark, "ger"},
    {Where::DotWord, "topsoldermask", kMaskTop, kOshPark, "ger"},
    {Where::DotWord, "bottomsoldermask", kMaskBottom, kOshPark, "ger"},
    {Where::DotWord, "topsilkscreen", kLegendTop, kOshPark, "ger"},
    {Where::DotWord, "bottomsilkscreen", kLegendBottom, kOshPark, "ger"},
    {Where::DotWord, "tcream", kPasteTop, kOshPark, "ger"},
    {Where::DotWord, "bcream", kPasteBottom, kOshPark, "ger"},
    {Where::DotWord, "boardoutline", kProfile, kOshPark, "ger"},
    // gEDA/pcb: "<board>.topmask.gbr", "<board>.front.gbr" (later versions).
    {Where::DotWord, "top", kCopperTop, "gEDA"},
    {Where::DotWord, "bottom", kCopperBottom, "gEDA"},
    {Where::DotWord, "topmask", kMaskTop, "gEDA"},
    {Where::DotWord, "bottommask", kMaskBottom, "gEDA"},
    {Where::DotWord, "topsilk", kLegendTop, "gEDA"},
    {Where::DotWord, "bottomsilk", kLegendBottom, "gEDA"},
    {Where::DotWord, "toppaste", kPasteTop, "gEDA"},
    {Where::DotWord, "bottompaste", kPasteBottom, "gEDA"},
    {Where::DotWord, "front", kCopperTop, "gEDA"},
    {Where::DotWord, "back", kCopperBottom, "gEDA"},
    {Where::DotWord, "frontmask", kMaskTop, "gEDA"},
    {Where::DotWord, "backmask", kMaskBottom, "gEDA"},
    {Where::DotWord, "frontsilk", kLegendTop, "gEDA"},
    {Where::DotWord, "backsilk", kLegendBottom, "gEDA"},
    {Where::DotWord, "frontpaste", kPasteTop, "gEDA"},
    {Where::DotWord, "backpaste", kPasteBottom, "gEDA"},
    {Where::DotWord, "group#", kCopperInner, "gEDA"},
    // Older gEDA/pcb: "<board>.pcb.output_component.grb", "output_soldermask", ...
    {Where::Word, "output_component", kCopperTop, "gEDA"},
    {Where::Word, "output_solder", kCopperBottom, "gEDA"},
    {Where::Word, "output_componentmask", kMaskTop, "gEDA"},
    {Where::Word, "output_soldermask", kMaskBottom, "gEDA"},
    {Where::Word, "output_componentsilk", kLegendTop, "gEDA"},
    {Where::Word, "output_soldersilk", kLegendBottom, "gEDA"},
    {Where::Word, "output_group#", kCopperInner, "gEDA"},
    // Eagle's CAM jobs: "copper_top.gbr", numbered "copper_inner_l2.gbr", "<board>.top_copper.gbr" (PCBNG).
    {Where::WordEnd, "copper_top", kCopperTop, "Eagle"},
    {Where::WordEnd, "copper_bottom", kCopperBottom, "Eagle"},
    {Where::WordEnd, "copper_top_l#", kCopperTop, "Eagle"},
    {Where::WordEnd, "copper_bottom_l#", kCopperBottom, "Eagle"},
    {Where::WordEnd, "copper_inner_l#", kCopperInner, "Eagle"},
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
    // DipTrace: "Top.gbr", "<board>_Top.gbr", "<board>_TopMask.gbr", "<board>_BoardOutline.gbr".
    {Where::Suffix, "top", kCopperTop, kDipTrace},
    {Where::Suffix, "bottom", kCopperBottom, kDipTrace},
    {Where::Suffix, "inner#", kCopperInner, kDipTrace},
    {Where::WordEnd, "topmask", kMaskTop, kDipTrace},
    {Where::WordEnd, "bottommask", kMaskBottom, kDipTrace},
    {Where::WordEnd, "topsilk", kLegendTop, kDipTrace},
    {Where::WordEnd, "bottomsilk", kLegendBottom, kDipTrace},
    {Where::WordEnd, "toppaste", kPasteTop, kDipTrace},
    {Where::WordEnd, "bottompaste", kPasteBottom, kDipTrace},
    {Where::WordEnd, "boardoutline", kProfile, kDipTrace},
    {Where::WordEnd, "outline", kProfile, "gEDA/Eagle"},
};

// Words that name what a layer is for; a "_Top" after one of them is not DipTrace's top copper
// ("<board>_mask_top" is a mask).
constexpr std::string_view kLayerWords[] = {
    "copper", "mask", "soldermask", "silk",  "silkscreen", "legend",  "paste",     "solderpaste", "cream", "stencil",
    "resist", "assy", "assembly",   "drill", "fab",        "keepout", "courtyard", "overlay",     "top",   "bottom"};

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

// The word whole, or its end after a "_" whose own "_"-part before it is no layer word.
bool ends_with_suffix(std::string_view word, std::string_view pattern) {
  if (matches_whole(word, pattern)) return true;
  const size_t underscore = word.rfind('_');
  if (underscore == std::string_view::npos || !matches_whole(word.substr(underscore + 1), pattern)) return false;
  std::string_view before = word.substr(0, underscore);
  const size_t previous = before.find_last_of("_-. ");
  if (previous != std::string_view::npos) before.remove_prefix(previous + 1);
  for (std::string_view layer_word : kLayerWords) {
    if (before == layer_word) return false;
  }
  return !before.empty();
}

// Layer words, as Mentor Xpedition ("EtchLayer2Bottom.gdo", in any case), Allegro's films ("l1_primary.art",
// "mask_prm.art") and PADS ("Silkscreen Top.pho") compose their names.
enum class Word { Unknown, Top, Bottom, Copper, Numbered, Mask, Paste, Legend, Outline, Filler, Blocker };

struct Vocable {
  std::string_view text;
  Word word;
};

constexpr Vocable kVocabulary[] = {
    {"top", Word::Top},
    {"primary", Word::Top},
    {"prm", Word::Top},
    {"bottom", Word::Bottom},
    {"bot", Word::Bottom},
    {"secondary", Word::Bottom},
    {"sec", Word::Bottom},
    {"etch", Word::Copper},
    {"copper", Word::Copper},
    {"routing", Word::Copper},
    {"signal", Word::Copper},
    {"layer", Word::Numbered},
    {"l", Word::Numbered},
    {"soldermask", Word::Mask},
    {"mask", Word::Mask},
    {"resist", Word::Mask},
    {"solderpaste", Word::Paste},
    {"pastemask", Word::Paste},
    {"paste", Word::Paste},
    {"cream", Word::Paste},
    {"silkscreen", Word::Legend},
    {"silk", Word::Legend},
    {"legend", Word::Legend},
    {"overlay", Word::Legend},
    {"boardoutline", Word::Outline},
    {"outline", Word::Outline},
    {"solder", Word::Filler},
    {"board", Word::Filler},
    {"film", Word::Filler},
    {"assembly", Word::Blocker},
    {"assy", Word::Blocker},
    {"drill", Word::Blocker},
    {"drawing", Word::Blocker},
    {"fab", Word::Blocker},
    {"dimension", Word::Blocker},
    {"keepout", Word::Blocker},
    {"courtyard", Word::Blocker},
    {"glue", Word::Blocker},
    {"adhesive", Word::Blocker},
    {"peelable", Word::Blocker},
    {"carbon", Word::Blocker},
    {"notes", Word::Blocker},
};

// Splits a run of letters into vocabulary words, longest first; one unknown word when it does not split.
void split_letters(std::string_view run, std::vector<Word>& words) {
  std::vector<Word> found;
  size_t pos = 0;
  while (pos < run.size()) {
    size_t best = 0;
    Word word = Word::Unknown;
    for (const Vocable& v : kVocabulary) {
      if (v.text.size() > best && run.substr(pos).starts_with(v.text)) {
        best = v.text.size();
        word = v.word;
      }
    }
    if (best == 0) {
      words.push_back(Word::Unknown);
      return;
    }
    found.push_back(word);
    pos += best;
  }
  words.insert(words.end(), found.begin(), found.end());
}

// What a name of layer words means: a layer; or `kNoLayer` when its words disagree or name a drawing, and
// no other rule may guess; or nothing when it holds no layer word and the other rules may try.
constexpr const char* kNoLayer = "";

std::optional<const char*> function_from_words(std::string_view stem) {
  std::vector<Word> words;
  bool numbered = false;
  size_t pos = 0;
  while (pos < stem.size()) {
    const bool digits = is_digit(stem[pos]);
    size_t end = pos;
    while (end < stem.size() && is_alnum(stem[end]) && is_digit(stem[end]) == digits) ++end;
    if (end == pos) {
      ++pos;
      continue;
    }
    if (digits) {
      numbered = numbered || (!words.empty() && words.back() == Word::Numbered);
    } else {
      split_letters(stem.substr(pos, end - pos), words);
    }
    pos = end;
  }
  bool top = false, bottom = false, unknown = false;
  int functions = 0;
  Word function = Word::Unknown;
  for (Word w : words) {
    switch (w) {
      case Word::Top: top = true; break;
      case Word::Bottom: bottom = true; break;
      case Word::Blocker: return kNoLayer;
      case Word::Unknown: unknown = true; break;
      case Word::Numbered:
      case Word::Filler: break;
      default:
        if (w != function) ++functions;
        // "paste mask" and "solder paste" are paste, "solder mask" a mask.
        if ((w == Word::Mask && function == Word::Paste) || (w == Word::Paste && function == Word::Mask)) {
          function = Word::Paste;
          --functions;
        } else {
          function = w;
        }
    }
  }
  if (functions > 1 || (top && bottom)) return kNoLayer;
  if (numbered && (function == Word::Unknown || function == Word::Copper)) function = Word::Copper;
  switch (function) {
    case Word::Outline: return kProfile;
    case Word::Mask: return top ? kMaskTop : bottom ? kMaskBottom : kNoLayer;
    case Word::Paste: return top ? kPasteTop : bottom ? kPasteBottom : kNoLayer;
    case Word::Legend: return top ? kLegendTop : bottom ? kLegendBottom : kNoLayer;
    case Word::Copper:
      if (top || bottom) return top ? kCopperTop : kCopperBottom;
      return numbered ? kCopperInner : kNoLayer;
    default:
      // A film named by its side alone ("TOP.art") is that side's copper.
      if (unknown || top == bottom) return std::nullopt;
      return top ? kCopperTop : kCopperBottom;
  }
}

// The tools whose layer names are composed of layer words, by their extensions.
const char* word_convention(std::string_view extension) {
  if (extension == "gdo") return "Mentor Xpedition";
  if (extension == "art") return "Allegro";
  if (extension == "pho") return "PADS";
  return nullptr;
}

// Zuken's copper layers are numbered from the top: "Conductive-1" is the top. Which one is the bottom is
// known only from the whole set, so the others are inner layers here (`settle_numbered_copper`).
std::optional<std::string> zuken_conductive(std::string_view word) {
  constexpr std::string_view kMark = "conductive-";
  const size_t at = word.rfind(kMark);
  if (at == std::string_view::npos) return std::nullopt;
  if (at > 0 && word[at - 1] != '_' && word[at - 1] != '-' && word[at - 1] != ' ') return std::nullopt;
  std::string_view number = word.substr(at + kMark.size());
  if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string_view::npos ||
      number.front() == '0') {
    return std::nullopt;
  }
  if (number == "1") return std::string("Copper,L1,Top,Signal");
  return "Copper,L" + std::string(number) + ",Inr";
}

// The convention behind an entry of the extension table.
const char* extension_convention(std::string_view extension) {
  for (std::string_view eagle :
       {".plc", ".pls", ".crc", ".crs", ".stc", ".sts", ".cmp", ".sol", ".ly2", ".ly3", ".dim", ".mil"}) {
    if (equals_ignore_case(extension, eagle)) return "Eagle";
  }
  // TARGET 3001! names its copper layers so too.
  if (equals_ignore_case(extension, ".top") || equals_ignore_case(extension, ".bot")) return "OrCAD/TARGET 3001!";
  for (std::string_view orcad : {".sst", ".ssb", ".spt", ".spb", ".smt", ".smb", ".in1", ".in2", ".fab"}) {
    if (equals_ignore_case(extension, orcad)) return "OrCAD";
  }
  return "Protel";
}

}  // namespace

std::string_view base_name_of(std::string_view path) { return path.substr(file_name_start(path)); }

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
  bool words_tried = false;
  for (const NameRule& rule : kRules) {
    if (!rule.extension.empty() && rule.extension != extension) continue;
    // The tools that compose names of layer words are asked after the marks of KiCad and Proteus, which
    // write such extensions too, and before the word rules of the others.
    if (!words_tried && rule.where != Where::Extension && rule.where != Where::Mark) {
      words_tried = true;
      if (const char* convention = word_convention(extension)) {
        if (auto function = function_from_words(stem)) {
          if (*function == kNoLayer) return std::nullopt;
          return NameFunction{*function, convention};
        }
      }
      if (auto function = zuken_conductive(word)) return NameFunction{*function, kZuken};
    }
    bool hit = false;
    switch (rule.where) {
      case Where::Extension: hit = dot != std::string::npos && matches_whole(extension, rule.pattern); break;
      case Where::Word: hit = matches_whole(word, rule.pattern); break;
      case Where::DotWord: hit = word_dot != std::string_view::npos && matches_whole(word, rule.pattern); break;
      case Where::WordEnd: hit = ends_with_word(word, rule.pattern); break;
      case Where::Suffix: hit = ends_with_suffix(word, rule.pattern); break;
      case Where::Mark: hit = contains_mark(name, rule.pattern); break;
    }
    if (!hit) continue;
    // DipTrace writes ".gbr" files; the same words under another extension are only a name that says so.
    if (rule.convention == kDipTrace && extension != "gbr") return NameFunction{rule.function, "name"};
    return NameFunction{rule.function, rule.convention};
  }
  return std::nullopt;
}

std::optional<NameFunction> drill_function_by_name(std::string_view path) {
  const std::string lower = to_lower_ascii(path);
  for (std::string_view mark : {"npth", "nonplated", "non-plated", "non_plated", "unplated"}) {
    if (lower.find(mark) != std::string::npos) return NameFunction{"NonPlated,*,NPTH", "name"};
  }
  const std::string_view name = base_name_of(lower);
  // Zuken: "<board>_nplt.drl", "<board>_plt.drl".
  for (std::string_view mark : {"_nplt", "-nplt"}) {
    if (name.find(mark) != std::string::npos) return NameFunction{"NonPlated,*,NPTH", kZuken};
  }
  for (std::string_view mark : {"_plt", "-plt"}) {
    if (name.find(mark) != std::string::npos) return NameFunction{"Plated,*,PTH", kZuken};
  }
  if (name.ends_with(".npt")) return NameFunction{"NonPlated,*,NPTH", "OrCAD"};
  size_t at = lower.find("pth");
  if (at != std::string::npos && at > 0 && !(lower[at - 1] >= 'a' && lower[at - 1] <= 'z')) {
    return NameFunction{"Plated,*,PTH", "name"};
  }
  if (name.find("plated-drill") != std::string::npos) return NameFunction{"Plated,*,PTH", "gEDA"};
  return std::nullopt;
}

}  // namespace kestrow
