#include "gerber/flash_points.h"

#include <algorithm>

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
  DrawingState state = start_drawing_state(layer);
  for (size_t i = std::min(layer.header_count, layer.lines.size()); i < layer.lines.size(); ++i) {
    std::string_view s = layer.lines[i].text;
    FilePoint next = state.point;
    if (!interpret_statement(state, s, next)) continue;
    state.point = next;
    if (is_flash(s)) points.push_back(next);
  }
  return points;
}

}  // namespace kestrow
