#pragma once
// Where the copies of several designs lie in one panel: in rows, left to right, each design's copies
// together, the first row at the bottom. Every board is routed free by a channel of the spacing all round;
// what the channels leave of the panel is substrate. Room above a board lower than its row would be an
// island between the channels, so a row with such a board gets a bar of substrate above it, joined to the
// side rails, and the room runs into that bar (the top row's into the top rail): all substrate hangs on
// the rails, and every board edge faces a board, substrate or a rail across one spacing.

#include <optional>
#include <string>
#include <vector>

#include "geometry/point.h"

namespace kestrow {

/// One design as the layout sees it: its (turned) board's envelope and its number of copies.
struct DesignBoard {
  std::string name;  // for messages
  PointMM size;
  int copies = 1;
};

/// The spacing, the rails and the largest panel ("-fit"; 0: no limit, and then one row), in mm.
struct DesignLayoutSettings {
  double spacing_x = 2.0;
  double spacing_y = 2.0;
  double rail_x = 5.0;
  double rail_y = 5.0;
  double fit_width = 0.0;
  double fit_height = 0.0;
};

/// An axis-parallel area in millimetres.
struct AreaMM {
  PointMM low;
  PointMM high;
};

/// One board copy: its design, its number among that design's copies (from 0), its row, and the lower-left
/// corner of its envelope in the panel (the panel's lower-left corner at 0, 0).
struct PlacedBoard {
  size_t design = 0;
  int copy = 0;
  int row = 0;
  PointMM at;
};

/// A row: where its boards stand and how tall its tallest is; whether a bar of substrate lies above it.
struct DesignRow {
  double bottom = 0.0;
  double height = 0.0;
  bool bar_above = false;
};

struct DesignLayout {
  std::vector<PlacedBoard> boards;  // in output order: rows upward, and within a row left to right
  std::vector<DesignRow> rows;
  std::vector<AreaMM> bars;  // substrate between rows, from side rail to side rail
  PointMM panel_size;
  AreaMM inside;  // within the rails
};

/// The layout, or nothing after an error (in `error`): rails missing on a side, a board wider or a panel
/// taller than "-fit" allows (naming the design and the panel it needs).
std::optional<DesignLayout> lay_out_designs(const std::vector<DesignBoard>& designs,
                                            const DesignLayoutSettings& settings, std::string& error);

}  // namespace kestrow
