#include "gerber/aperture_extents.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "gerber/drawing_state.h"

namespace kestrow {

void read_aperture_extent(std::string_view s, double to_mm, ApertureExtents& extents) {
  if (!s.starts_with("%ADD")) return;
  size_t pos = 4;
  int32_t code = 0;
  if (!read_int32(s, pos, code)) return;
  ApertureExtent half;
  if (pos + 1 < s.size() && s[pos + 1] == ',' && std::string_view("CPRO").find(s[pos]) != std::string_view::npos) {
    const std::string numbers(s.substr(pos + 2));
    char* end = nullptr;
    const double first = std::strtod(numbers.c_str(), &end);
    double second = first;
    // A circle's and a polygon's second number is a hole or a vertex count, not a height.
    if (*end == 'X' && (s[pos] == 'R' || s[pos] == 'O')) second = std::strtod(end + 1, nullptr);
    if (std::isfinite(first) && std::isfinite(second) && first >= 0 && second >= 0) {
      half = {first / 2 * to_mm, second / 2 * to_mm, true};
    }
  }
  extents[code] = half;
}

}  // namespace kestrow
