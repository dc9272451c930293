#include "panel/layout_notes.h"

#include <optional>

namespace kestrow {

namespace {
constexpr double kNoteGap = 0.5;  // mm between a line and its note
}  // namespace

VcutNotes place_vcut_notes(const std::vector<CutLine>& lines, const VcutAxes& axes, const VcutNoteRoom& room,
                           LegendObstacles& obstacles) {
  VcutNotes placed;
  if (axes.note_height <= 0.0) return placed;
  placed.height = axes.note_height;
  // A note reads beside its line, never across it or another.
  obstacles.lines.insert(obstacles.lines.end(), lines.begin(), lines.end());
  placed.stroke = axes.note_stroke;
  const double half = placed.height / 2;
  const double middle_x = (room.low.x + room.high.x) / 2;
  const double middle_y = (room.low.y + room.high.y) / 2;
  for (const CutLine& line : lines) {
    // A vertical line ends on the bottom and top rails, a horizontal one on the side rails.
    const double rail = line.vertical ? room.end_rail : room.side_rail;
    if (rail <= 0.0) continue;
    const double middle = line.vertical ? middle_x : middle_y;
    const double pen = line.at < middle ? line.at + kNoteGap : line.at - kNoteGap - room.length;
    const double low = line.vertical ? room.low.x : room.low.y;
    const double high = line.vertical ? room.high.x : room.high.y;
    for (double centre : {line.from + rail / 2, line.to - rail / 2}) {
      TextBox box;
      box.along_x = line.vertical;
      if (box.along_x) {
        box = {pen, centre - half, pen + room.length, centre + half, true};
      } else {
        box = {centre - half, pen, centre + half, pen + room.length, false};
      }
      const std::optional<double> shift = clear_shift(box, obstacles, low + kLegendClearance, high - kLegendClearance);
      if (!shift) {
        ++placed.left_out;
        continue;
      }
      if (box.along_x) {
        box.xmin += *shift;
        box.xmax += *shift;
      } else {
        box.ymin += *shift;
        box.ymax += *shift;
      }
      obstacles.texts.push_back(box);
      // Puts the middle of the em box on the rail's centre line.
      const double offset = room.em_middle * placed.height;
      placed.notes.push_back({line.vertical, line.vertical ? centre + offset : centre - offset, pen + *shift});
    }
  }
  return placed;
}

}  // namespace kestrow
