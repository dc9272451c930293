/*
 * Places the panel's legend texts on its rails: the label first, then the V-CUT notes. The
 * fiducials, tooling holes and registration holes become obstacles. The label's box is built from
 * its pen, length and scale, then slid along its rail by clear_shift to the nearest free place
 * inside the clearance margins. The placed box then joins the obstacles, so the notes placed
 * afterwards keep clear of it. A label that is too long or finds no place ends the call with false
 * after an error; notes without room are left out with one warning.
 */
#include "driver/legend_texts.h"

#include <optional>

#include "gerber/rail_label.h"
#include "gerber/stroke_text.h"
#include "gerber/vcut_writer.h"
#include "layers/report.h"
#include "panel/layout_notes.h"
#include "panel/legend_room.h"

namespace kestrow {

namespace {

// Gives the rail's name for the error messages; any other edge gives an empty name.
const char* edge_name(Edge edge) {
  switch (edge) {
    case Edge::Bottom: return "bottom";
    case Edge::Top: return "top";
    case Edge::Left: return "left";
    case Edge::Right: return "right";
    default: return "";
  }
}

// The label's box: along its rail from its pen (backwards for a turned text), across the rail centred on
// the rail's centre line, as the em box is.
TextBox label_box(const LabelPlace& label, const PanelLayout& layout) {
  const PointMM low = layout.frame_origin;
  const PointMM high = {low.x + layout.panel_size.x, low.y + layout.panel_size.y};
  const double half = std::abs(label.scale) / 2;
  // A negative scale marks turned text, which runs backwards from its pen: pen 100, length 30,
  // scale -2 gives 70 to 100 along the rail and half 1 across it.
  const double from = label.scale > 0 ? label.pen : label.pen - label.length;
  const double to = from + label.length;
  switch (label.edge) {
    // Bottom and top rails run along x, so along_x is true; left and right rails run along y.
    case Edge::Bottom: return {from, low.y + layout.rail_y / 2 - half, to, low.y + layout.rail_y / 2 + half, true};
    case Edge::Top: return {from, high.y - layout.rail_y / 2 - half, to, high.y - layout.rail_y / 2 + half, true};
    case Edge::Left: return {low.x + layout.rail_x / 2 - half, from, low.x + layout.rail_x / 2 + half, to, false};
    default: return {high.x - layout.rail_x / 2 - half, from, high.x - layout.rail_x / 2 + half, to, false};
  }
}

}  // namespace

bool settle_legend_texts(PanelLayout& layout, const PanelSettings& s, const StrokeFont& font) {
  LegendObstacles obstacles = rail_obstacles(layout.fiducials, layout.tooling_holes, layout.registration_holes);
  const PointMM low = layout.frame_origin;
  const PointMM high = {low.x + layout.panel_size.x, low.y + layout.panel_size.y};
  if (s.label.edge != Edge::None) {
    layout.label = place_rail_label(s.label, layout.frame_origin, layout.panel_size, s.rail_x, s.rail_y, font);
    LabelPlace& label = layout.label;
    // A text longer than its rail would run off the panel; it is not cut short behind the user's back.
    const double rail = rail_length(label.edge, layout.panel_size);
    // The stroke width counts toward the length: a 98 mm text with a 0.2 mm stroke needs 98.2 mm
    // and fails on a 98 mm rail.
    if (label.edge != Edge::None && label.length + label.stroke > rail) {
      report(Error, "The label is %.2f mm long, longer than its %s rail of %.2f mm; shorten the text.",
             label.length + label.stroke, edge_name(label.edge), rail);
      return false;
    }
    if (label.edge != Edge::None) {
      const TextBox box = label_box(label, layout);
      // The free range is the panel's extent along the rail's axis, shrunk by kLegendClearance at
      // both ends.
      const std::optional<double> shift = clear_shift(box, obstacles, (box.along_x ? low.x : low.y) + kLegendClearance,
                                                      (box.along_x ? high.x : high.y) - kLegendClearance);
      if (!shift) {
        report(Error,
               "The label (%.2f mm long) finds no place on its %s rail clear of the fiducials and tooling holes; "
               "shorten the text.",
               label.length, edge_name(label.edge));
        return false;
      }
      // The pen and the box move by the same shift, so the obstacle recorded for the notes is
      // where the label is actually drawn.
      label.pen += *shift;
      TextBox placed = box;
      (placed.along_x ? placed.xmin : placed.ymin) += *shift;
      (placed.along_x ? placed.xmax : placed.ymax) += *shift;
      obstacles.texts.push_back(placed);
    }
  }
  if (s.vcut.note_height > 0.0) {
    VcutNoteRoom room;
    // A rail at or below kPresent counts as no rail and is passed as 0.
    room.side_rail = s.rail_x > kPresent ? s.rail_x : 0.0;
    room.end_rail = s.rail_y > kPresent ? s.rail_y : 0.0;
    room.low = low;
    room.high = high;
    // The note's width is its measured text scaled by the note height.
    room.length = measure_text(font, kVcutNote) * s.vcut.note_height;
    room.em_middle = (font.descent - font.ascent) / 2;
    layout.vcut_notes = place_vcut_notes(layout.cut_lines, s.vcut, room, obstacles);
    if (layout.vcut_notes.left_out > 0) {
      report(Warning,
             "%zu V-CUT note(s) find no place on their rail clear of the fiducials, tooling holes and the label: "
             "left out.",
             layout.vcut_notes.left_out);
    }
  }
  return true;
}

}  // namespace kestrow
