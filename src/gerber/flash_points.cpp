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
  return code == 3 && (pos == s.size() || s[pos] == '*');
}

std::vector<FilePoint> flash_points(const LayerFile& layer) {
  std::vector<FilePoint> points;
  CopyState state = body_start_state(layer);
  for (size_t i = std::min(layer.header_count, layer.lines.size()); i < layer.lines.size(); ++i) {
    const std::string_view s = layer.lines[i].text;
    const FilePoint at = state.drawing.point;
    const StatementEffect e = track_statement(state, s);
    if (e.coordinate) {
      // A coordinate without a D code repeats the operation in force, a flash too.
      if (e.has_d ? is_flash(s) : e.operation == 3) points.push_back(e.next);
    } else if (e.sets_operation && state.operation == 3) {
      points.push_back(at);  // a bare "D03*" flashes where the point stands
    }
  }
  return points;
}

}  // namespace kestrow
