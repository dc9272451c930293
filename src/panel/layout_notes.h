#pragma once
// Where the "V-CUT" notes stand on the rails: beside both ends of every cut line that ends on a rail,
// moved along the rail when a fiducial, a hole, the label or another note is in the way.

#include <cstddef>
#include <vector>

#include "panel/legend_room.h"
#include "panel/settings.h"
#include "panel/vcut_lines.h"

namespace kestrow {

/// One note as placed. Text coordinates in em map to the panel as (pen + height * x, baseline + height * y)
/// when it runs along x (bottom and top rails), else as (baseline - height * y, pen + height * x).
struct VcutNote {
  bool along_x = true;
  double baseline = 0.0;  // across the rail (mm)
  double pen = 0.0;       // where the text starts along the rail (mm)
};

/// The notes of the panel.
struct VcutNotes {
  double height = 0.0;  // one em (mm); 0: no notes
  double stroke = 0.0;  // the diameter of the legend aperture that traces them
  std::vector<VcutNote> notes;
  size_t left_out = 0;  // notes that found no room on their rail
};

/// What the notes are placed from (mm).
struct VcutNoteRoom {
  double side_rail = 0.0;  // width of the left and right rails (0: none)
  double end_rail = 0.0;   // width of the bottom and top rails (0: none)
  PointMM low, high;       // the panel's lower-left and upper-right corners
  double length = 0.0;     // the note's advance along its rail
  double em_middle = 0.0;  // where the baseline lies from the em box's middle, in em (descent - ascent) / 2
};

/// A note beside both ends of every line that ends on a rail, a little apart from the line on the side
/// towards the panel's middle, centred across the rail; where that place is taken (`obstacles`), the
/// nearest free place along the rail that crosses no cut line. A note without one is left out and counted.
/// The cut lines and each note placed join `obstacles`.
VcutNotes place_vcut_notes(const std::vector<CutLine>& lines, const VcutAxes& axes, const VcutNoteRoom& room,
                           LegendObstacles& obstacles);

}  // namespace kestrow
