#pragma once
// Copper a tab must keep clear of: breaking a tab off and drilling its mouse-bites tears the board's edge,
// and copper there would be torn with it.

#include <cstddef>
#include <cstdint>
#include <memory>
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

/// Where a layer's shapes lie (index_copper): the layer's extent cut into square cells, each listing the
/// shapes that reach into it; a shape that would fill too many cells is listed in `everywhere` instead.
struct CopperCells {
  double x0 = 0.0, y0 = 0.0, cell = 0.0;  // the lower-left corner of cell 0 and each cell's side
  double per_mm = 0.0;                    // 1 / cell
  size_t columns = 0, rows = 0;           // none: no index, every shape is looked at
  std::vector<uint32_t> start;            // cell c's shapes: listed[start[c]] to listed[start[c + 1]]
  std::vector<uint32_t> listed;
  std::vector<uint32_t> everywhere;  // looked at for every box
};

/// The copper of one layer, named for the messages, and its index once index_copper has made it.
struct CopperLayer {
  std::string name;
  std::vector<CopperShape> shapes;
  CopperCells cells{};
};

/// The copper of every copper layer of a board, read once and shared by the layouts that settle tabs on it.
using BoardCopper = std::shared_ptr<const std::vector<CopperLayer>>;

/// Indexes the layer's shapes for layer_too_near, which then looks only at the shapes in the cells a box
/// reaches instead of every shape: a tab that moves along a large board's edge asks for many boxes.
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
