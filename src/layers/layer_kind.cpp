/*
 * Maps the ways a Gerber or job file states its layer to a file-function text, and that text to a
 * LayerKind. Three extractors pull the text from a "%TF.FileFunction" attribute, from the same
 * attribute written in a "G04 #@!" comment, and from an older "%LN" layer name. A fourth infers it
 * from the file name's extension. layer_kind_of then classifies any such text, and every text the
 * layer-name and extension fallbacks return classifies to a kind other than Undetermined.
 */
#include "layers/layer_kind.h"

#include "layers/text.h"

namespace kestrow {

namespace {
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The side-dependent kinds: `top` when the text names the top side, else `bottom` when it names the bottom,
// else `neither`.
LayerKind by_side(std::string_view t, LayerKind top, LayerKind bottom, LayerKind neither) {
  // ",top" is tested before ",bot", so a text naming both, like "copper,l1,top,bot", is the top
  // side. The text arrives already lowercased from layer_kind_of.
  if (contains(t, ",top")) return top;
  if (contains(t, ",bot")) return bottom;
  return neither;
}
}  // namespace

// The text is compared lowercased, so "SOLDERMASK,Top" and "Soldermask,Top" agree. Only copper has
// a kind without a side (inner); a mask, legend or paste text naming no side is Undetermined.
LayerKind layer_kind_of(const std::optional<std::string>& file_function) {
  if (!file_function) return LayerKind::Undetermined;
  const std::string t = to_lower_ascii(*file_function);
  if (t == "profile,np" || t == "profile") return LayerKind::Profile;
  if (t.starts_with("copper")) return by_side(t, LayerKind::CopperTop, LayerKind::CopperBottom, LayerKind::CopperInner);
  if (t.starts_with("soldermask"))
    return by_side(t, LayerKind::SoldermaskTop, LayerKind::SoldermaskBottom, LayerKind::Undetermined);
  // Job files name legend and paste layers as their tools do ("SolderPaste,Top", "Silkscreen,Bot").
  if (t.starts_with("legend") || t.starts_with("silkscreen"))
    return by_side(t, LayerKind::LegendTop, LayerKind::LegendBottom, LayerKind::Undetermined);
  // "solderpaste" reaches this branch because it does not start with "soldermask".
  if (t.starts_with("paste") || t.starts_with("solderpaste"))
    return by_side(t, LayerKind::PasteTop, LayerKind::PasteBottom, LayerKind::Undetermined);
  // A file of plated and non-plated holes together is the board's plated drill file.
  if (t.starts_with("plated") || t.starts_with("mixedplating") || contains(t, ",pth")) return LayerKind::PlatedDrill;
  // "nonplated" does not start with "plated" and ",npth" does not contain ",pth", so no non-plated
  // text is caught by the plated test above. "other,x,npth" is non-plated through ",npth" alone.
  if (t.starts_with("nonplated") || contains(t, ",npth")) return LayerKind::NonPlatedDrill;
  return LayerKind::Undetermined;
}

// The first 16 characters are skipped without being compared, so the statement must begin with
// "%TF.FileFunction"; one no longer than that gives "". The closing "*%" is cut only when more
// than two characters remain, so ",*%" leaves "*%".
std::string file_function_from_attribute(std::string_view statement) {
  constexpr std::string_view kName = "%TF.FileFunction";
  std::string_view value = statement.size() > kName.size() ? statement.substr(kName.size()) : std::string_view();
  if (value.starts_with(',')) value.remove_prefix(1);
  if (value.size() > 2 && value.ends_with("*%")) value.remove_suffix(2);
  return std::string(value);
}

// Blanks may stand around "#@!", and blanks after the value are cut. The '*' is removed first, and
// only when it is the very last character: "...,Legend,Bot *" gives "Legend,Bot". The attribute
// name is matched case-sensitively.
std::optional<std::string> file_function_from_comment(std::string_view statement) {
  if (!statement.starts_with("G04")) return std::nullopt;
  std::string_view rest = statement.substr(3);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  if (!rest.starts_with("#@!")) return std::nullopt;
  rest.remove_prefix(3);
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  constexpr std::string_view kName = "TF.FileFunction";
  if (!rest.starts_with(kName)) return std::nullopt;
  rest.remove_prefix(kName.size());
  if (rest.starts_with(',')) rest.remove_prefix(1);
  if (rest.ends_with('*')) rest.remove_suffix(1);
  while (!rest.empty() && is_blank(rest.back())) rest.remove_suffix(1);
  return std::string(rest);
}

std::optional<std::string> file_function_from_layer_name(std::string_view statement) {
  if (!statement.starts_with("%LN")) return std::nullopt;
  // `n` keeps the closing "*%", which the prefix tests ignore. `bottom` is "bot" anywhere in the
  // name: "%LNSILKSCREEN_BOTTOM*%" is silk with bottom, so "Legend,Bot". Silk is tested before
  // mask, and a name that fits no prefix falls to the whole-name table below.
  const std::string n = to_lower_ascii(statement.substr(3));
  const bool bottom = contains(n, "bot");
  const bool silk = n.starts_with("silk") || n.starts_with("legend");
  if ((silk && !bottom) || n.starts_with("topsilk")) return "Legend,Top";
  if ((silk && bottom) || n.starts_with("botsilk")) return "Legend,Bot";
  const bool mask = n.starts_with("soldermask");
  if ((mask && !bottom) || n.starts_with("topmask")) return "Soldermask,Top";
  if ((mask && bottom) || n.starts_with("botmask")) return "Soldermask,Bot";
  if (n.starts_with("paste")) return bottom ? "Paste,Bot" : "Paste,Top";
  if (n.starts_with("copper")) return bottom ? "Copper,L*,Bot,Signal" : "Copper,L*,Top,Signal";
  for (std::string_view outline : {"profile", "contour", "boardoutline", "outline"}) {
    if (n.starts_with(outline)) return "Profile,NP";
  }
  // DipTrace names its layers "%LNTop*%", "%LNBottomMask*%", ...; FAB 3000 its outline "%LNko*%".
  std::string_view whole = n;
  // The table is matched against the whole name without "*%", and only exactly. So
  // "%LNBottomMask*%" matches "bottommask" while "%LNTopAssembly*%" matches nothing. "bottommask"
  // and "toppaste" get this far because no prefix test above fits them.
  if (whole.ends_with("*%")) whole.remove_suffix(2);
  struct Name {
    std::string_view name;
    const char* function;
  };
  static constexpr Name kWhole[] = {
      {"top", "Copper,L*,Top,Signal"},
      {"bottom", "Copper,L*,Bot,Signal"},
      {"bottommask", "Soldermask,Bot"},
      {"bottomsilk", "Legend,Bot"},
      {"toppaste", "Paste,Top"},
      {"bottompaste", "Paste,Bot"},
      {"ko", "Profile,NP"},
  };
  for (const Name& row : kWhole) {
    if (whole == row.name) return row.function;
  }
  return std::nullopt;
}

// Each row lists up to six extensions; the slots a row leaves out are empty views and are skipped.
std::optional<std::string> file_function_from_extension(std::string_view path) {
  struct Row {
    std::string_view extensions[6];
    const char* function;
  };
  static constexpr Row kRows[] = {
      {{".gto", ".sst", ".plc"}, "Legend,Top"},
      {{".gbo", ".ssb", ".pls"}, "Legend,Bot"},
      {{".gtp", ".spt", ".crc"}, "Paste,Top"},
      {{".gbp", ".spb", ".crs"}, "Paste,Bot"},
      {{".gts", ".smt", ".stc"}, "Soldermask,Top"},
      {{".gbs", ".smb", ".sts"}, "Soldermask,Bot"},
      {{".gtl", ".top", ".cmp"}, "Copper,L*,Top,Signal"},
      {{".gbl", ".bot", ".sol"}, "Copper,L*,Bot,Signal"},
      {{".g1", ".in1", ".ly2", ".g2", ".in2", ".ly3"}, "Copper,L*,Inr"},
      {{".gm1", ".fab", ".dim", ".gko", ".mil"}, "Profile,NP"},
  };
  // The extension is everything from the last '.', dot included, compared case-insensitively, so
  // "b.gtl.bak" has ".bak" and matches nothing. A '\' after that dot means the dot belongs to a
  // directory name, as in "rev.a\board", and the name has no extension.
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('\\', dot) != std::string_view::npos) return std::nullopt;
  const std::string_view extension = path.substr(dot);
  for (const Row& row : kRows) {
    for (std::string_view candidate : row.extensions) {
      if (!candidate.empty() && equals_ignore_case(extension, candidate)) return row.function;
    }
  }
  return std::nullopt;
}

}  // namespace kestrow
