#pragma once
// Tab settling: where each tab is cut into the board outline — two straight edges, or whatever pieces its
// gap crosses (arcs, lines at any angle) — clear of the board's copper, and how far its bridges reach.
// Decided once here; the writers cut what is recorded.

#include <optional>
#include <string>
#include <vector>

#include "geometry/outline.h"
#include "geometry/point.h"
#include "geometry/rect.h"
#include "layers/units.h"
#include "panel/copper_keepout.h"
#include "panel/panel_layout.h"
#include "panel/tabs.h"

namespace kestrow {

/// Records where a tab meets its lower and upper edges (file units) and how far its bridges reach from
/// there: to the facing edge of a neighbour one spacing away, or to a rail's inner edge.
void set_bridges(LayoutTab& tab, int32_t lower_edge, int32_t upper_edge, const Rect& envelope, int64_t spacing_x,
                 int64_t spacing_y);

/// How a tab at its position is cut into the outline: into the two distinct straight edges its gap spans,
/// else into the pieces both its gap's lines cross on both sides; nothing when neither.
std::optional<TabCut> tab_cut(const LayoutTab& tab, const Outline& outline, const Grid& grid);

/// What the tabs are settled against besides the outline.
struct TabSurroundings {
  double spacing_x = 0.0;
  double spacing_y = 0.0;
  PointMM board_origin;     // the lower-left corner of the board's envelope (mm)
  BoardCopper copper;       // every copper layer of the board; none: no copper
  double clearance = 0.5;   // copper keeps this far from a tab's gap and bites (mm)
  double bite_reach = 0.0;  // how far the mouse-bite holes reach into the board (mm)
};

/// What settling did to a tab beyond placing it where it was asked for. Positions are offsets from the
/// board's left (for an 'x' tab) or bottom edge, as the user gives them.
struct TabChange {
  enum class Kind {
    Moved,       // a default tab moved off the middle of its edge
    Dropped,     // no cut takes the tab where it is
    NearCopper,  // kept, but its gap or bites come within the clearance of copper
  };
  Kind kind = Kind::Moved;
  char axis = 'x';
  double offset = 0.0;      // where the tab is now (moved: the new position)
  bool for_copper = false;  // moved: the edges took it where it stood, but too near copper
  bool straight = false;    // moved: onto two straight edges
  bool no_edge = false;     // dropped: its gap meets no edge at all
  bool by_default = false;  // dropped: placed by the program, which found no stretch for it
  std::string layer;        // near copper: the copper layer it comes near
};

/// The settled tabs and, in tab order, what was changed on the way.
struct TabSettling {
  std::vector<LayoutTab> tabs;
  std::vector<TabChange> changes;
  // For an axis whose tabs were all dropped: where the nearest one to the middle of the edge would fit
  // (an offset), if anywhere.
  std::optional<double> fits_x;
  std::optional<double> fits_y;
};

/// Settles the set-up tabs (positions as offsets from the board's left or bottom edge) against the outline
/// (read from the snapped and merged profile, on `grid`): each tab records the two distinct straight edges it
/// crosses, or the pieces it cuts, and its bridge lengths towards a neighbour and towards a rail. A default
/// tab goes to the nearest position where both its edges are cut cleanly and away from copper: two straight
/// edges first, else any pieces; a tab the user placed stays, with a change telling the copper it comes near.
/// A tab no cut takes is dropped.
TabSettling settle_tabs(const Outline& outline, const Grid& grid, const TabTable& tabs, const TabSurroundings& around);

}  // namespace kestrow
