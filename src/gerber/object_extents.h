#pragma once
// What a Gerber body puts on film, object by object: each draw, flash and region with the statements that
// make it and the box it covers, the aperture's size included. The panel decides from these boxes which
// objects stay with the board.

#include <cstddef>
#include <functional>

#include "geometry/point.h"
#include "layers/layer_store.h"

namespace kestrow {

/// An axis-parallel box in millimetres.
struct BoxMM {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

/// Widens `box` to cover `other` as well.
void widen(BoxMM& box, const BoxMM& other);

/// One object of a body.
struct GerberObject {
  size_t first = 0;  // its first statement (a region's G36)
  size_t last = 0;   // its last statement (a region's G37)
  bool region = false;
  bool flash = false;
  Point from, to;            // a draw's ends in file units, a flash's point in both; a region's are left at 0
  BoxMM box;                 // what it covers, its aperture's image included
  bool extent_known = true;  // false when its aperture's size cannot be told (a macro, a block): `box` then
                             // holds the points it was drawn through only
};

/// Calls `take` with every object of the layer's body in file order, up to "M02*". False, without a call,
/// for a body that cannot be read object by object: no coordinate format, or step-and-repeat and block
/// apertures, whose images lie elsewhere than their statements say.
bool for_each_object(const LayerFile& layer, const std::function<void(const GerberObject&)>& take);

}  // namespace kestrow
