/*
 * Turns Gerber text into a flat list of drawn objects and Excellon drill text into a list of
 * holes, so that a panel can be compared with copies of its board shifted by given offsets.
 * plot_gerber cuts the text into statements and feeds them in order to one Plotter, whose
 * position, operation, interpolation, aperture, polarity and region state carry from one statement
 * to the next, as they do in Gerber itself. repeated builds the expected panel, and sorted puts
 * both sides in the same order. describe prints one object for a failure message.
 */
#include "e2e/gerber_plot.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace kestrow_e2e {

namespace {
// The integer at `pos` (optional sign), moving past it.
int64_t number(const std::string& s, size_t& pos) {
  size_t start = pos;
  // With no digits after the sign, or none at all, strtoll is given "", "+" or "-" and the result
  // is 0.
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
  return std::strtoll(s.substr(start, pos - start).c_str(), nullptr, 10);
}

struct Plotter {
  int64_t x = 0, y = 0;
  int operation = 0;
  int interpolation = 1;
  int quadrant = 0;
  int aperture = 0;
  char polarity = 'D';
  bool region = false;
  std::vector<PlotObject> objects;

  void extended(const std::string& block) {
    // Only the polarity block is read; for "LPC*" polarity becomes 'C'. Every other extended block
    // is ignored.
    if (block.rfind("LP", 0) == 0 && block.size() > 2) polarity = block[2];
  }

  void word(const std::string& s) {
    bool has_x = false, has_y = false, has_coordinate = false;
    int64_t nx = x, ny = y, i = 0, j = 0;
    int d = 0;
    size_t pos = 0;
    while (pos < s.size()) {
      char c = s[pos++];
      if (c == 'G') {
        int64_t g = number(s, pos);
        // G04 is a comment, so the rest of the statement is skipped.
        if (g == 4) return;
        if (g >= 1 && g <= 3) interpolation = static_cast<int>(g);
        if (g == 74 || g == 75) quadrant = static_cast<int>(g);
        if (g == 36) region = true;
        if (g == 37) region = false;
      } else if (c == 'D') {
        d = static_cast<int>(number(s, pos));
      } else if (c == 'X') {
        nx = number(s, pos);
        has_x = has_coordinate = true;
      } else if (c == 'Y') {
        ny = number(s, pos);
        has_y = has_coordinate = true;
      } else if (c == 'I') {
        i = number(s, pos);
        has_coordinate = true;
      } else if (c == 'J') {
        j = number(s, pos);
        has_coordinate = true;
      } else if (c == 'M') {
        number(s, pos);
      }
    }
    (void)has_x;
    (void)has_y;
    // D10 and above select an aperture, while D01 to D03 set the operation. Both persist, so a
    // later statement holding only coordinates repeats the last operation.
    if (d >= 10) aperture = d;
    if (d >= 1 && d <= 3) operation = d;
    if (!has_coordinate) return;
    PlotObject o;
    // A region's contour takes aperture 0, so the current aperture does not change how it
    // compares.
    o.aperture = region ? 0 : aperture;
    o.polarity = polarity;
    o.region = region;
    if (operation == 1) {
      o.kind = interpolation == 1 ? 'D' : 'A';
      o.x1 = x, o.y1 = y, o.x2 = nx, o.y2 = ny;
      if (o.kind == 'A') {
        o.i = i, o.j = j;
        o.quadrant = quadrant;
        // G02 adds 2000 and G03 adds 3000, so arcs drawn in opposite directions never compare
        // equal.
        o.aperture += 1000 * interpolation;  // the turning direction belongs to the arc
      }
      objects.push_back(o);
    } else if (operation == 3) {
      o.kind = 'F';
      o.x1 = o.x2 = nx, o.y1 = o.y2 = ny;
      objects.push_back(o);
    }
    // A D02 move makes no object but still moves the current point, which becomes the start of the
    // next draw.
    x = nx, y = ny;
  }
};
}  // namespace

PlotObject PlotObject::shifted(int64_t dx, int64_t dy) const {
  PlotObject o = *this;
  // The arc offsets i and j are relative to the start point, so they stay as they are.
  o.x1 += dx, o.x2 += dx, o.y1 += dy, o.y2 += dy;
  return o;
}

std::vector<PlotObject> plot_gerber(const std::string& text) {
  Plotter p;
  size_t pos = 0;
  std::string statement;
  while (pos < text.size()) {
    char c = text[pos];
    if (c == '%') {
      size_t end = text.find('%', pos + 1);
      // An extended block with no closing '%' ends the reading.
      if (end == std::string::npos) break;
      p.extended(text.substr(pos + 1, end - pos - 1));
      pos = end + 1;
      continue;
    }
    ++pos;
    if (c == '\r' || c == '\n') continue;
    if (c == '*') {
      // Anything after M02 is not read.
      if (statement == "M02") break;
      p.word(statement);
      statement.clear();
      continue;
    }
    statement += c;
  }
  return p.objects;
}

std::vector<PlotObject> sorted(std::vector<PlotObject> objects) {
  std::sort(objects.begin(), objects.end());
  return objects;
}

std::vector<PlotObject> repeated(const std::vector<PlotObject>& board,
                                 const std::vector<std::pair<int64_t, int64_t>>& offsets) {
  std::vector<PlotObject> all;
  for (auto [dx, dy] : offsets) {
    for (const PlotObject& o : board) all.push_back(o.shifted(dx, dy));
  }
  // Sorting lets the result be compared with sorted(plot_gerber(panel)) element by element.
  return sorted(all);
}

std::string describe(const PlotObject& o) {
  std::ostringstream s;
  s << o.kind << " (" << o.x1 << "," << o.y1 << ")->(" << o.x2 << "," << o.y2 << ") ij " << o.i << "," << o.j << " D"
    << o.aperture << " G" << o.quadrant << " LP" << o.polarity << (o.region ? " region" : "");
  return s.str();
}

std::vector<DrillHole> read_drill_holes(const std::string& text) {
  std::vector<DrillHole> holes;
  std::istringstream in(text);
  std::string line;
  int tool = 0;
  bool body = false;
  double x = 0, y = 0;  // coordinates are modal
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Holes are read only after the header ends, so tool definitions such as "T1C0.8" in the
    // header add no holes.
    if (line == "%" || line == "M95") body = true;
    if (!body || line.empty()) continue;
    if (line[0] == 'T') tool = std::atoi(line.c_str() + 1);
    if (line[0] != 'X' && line[0] != 'Y') continue;
    size_t at_x = line.find('X');
    size_t at_y = line.find('Y');
    // Coordinates are read as decimal numbers. An axis that is absent keeps its last value, so
    // "X1.5Y2" followed by "Y3" gives holes at (1.5,2) and (1.5,3).
    if (at_x != std::string::npos) x = std::strtod(line.c_str() + at_x + 1, nullptr);
    if (at_y != std::string::npos) y = std::strtod(line.c_str() + at_y + 1, nullptr);
    holes.push_back(DrillHole{tool, x, y});
  }
  return holes;
}

}  // namespace kestrow_e2e
