/*
 * Replays each body statement through the copy state tracker and collects the point of every
 * flash. A flash is an explicit D03, a bare D03 at the current point, or a coordinate that repeats
 * the D03 in force.
 */
#include "gerber/flash_points.h"

#include <algorithm>

#include "gerber/copy_state.h"

namespace kestrow {

bool is_flash(std::string_view s) {
  size_t d = s.rfind('D');
  if (d == std::string_view::npos) return false;
  size_t pos = d + 1;
  int32_t code = 0;
  read_int32(s, pos, code);
  // "X1Y1D03Y2*" is refused: its last D is followed by 'Y', not by the statement's end or '*'.
  return code == 3 && (pos == s.size() || s[pos] == '*');
}

std::vector<FilePoint> flash_points(const LayerFile& layer) {
  std::vector<FilePoint> points;
  CopyState state = body_start_state(layer);
  for (size_t i = std::min(layer.header_count, layer.lines.size()); i < layer.lines.size(); ++i) {
    const std::string_view s = layer.lines[i].text;
    // Taken before tracking, because a bare D03 flashes where the previous statement left the
    // point.
    const FilePoint at = state.drawing.point;
    StatementEffect e = track_statement(state, s);
    if (!e.coordinate) {
      take_bare_operation(e, state, at);
      if (e.coordinate && e.operation == 3) points.push_back(e.next);
    } else if (e.has_d ? is_flash(s) : e.operation == 3) {
      // A coordinate without a D code repeats the operation in force, a flash too.
      points.push_back(e.next);
    }
  }
  return points;
}

}  // namespace kestrow
