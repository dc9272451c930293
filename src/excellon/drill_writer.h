#pragma once
// The panel drill file: shifted copies of the board's drill body and the holes the panel adds (mouse-bites
// at the tabs and across the rails, tooling holes, eC registration holes). Coordinates are written in the
// file's unit, with 3 decimals for millimetres and 4 for inches; every statement ends with "\r\n".

#include "panel/panel_layout.h"
#include "panel/settings.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// The drill body shifted to the board at `column`, `row`: every number after an X or Y of a coordinate
/// statement moves by the column's and row's multiple of `pitch`. Stops before "M00" or "M30".
void drill_write_board(OutputFile& out, const LayerFile& drill, PointMM pitch, int column, int row);

/// The rows of mouse-bite holes at every tab of one board copy, on the edges that its flags mark as facing
/// a neighbour or rail (GAP_LEFT, GAP_RIGHT, GAP_BOTTOM, GAP_TOP).
void drill_write_tab_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout, const BoardCopy& copy,
                           double drill_mm);

/// Rows of mouse-bite holes across the left and right rails, level with the bottom edge of the lowest and
/// the top edge of the highest board row.
void drill_write_rail_bites(OutputFile& out, const LayerFile& drill, PointMM board_origin, PointMM panel_size,
                            double spacing_x, double spacing_y, double rail_x, double rail_y, double drill_mm);

/// The tooling holes, in the order given, with the tool of their diameter.
void drill_write_tooling_holes(OutputFile& out, const LayerFile& drill, const std::vector<PanelHole>& holes);

/// The two 3 mm registration holes of the eC stencil system on the centre line of the frame's rail.
void drill_write_registration_holes(OutputFile& out, const LayerFile& drill, PointMM board_origin,
                                    PointMM panel_size, double spacing_x, double spacing_y, double rail_x,
                                    double rail_y, const FrameSpec& frame);

/// The end of the drill file: "M30".
void drill_write_end(OutputFile& out);

}  // namespace kestrow
