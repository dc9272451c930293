#pragma once
// Where the holes the panel adds to the non-plated drill file go: the tooling holes in the rail corners, the
// eC registration holes and the mouse-bite rows at the tabs and across the side rails.

#include <vector>

#include "panel/anchored_point.h"
#include "panel/settings.h"

namespace kestrow {

struct PanelLayout;

/// What a hole of the panel is for.
enum class HoleKind { Tooling, Registration, MouseBite };

/// A hole the panel adds to the non-plated drill file.
struct PanelHole {
  HoleKind kind = HoleKind::Tooling;
  AnchoredPoint at;
  double diameter = 0.0;  // mm
};

/// A row of `count` equally spaced holes of one diameter: the first at `first`, each next one `step` mm
/// further along x (axis 'x') or y ('y'), and the whole row moved by `shift`. The drill writer converts
/// the anchor, the offset, the step and the shift to file units one by one and adds them in that order.
struct HoleRow {
  HoleKind kind = HoleKind::MouseBite;
  AnchoredPoint first;
  char axis = 'x';
  double step = 0.0;
  double rise = 0.0;  // how far each next hole lies across the row's axis (an edge that is not level)
  int count = 0;
  PointMM shift;
  double diameter = 0.0;  // mm
};

/// The mouse-bite holes. The rows at the tabs belong to each board copy (BoardCopy::tab_bites); a row that
/// cannot hold one hole of the drill is not placed, and the drill writer names it in its place.
struct MouseBites {
  double diameter = 0.0;           // the mouse-bite drill (mm)
  bool at_tabs = false;            // there are tabs and a drill: every copy's drill output selects the tool
  bool tab_too_narrow = false;     // the tabs are narrower than one hole and its edge allowance
  bool at_rails = false;           // both rail pairs and a drill: the side rails get rows
  bool rail_too_narrow = false;    // the side rails are narrower than one hole
  std::vector<HoleRow> rail_rows;  // across the left and right rails, level with the outer board edges
};

/// The four tooling holes on the rail centre lines near the panel's corners, in drilling order: bottom
/// left, bottom right, top left, top right. Where one kind of rail is missing, the other kind's width sets
/// the inset in both directions. None without rails or without a tooling size.
std::vector<PanelHole> place_tooling_holes(const PanelSettings& settings, PointMM board_origin, PointMM panel_size);

/// The two 3 mm registration holes of an eC stencil frame, on the centre line of the frame's rail (the
/// right rail when the frame names none), `frame.distance` apart and centred on the panel. None without
/// an eC frame.
std::vector<PanelHole> place_registration_holes(const PanelSettings& settings, PointMM board_origin,
                                                PointMM panel_size);

/// The mouse-bite rows of `layout` for the settings' drill: at each tab of each copy, on the edges the copy's
/// flags mark as facing a neighbour or rail, and across the side rails when the panel has both rail pairs
/// and no V-cut (the cut lines part the rails; bites there would only weaken the frame). Needs the layout's
/// settled tabs; a drill of 0 places none.
void place_mouse_bites(PanelLayout& layout, const PanelSettings& settings);

}  // namespace kestrow
