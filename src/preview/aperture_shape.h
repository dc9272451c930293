#pragma once
// The shapes of Gerber apertures as SVG path data in millimetres, centred on the aperture's origin.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow::preview {

/// One filled piece of an aperture: dark pieces add, clear ones (a macro's exposure off) erase what the
/// earlier pieces drew. Each piece is filled with the even-odd rule (that is how standard holes cut).
struct ShapePart {
  bool dark = true;
  std::string d;
};

/// What an aperture looks like and how a draw with it is swept.
struct ApertureShape {
  std::vector<ShapePart> parts;
  /// A solid circle's diameter: draws are round-capped strokes of this width. Negative for other shapes.
  double circle_diameter = -1;
  /// A solid rectangle's width and height: draws sweep the rectangle along the line.
  bool rectangle = false;
  double width = 0;
  double height = 0;
  /// A stroke width for draws with any other shape (the smaller side of its extent).
  double draw_width = 0;
};

/// The standard aperture `name` ("C", "R", "O", "P") with its parameters already in millimetres, except
/// the polygon's vertex count and rotation. None for an unknown name or parameters it cannot draw.
std::optional<ApertureShape> standard_aperture(std::string_view name, std::span<const double> parameters);

/// An aperture macro's body: the statements between the name and the closing '%', without the '*'s.
struct ApertureMacro {
  std::string name;
  std::vector<std::string> statements;
};

/// Reads "AMname*stmt*stmt*" (the inside of the extended command). None without a name.
std::optional<ApertureMacro> read_aperture_macro(std::string_view command);

/// The macro instantiated with `parameters` ($1, $2, ...) in file units; `scale` turns file units into
/// millimetres. Primitives: 1 circle, 4 outline, 5 polygon, 7 thermal, 20 vector line, 21 centre line.
/// Others (comments, unknown codes) draw nothing.
ApertureShape macro_aperture(const ApertureMacro& macro, std::span<const double> parameters, double scale);

/// Path data for a circle of radius `r` around (cx, cy), as two half arcs.
void append_circle_path(std::string& d, double cx, double cy, double r);

}  // namespace kestrow::preview
