#pragma once
// Copper a tab must keep clear of: breaking a tab off and drilling its mouse-bites tears the board's edge,
// and copper there would be torn with it.

#include <string>
#include <vector>

#include "geometry/point.h"

namespace kestrow {

/// One piece of copper in millimetres: the stretch a pen moves along (from == to for a flash), the pen's
/// half width and half height around each point of it.
struct CopperShape {
  PointMM from;
  PointMM to;
  PointMM half;
};

/// The copper of one layer, named for the messages. Indexed (index_copper), its first `sorted` shapes are
/// the short ones by the left edge of their boxes, none wider than `widest`; the long ones follow.
struct CopperLayer {
  std::string name;
  std::vector<CopperShape> shapes;
  size_t sorted = 0;
  double widest = 0.0;
};

/// Orders the layer's shapes for layer_too_near, which then looks only at the short shapes near a box
/// (and every long one) instead of every shape: a tab that moves along a large board's edge asks for
/// many boxes.
void index_copper(CopperLayer& layer);

/// An axis-parallel box in millimetres: the stretch of board a tab's gap and its bites take.
struct KeepOut {
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

/// The distance between a piece of copper and a box; 0 when they touch or overlap.
double copper_distance(const CopperShape& shape, const KeepOut& box);

/// The first layer (in list order) with copper nearer than `clearance` to any of the boxes; -1 when there
/// is none.
int layer_too_near(const std::vector<CopperLayer>& copper, const std::vector<KeepOut>& boxes, double clearance);

}  // namespace kestrow
