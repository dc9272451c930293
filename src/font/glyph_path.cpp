// The SVG path data of one glyph, as strokes in em units.

#include <cmath>

#include "font/stroke_font.h"
#include "font/svg_number.h"

namespace kestrow {

namespace {

bool is_separator(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

size_t skip_separators(std::string_view text, size_t pos) {
  while (pos < text.size() && is_separator(text[pos])) ++pos;
  return pos;
}

// The numbers after the first one of a command may also be separated by commas.
double next_number(std::string_view text, size_t& pos) {
  while (pos < text.size() && (is_separator(text[pos]) || text[pos] == ',')) ++pos;
  return read_svg_number(text, pos);
}

/// The pen of the path parser: the current point in font units and the segments so far.
struct PathState {
  double x = 0.0;
  double y = 0.0;
  double units_per_em = 1.0;
  std::vector<StrokeSegment> segments;

  // Divided, not multiplied by a reciprocal: the rounded reciprocal would put values such as 700 one unit
  // in the last place off the font's own quotient.
  void store(char command, double i = 0.0, double j = 0.0, bool clockwise = false) {
    const double em = units_per_em;
    segments.push_back({command, x / em, y / em, i / em, j / em, clockwise});
  }
};

// The centre offset of a circular or elliptical arc from the current point to (x, y), from the endpoint
// parametrisation with rotation 0. Radii too short to join the end points are scaled up until they do (the
// centre then lies halfway between them). False when the arc is degenerate: a zero radius, or an end point
// equal to the start.
bool arc_centre(const PathState& pen, double rx, double ry, bool large, bool sweep, double x, double y, double& i,
                double& j) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double x1 = (pen.x - x) / 2;
  const double y1 = (pen.y - y) / 2;
  const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  if (rx == 0.0 || ry == 0.0 || denominator == 0.0) return false;
  const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double k = numerator > 0.0 ? std::sqrt(numerator / denominator) : 0.0;
  if (large == sweep) k = -k;
  const double cx = k * (rx / ry) * y1 + (pen.x + x) / 2;
  const double cy = -k * (ry / rx) * x1 + (pen.y + y) / 2;
  i = cx - pen.x;
  j = cy - pen.y;
  return std::isfinite(i) && std::isfinite(j);
}

// Flags are integers: only the whole part counts.
bool read_flag(std::string_view text, size_t& pos) { return std::trunc(next_number(text, pos)) != 0.0; }

void draw_arc(std::string_view text, size_t& pos, bool relative, PathState& pen) {
  const double rx = next_number(text, pos);
  const double ry = next_number(text, pos);
  next_number(text, pos);  // the x-axis rotation: the font's arcs are circular
  const bool large = read_flag(text, pos);
  const bool sweep = read_flag(text, pos);
  double x = next_number(text, pos);
  double y = next_number(text, pos);
  if (relative) {
    x += pen.x;
    y += pen.y;
  }
  double i = 0.0;
  double j = 0.0;
  if (arc_centre(pen, rx, ry, large, sweep, x, y, i, j)) {
    pen.x = x;
    pen.y = y;
    pen.store('A', i, j, !sweep);
  } else if (x != pen.x || y != pen.y) {
    pen.x = x;  // a zero radius joins the end points with a straight line
    pen.y = y;
    pen.store('L');
  }
}

// Carries out one group of numbers of `command`, which starts at `pos`.
void run_command(char command, std::string_view text, size_t& pos, PathState& pen) {
  const bool relative = command >= 'a';
  const double base_x = relative ? pen.x : 0.0;
  const double base_y = relative ? pen.y : 0.0;
  switch (command) {
    case 'M':
    case 'm':
    case 'L':
    case 'l': {
      double x = read_svg_number(text, pos);
      double y = next_number(text, pos);
      pen.x = base_x + x;
      pen.y = base_y + y;
      pen.store(command == 'M' || command == 'm' ? 'M' : 'L');
      break;
    }
    case 'H':
    case 'h':
      pen.x = base_x + read_svg_number(text, pos);
      pen.store('H');
      break;
    case 'V':
    case 'v':
      pen.y = base_y + read_svg_number(text, pos);
      pen.store('V');
      break;
    case 'A':
    case 'a': draw_arc(text, pos, relative, pen); break;
    default:
      read_svg_number(text, pos);  // numbers of a command the font never uses: stepped over one by one
      break;
  }
}

}  // namespace

std::vector<StrokeSegment> parse_glyph_path(std::string_view path, double units_per_em) {
  PathState pen;
  if (!(units_per_em > 0.0) || !std::isfinite(units_per_em)) return {};
  pen.units_per_em = units_per_em;
  pen.segments.reserve(4);
  char command = 0;
  size_t pos = skip_separators(path, 0);
  while (pos < path.size()) {
    if (is_letter(path[pos])) {
      command = path[pos];
      pos = skip_separators(path, pos + 1);
      continue;
    }
    if (command != 0 && number_starts_at(path, pos)) {
      run_command(command, path, pos, pen);
    } else {
      ++pos;  // a byte that neither names a command nor starts a number
    }
    pos = skip_separators(path, pos);
  }
  return std::move(pen.segments);
}

}  // namespace kestrow
