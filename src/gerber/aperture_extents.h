#pragma once
// How far an aperture's image reaches from the point it is flashed at or drawn through. Both the copper the
// tabs keep clear of and the objects that must stay on the board are measured with it, so the two never
// disagree on how far an object reaches.

#include <cstdint>
#include <map>
#include <string_view>

namespace kestrow {

/// Half the width and height of an aperture's image in millimetres; `known` is false for a macro or a block,
/// whose size cannot be told from its definition.
struct ApertureExtent {
  double x = 0.0;
  double y = 0.0;
  bool known = false;
};

using ApertureExtents = std::map<int32_t, ApertureExtent>;

/// Reads one aperture definition ("%ADD<n>...") into `extents`, in a layer whose unit is `to_mm`
/// millimetres: "C,<d>...", "R,<w>X<h>...", "O,<w>X<h>...", "P,<outer diameter>..." have a size; any other
/// template has none that can be told. Other statements are left alone.
void read_aperture_extent(std::string_view statement, double to_mm, ApertureExtents& extents);

}  // namespace kestrow
