#include "gerber/hole_pads.h"

#include <optional>
#include <string_view>

#include "layers/text.h"

namespace kestrow {

namespace {

// The aperture function an attribute statement sets, with the part that names the function only
// ("ComponentPad" of "ComponentPad" or "SMDPad" of "SMDPad,CuDef"); nothing for any other statement.
std::optional<std::string_view> aperture_function_of(std::string_view s) {
  constexpr std::string_view kName = "TA.AperFunction,";
  if (s.starts_with('%')) {
    s.remove_prefix(1);
  } else if (s.starts_with("G04")) {
    s.remove_prefix(3);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    if (!s.starts_with("#@!")) return std::nullopt;
    s.remove_prefix(3);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  if (!s.starts_with(kName)) return std::nullopt;
  s.remove_prefix(kName.size());
  return s.substr(0, s.find_first_of(",*%"));
}

// Whether a statement ends the aperture attributes in force: "%TD*%", "%TD.AperFunction*%" or their
// comment forms.
bool deletes_aperture_function(std::string_view s) {
  if (s.starts_with("G04")) {
    s.remove_prefix(3);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    if (!s.starts_with("#@!")) return false;
    s.remove_prefix(3);
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  } else if (s.starts_with('%')) {
    s.remove_prefix(1);
  } else {
    return false;
  }
  return s.starts_with("TD*") || s.starts_with("TD.AperFunction*");
}

bool is_hole_pad(std::string_view function) {
  return function == "ComponentPad" || function == "ViaPad" || function == "CastellatedPad";
}

}  // namespace

bool gerber_has_hole_pads(const LayerFile& copper) {
  bool hole_pad = false;  // the aperture function in force names a pad on a hole
  for (const LayerLine& line : copper.lines) {
    std::string_view s = line.text;
    if (auto function = aperture_function_of(s)) {
      hole_pad = is_hole_pad(*function);
    } else if (deletes_aperture_function(s)) {
      hole_pad = false;
    } else if (hole_pad && s.starts_with("%AD")) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrow
