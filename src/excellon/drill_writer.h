#pragma once
// The panel drill file: shifted copies of the board's drill body and the holes the panel adds (mouse-bites
// at the tabs and across the rails, tooling holes, eC registration holes). Coordinates are written in the
// file's unit, with 3 decimals for millimetres and 4 for inches; every statement ends with "\r\n".

#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// The drill body shifted to the board `copy`: every number after an X or Y of a coordinate statement moves
/// by the copy's offset. Stops before "M00" or "M30".
void drill_write_board(OutputFile& out, const LayerFile& drill, const BoardCopy& copy);

/// The rows of mouse-bite holes at the tabs of one board copy, after the tool selection they share. Names a
/// tab too narrow for one hole instead, for every copy, and writes nothing without tabs or a drill.
void drill_write_tab_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout, const BoardCopy& copy);

/// The rows of mouse-bite holes across the left and right rails, or a message naming side rails too narrow
/// for one hole; nothing on panels the layout gives no rail bites.
void drill_write_rail_bites(OutputFile& out, const LayerFile& drill, const PanelLayout& layout);

/// Holes of one diameter (the tooling holes, the eC registration holes), in the order given, after the
/// selection of the tool of their diameter.
void drill_write_holes(OutputFile& out, const LayerFile& drill, const std::vector<PanelHole>& holes);

/// The end of the drill file: "M30".
void drill_write_end(OutputFile& out);

}  // namespace kestrow
