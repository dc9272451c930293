#pragma once
// The panel as settled once at the end of the analysis: every board copy with the tabs that hold it, the
// frame and its rails, in millimetres and independent of any file format. Writers only serialise it.

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/crossings.h"
#include "geometry/outline.h"
#include "layers/units.h"
#include "panel/board_edge_flags.h"
#include "panel/copper_keepout.h"
#include "panel/layout_fiducials.h"
#include "panel/layout_holes.h"
#include "panel/layout_label.h"
#include "panel/layout_notes.h"
#include "panel/layout_rails.h"
#include "panel/layout_stencil.h"
#include "panel/settings.h"
#include "panel/vcut_lines.h"

namespace kestrow {

/// One copy of the board in the panel.
struct BoardCopy {
  int column = 0;                  // counted rightward from 0
  int row = 0;                     // counted upward from 0
  PointMM offset;                  // added to the board's own coordinates: column and row times the pitch
  BoardEdgeFlags flags = 0;        // which edges face a neighbour or a rail
  BoardEdgeFlags scored = 0;       // which of them lie on V-cut lines (GAP_ bits): not routed
  std::vector<HoleRow> tab_bites;  // the mouse-bite rows at this copy's tabs
};

/// How a tab is cut into the board outline, as settled: into two straight axis-parallel edges (indices into
/// the outline's segments), or into whatever pieces its gap's lines cross (the stretches it takes out on
/// either side: arcs, or lines at any angle).
struct TabCut {
  bool on_pieces = false;
  int lower_edge = -1;
  int upper_edge = -1;
  EdgeCrossings crossed;
};

/// A tab settled against the board outline: where its gap runs, where it crosses the board's lower and upper
/// edges, how it is cut into the outline, and how far its bridges reach.
struct LayoutTab {
  char axis = 'x';            // 'x': on the bottom and top edges, placed along x; 'y': on the left and right edges
  double position = 0.0;      // centre along the edge, in the board's own coordinates (mm)
  double span = 0.0;          // length of the gap along the edge: tab width plus twice the radius (mm)
  double radius = 0.0;        // mill radius of the gap's fillets (mm)
  double lower_offset = 0.0;  // where the tab crosses the lower (bottom or left) edge, from the board origin (mm)
  double upper_offset = 0.0;  // the same for the upper (top or right) edge (mm)
  double lower_slope = 0.0;   // how far the lower edge rises across per millimetre along the gap
  double upper_slope = 0.0;   // the same for the upper edge
  // The crossings and bridge lengths in the profile's own integer coordinates: the profile writer cuts
  // exactly those statements of the outline, which a round trip through millimetres could miss by a unit.
  int32_t lower_edge = 0;
  int32_t upper_edge = 0;
  int32_t lower_bridge_to_board = 0;  // from the lower crossing to the facing edge of the neighbour below
  int32_t lower_bridge_to_rail = 0;   // from the lower crossing to the rail's inner edge
  int32_t upper_bridge_to_board = 0;
  int32_t upper_bridge_to_rail = 0;
  TabCut cut;

  double gap_start() const { return position - span / 2; }
  double gap_end() const { return position + span / 2; }
};

/// Everything the writers place on the panel. Coordinates are in the board's own coordinate system: the
/// copy at column 0, row 0 lies where the board lies in its files. The analysis measures the board into it
/// (origin, size, outline, grid, pitch, panel size); lay_out_panel places the rest around that board.
struct PanelLayout {
  int columns = 1;
  int rows = 1;
  PointMM board_origin;  // lower-left corner of the profile's bounding box
  PointMM board_size;
  Outline outline;           // the board's outline, read once from the profile (on its grid)
  Grid profile_grid;         // the profile's unit and decimals: the outline's and the tab cuts' coordinates
  std::string profile_name;  // the profile layer the outline was read from
  BoardCopper copper;        // the board's copper, read with the layers kept to the board; none: read when
                             // the tabs are settled
  PointMM pitch;             // board size plus spacing: the step from one copy to the next
  PointMM panel_size;        // outer size of the panel, rails included
  PointMM frame_origin;      // lower-left corner of the panel
  double spacing_x = 0.0;    // between boards, and between the boards and the rails
  double spacing_y = 0.0;
  double rail_x = 0.0;              // width of the left and right rails; none at 1e-6 mm or less
  double rail_y = 0.0;              // width of the bottom and top rails
  std::vector<BoardCopy> copies;    // in output order: rows upward, and within a row the columns rightward
  std::vector<LayoutTab> tabs;      // 'x' tabs before 'y' tabs, each axis by position
  std::vector<Fiducial> fiducials;  // both sides, top first
  std::vector<PanelHole> tooling_holes;
  std::vector<PanelHole> registration_holes;  // eC stencil frame only
  MouseBites mouse_bites;                     // the rail rows and what the tab rows need
  RailCopper rail_copper;
  StencilLayout stencil;
  LabelPlace label;
  VcutNotes vcut_notes;            // placed with the label, clear of it and of the rail features
  bool cut_x = false;              // V-cut at X positions (between columns): the boards abut across x
  bool cut_y = false;              // V-cut at Y positions (between rows)
  std::vector<CutLine> cut_lines;  // every V-cut line, edge to edge of the panel

  bool has_side_rails() const { return rail_x > kPresent; }
  bool has_end_rails() const { return rail_y > kPresent; }
};

/// The layout's grid, copies, frame, fiducials, tooling and registration holes, rail copper and stencil frame
/// from the checked settings, around the board already measured into `layout`. Its tabs are settled against
/// the outline separately, and with them the mouse-bites (place_mouse_bites); the label needs the font's
/// measure of its text.
void lay_out_panel(const PanelSettings& settings, PanelLayout& layout);

/// The bridge length of `tab` on its lower or upper side for a board with `flags`: towards the rail when
/// that side faces one, else towards the neighbouring board (profile units).
int32_t bridge_length(const LayoutTab& tab, bool upper, BoardEdgeFlags flags);

}  // namespace kestrow
