#pragma once
// Where the copies of several designs lie in one panel: in rows, left to right, each design's copies
// together, the first row at the bottom. The copies of one design that follow each other in a row form a
// block, routed free as one opening of the frame: the boards one spacing apart, held to each other across
// it as in a panel of one board, and held across the spacing all round the block to substrate. Between two
// blocks of a row stands a bar of substrate as wide as a side rail, between two rows one as tall as an end
// rail, and the room above a block lower than its row runs into the bar above (the top row's into the top
// rail): all substrate hangs on the rails, and no tab has to bridge two boards of different designs, whose
// tabs would have to meet across the gap.

#include <optional>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "panel/settings.h"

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

/// The layout settings of a panel's settings.
DesignLayoutSettings design_layout_settings(const PanelSettings& settings);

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

/// A row: where its boards stand and how tall its tallest is.
struct DesignRow {
  double bottom = 0.0;
  double height = 0.0;
};

/// Copies of one design next to each other in a row, routed as one opening: `count` boards from
/// `first` (an index into the layout's boards).
struct DesignBlock {
  size_t design = 0;
  int row = 0;
  size_t first = 0;
  int count = 0;
  AreaMM opening;  // the boards' envelopes with the spacing all round
};

struct DesignLayout {
  std::vector<PlacedBoard> boards;  // in output order: rows upward, and within a row left to right
  std::vector<DesignRow> rows;
  std::vector<DesignBlock> blocks;  // in output order
  PointMM panel_size;
  AreaMM inside;  // within the rails
};

/// The layout, or nothing after an error (in `error`): rails missing on a side, a board wider or a panel
/// taller than "-fit" allows (naming the design and the panel it needs).
std::optional<DesignLayout> lay_out_designs(const std::vector<DesignBoard>& designs,
                                            const DesignLayoutSettings& settings, std::string& error);

}  // namespace kestrow
