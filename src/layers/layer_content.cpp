/*
 * Finds the layer that a Gerber file's own statements name when it carries no file function.
 * header_layer_comment takes the value out of one "G04 Layer:" comment, and
 * function_from_header_layers judges all such values of one file together. It reads a list holding
 * any '/' as Allegro class/subclass pairs and otherwise takes a lone file name. For Allegro,
 * film_of sorts each pair into a Film, allegro_film keeps the single layer film (or the outline
 * alone), and film_function turns it into file-function text. File names and "%IN" image names go
 * to gerber_function_from_name.
 */
#include "layers/layer_content.h"

#include "layers/text.h"

namespace kestrow {

namespace {

// Strips is_blank characters from both ends and returns a view into `text`, so the result is valid
// only while that text is.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// What one Allegro class/subclass pair of a film contributes.
enum class Film {
  Support,
  Other,
  Outline,
  CopperTop,
  CopperBottom,
  CopperInner,
  MaskTop,
  MaskBottom,
  PasteTop,
  PasteBottom,
  LegendTop,
  LegendBottom
};

// Letters are folded by ASCII only, so "etch/top" and "ETCH/TOP" sort alike. With no '/', `slash`
// is npos and npos + 1 wraps to 0, so class and subclass are both the whole name. The subclass
// tests come before the PIN and VIA CLASS test: "PIN/SOLDERMASK_TOP" is MaskTop while "PIN/TOP" is
// Support. Under ETCH or CONDUCTOR, any subclass but TOP or BOTTOM (say "ETCH/L2") is an inner
// layer.
Film film_of(std::string_view layer) {
  const std::string upper = [&] {
    std::string u(layer);
    for (char& c : u) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
  }();
  const size_t slash = upper.find('/');
  const std::string_view name = upper;
  const std::string_view klass = trimmed(name.substr(0, slash));
  const std::string_view sub = trimmed(name.substr(slash + 1));
  if (klass == "ETCH" || klass == "CONDUCTOR") {
    return sub == "TOP" ? Film::CopperTop : sub == "BOTTOM" ? Film::CopperBottom : Film::CopperInner;
  }
  if (sub == "SOLDERMASK_TOP") return Film::MaskTop;
  if (sub == "SOLDERMASK_BOTTOM") return Film::MaskBottom;
  if (sub == "PASTEMASK_TOP") return Film::PasteTop;
  if (sub == "PASTEMASK_BOTTOM") return Film::PasteBottom;
  if (sub == "SILKSCREEN_TOP") return Film::LegendTop;
  if (sub == "SILKSCREEN_BOTTOM") return Film::LegendBottom;
  if (klass == "BOARD GEOMETRY" && (sub == "OUTLINE" || sub == "DESIGN_OUTLINE")) return Film::Outline;
  // Pins and vias go on every copper film of their side; they name no layer of their own.
  if (klass == "PIN" || klass == "VIA CLASS") return Film::Support;
  return Film::Other;
}

// Gives the text in the form the file-function attribute takes. Support and Other have none and
// give nullptr, which allegro_film never passes on, since it calls this only for a layer film or
// the outline.
const char* film_function(Film film) {
  switch (film) {
    case Film::CopperTop: return "Copper,L*,Top,Signal";
    case Film::CopperBottom: return "Copper,L*,Bot,Signal";
    case Film::CopperInner: return "Copper,L*,Inr";
    case Film::MaskTop: return "Soldermask,Top";
    case Film::MaskBottom: return "Soldermask,Bot";
    case Film::PasteTop: return "Paste,Top";
    case Film::PasteBottom: return "Paste,Bot";
    case Film::LegendTop: return "Legend,Top";
    case Film::LegendBottom: return "Legend,Bot";
    case Film::Outline: return "Profile,NP";
    default: return nullptr;
  }
}

// An Allegro film: one layer when its class/subclass pairs name one. The board outline goes on many films
// beside their layer; a film of the outline alone is the profile, one with drawing layers beside it is not.
std::optional<NameFunction> allegro_film(const std::vector<std::string>& layers) {
  // `layer` holds the one layer film seen so far; `outline` and `other` only record whether such
  // pairs appeared at all.
  std::optional<Film> layer;
  bool outline = false;
  bool other = false;
  for (const std::string& text : layers) {
    const Film film = film_of(text);
    if (film == Film::Support) continue;
    if (film == Film::Other) {
      other = true;
    } else if (film == Film::Outline) {
      outline = true;
    } else if (layer && *layer != film) {
      return std::nullopt;
    } else {
      layer = film;
    }
  }
  // A layer film wins over any outline or other pairs beside it: {"ETCH/TOP", "PIN/TOP", "BOARD
  // GEOMETRY/OUTLINE"} gives "Copper,L*,Top,Signal".
  if (layer) return NameFunction{film_function(*layer), "Allegro"};
  // {"BOARD GEOMETRY/OUTLINE"} alone gives "Profile,NP". Adding a pair such as "BOARD
  // GEOMETRY/DIMENSION", which is Other, gives nothing.
  if (outline && !other) return NameFunction{film_function(Film::Outline), "Allegro"};
  return std::nullopt;
}

}  // namespace

std::optional<NameFunction> function_from_image_name(std::string_view statement) {
  if (!statement.starts_with("%IN")) return std::nullopt;
  std::string_view name = statement.substr(3);
  if (name.ends_with("*%")) name.remove_suffix(2);
  name = trimmed(name);
  // TARGET 3001!: "16=Copper top(X.Top)".
  const size_t open = name.rfind("(X.");
  if (open != std::string_view::npos && name.ends_with(')')) {
    // For "16=Copper top(X.Top)", size is 20 and open is 13, so substr(16, 3) is "Top" and "X.Top"
    // is looked up. Only its function is kept, paired with "TARGET 3001!". A miss gives nothing,
    // without trying the whole name.
    const std::string file = "X." + std::string(name.substr(open + 3, name.size() - open - 4));
    if (auto named = gerber_function_from_name(file)) return NameFunction{named->function, "TARGET 3001!"};
    return std::nullopt;
  }
  // A name with no '.' is not looked up as a file name at all.
  if (name.find('.') == std::string_view::npos) return std::nullopt;
  return gerber_function_from_name(name);
}

// "G04 Layer : EtchLayer2Bottom.gdo*" gives "EtchLayer2Bottom.gdo". "layer" may be in any case and
// only one trailing '*' is dropped. The result views `statement`, which must outlive it.
std::optional<std::string_view> header_layer_comment(std::string_view statement) {
  if (!statement.starts_with("G04")) return std::nullopt;
  std::string_view rest = trimmed(statement.substr(3));
  if (!starts_with_ignore_case(rest, "layer")) return std::nullopt;
  rest = trimmed(rest.substr(5));
  if (!rest.starts_with(':')) return std::nullopt;
  rest.remove_prefix(1);
  if (rest.ends_with('*')) rest.remove_suffix(1);
  rest = trimmed(rest);
  if (rest.empty()) return std::nullopt;
  return rest;
}

// One entry with '/' is enough to read every entry as Allegro pairs. Without one, several names
// give nothing, and so does a single name with no '.'.
std::optional<NameFunction> function_from_header_layers(const std::vector<std::string>& layers) {
  if (layers.empty()) return std::nullopt;
  for (const std::string& layer : layers) {
    if (layer.find('/') != std::string::npos) return allegro_film(layers);
  }
  // Mentor names the file: "G04 Layer : EtchLayer2Bottom.gdo*".
  if (layers.size() == 1 && layers.front().find('.') != std::string::npos) {
    return gerber_function_from_name(layers.front());
  }
  return std::nullopt;
}

}  // namespace kestrow
