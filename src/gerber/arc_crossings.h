#pragma once
// Where a tab's gap crosses the arcs of a board outline: the fall-back for boards whose edge at the tab is
// round (a round board, rounded ends), where no straight stretch takes the tab.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gerber/drawing_state.h"
#include "layers/layer_store.h"
#include "layers/units.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// One arc draw of an outline in multi-quadrant mode, in file units.
struct ProfileArc {
  FilePoint start;
  FilePoint end;
  int64_t cx = 0, cy = 0;  // centre
  double radius = 0.0;
  bool clockwise = false;
  bool full = false;  // ends where it starts: the whole circle
  int32_t aperture = 0;
  size_t statement = 0;  // index of its statement in the layer's lines
};

/// The arc draws of the body. Arcs drawn in single-quadrant mode are left out: their offsets carry no sign,
/// and an outline that uses them is not cut.
std::vector<ProfileArc> collect_arcs(const LayerFile& profile);

/// How far along an arc (in radians, from its start in its own direction) the point lies.
double arc_param(const ProfileArc& arc, double x, double y);

/// The angle an arc sweeps (2 pi for a full circle).
double arc_sweep(const ProfileArc& arc);

/// Where one of a tab's two edge lines meets an arc.
struct ArcPoint {
  int arc = -1;      // index into the arc list
  FilePoint point;   // rounded to file units
  double param = 0;  // along the arc
};

/// One side of a tab (its lower or upper edge) on arcs: the crossings of the gap's two edge lines
/// (at the gap's start and at its end), and the stretches of arc the gap takes out.
struct ArcGapSide {
  ArcPoint at_lo;
  ArcPoint at_hi;
  /// Removed stretches: (arc index, from param, to param), from < to; a full circle's stretch may pass its
  /// start, then `to` exceeds 2 pi.
  struct Cut {
    int arc;
    double from;
    double to;
    FilePoint from_point;
    FilePoint to_point;
  };
  std::vector<Cut> cuts;
};

/// Both sides of a tab on arcs; `found` only when each of the gap's edge lines meets the outline's arcs at a
/// lowest and a highest point apart, and each side's two crossings lie on one arc or on two arcs that join.
struct ArcTabCrossings {
  bool found = false;
  ArcGapSide lower;
  ArcGapSide upper;
};

/// For an 'x' tab the arcs crossed by the vertical lines at its gap's ends (lowest and highest crossing),
/// for a 'y' tab those crossed by the horizontal lines. The gap is taken in the profile's units.
ArcTabCrossings find_arc_crossings(const std::vector<ProfileArc>& arcs, const LayoutTab& tab, Unit unit, int decimals);

/// The coordinate across the tab of a crossing: y for an 'x' tab, x for a 'y' tab.
inline int32_t across(const LayoutTab& tab, FilePoint p) { return tab.axis == 'x' ? p.y : p.x; }

}  // namespace kestrow
