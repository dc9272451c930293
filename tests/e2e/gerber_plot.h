#pragma once
// Reads a Gerber file back into what it draws, so tests compare panels by their drawing and not by their
// text: every draw, arc and flash with the state it was made in.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrow_e2e {

/// One thing a Gerber file puts on film.
struct PlotObject {
  char kind = 'D';         // 'D' a linear draw, 'A' an arc, 'F' a flash
  int64_t x1 = 0, y1 = 0;  // start (a flash: its position)
  int64_t x2 = 0, y2 = 0;  // end
  int64_t i = 0, j = 0;    // arc centre offsets
  int aperture = 0;
  int quadrant = 0;  // arcs: 74 or 75
  char polarity = 'D';
  bool region = false;

  auto operator<=>(const PlotObject&) const = default;
  /// The object moved by (dx, dy).
  PlotObject shifted(int64_t dx, int64_t dy) const;
};

/// Everything the file draws, in order. Coordinates are the file's integers.
std::vector<PlotObject> plot_gerber(const std::string& text);

/// The objects of `board` at every offset, sorted: what a panel of copies must hold.
std::vector<PlotObject> repeated(const std::vector<PlotObject>& board,
                                 const std::vector<std::pair<int64_t, int64_t>>& offsets);

/// `objects` sorted, for comparing as multisets.
std::vector<PlotObject> sorted(std::vector<PlotObject> objects);

/// A readable line for a failing comparison.
std::string describe(const PlotObject& o);

/// A drill hole read back from an Excellon file: its tool number and position in file units (as decimals).
struct DrillHole {
  int tool = 0;
  double x = 0, y = 0;
};

/// The holes of an Excellon file with decimal coordinates.
std::vector<DrillHole> read_drill_holes(const std::string& text);

}  // namespace kestrow_e2e
