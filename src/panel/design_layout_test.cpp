#include "panel/design_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrow {
namespace {

// The panel drawn on a grid of small cells: what each cell is.
enum class Cell { Rail, Board, Channel, Substrate };

struct Raster {
  double step = 0.1;
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;
  Cell at(int i, int j) const { return cells[static_cast<size_t>(j) * width + i]; }
  Cell at(PointMM p) const { return at(static_cast<int>(p.x / step), static_cast<int>(p.y / step)); }
};

bool within(PointMM p, PointMM low, PointMM high) { return p.x > low.x && p.x < high.x && p.y > low.y && p.y < high.y; }

Raster draw(const DesignLayout& layout, const std::vector<DesignBoard>& designs, const DesignLayoutSettings& s) {
  Raster r;
  r.width = static_cast<int>(layout.panel_size.x / r.step);
  r.height = static_cast<int>(layout.panel_size.y / r.step);
  r.cells.assign(static_cast<size_t>(r.width) * r.height, Cell::Rail);
  for (int j = 0; j < r.height; ++j) {
    for (int i = 0; i < r.width; ++i) {
      const PointMM p{(i + 0.5) * r.step, (j + 0.5) * r.step};
      Cell cell = within(p, layout.inside.low, layout.inside.high) ? Cell::Substrate : Cell::Rail;
      for (const PlacedBoard& b : layout.boards) {
        const PointMM size = designs[b.design].size;
        const PointMM high{b.at.x + size.x, b.at.y + size.y};
        if (within(p, b.at, high)) {
          EXPECT_NE(cell, Cell::Board) << "two boards overlap at " << p.x << ", " << p.y;
          cell = Cell::Board;
        } else if (cell != Cell::Board && within(p, {b.at.x - s.spacing_x, b.at.y - s.spacing_y},
                                                 {high.x + s.spacing_x, high.y + s.spacing_y})) {
          EXPECT_NE(cell, Cell::Rail) << "a channel cuts into the rail at " << p.x << ", " << p.y;
          cell = Cell::Channel;
        }
      }
      r.cells[static_cast<size_t>(j) * r.width + i] = cell;
    }
  }
  return r;
}

// Every cell of substrate hangs on the rails: none is an island between the channels.
void expect_substrate_joined(const Raster& r) {
  std::vector<char> reached(r.cells.size(), 0);
  std::vector<std::pair<int, int>> todo;
  for (int j = 0; j < r.height; ++j) {
    for (int i = 0; i < r.width; ++i) {
      if (r.at(i, j) == Cell::Rail) todo.emplace_back(i, j);
    }
  }
  while (!todo.empty()) {
    auto [i, j] = todo.back();
    todo.pop_back();
    const size_t k = static_cast<size_t>(j) * r.width + i;
    if (reached[k]) continue;
    reached[k] = 1;
    for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int a = i + di;
      const int b = j + dj;
      if (a < 0 || b < 0 || a >= r.width || b >= r.height) continue;
      const Cell c = r.at(a, b);
      if ((c == Cell::Substrate || c == Cell::Rail) && !reached[static_cast<size_t>(b) * r.width + a]) {
        todo.emplace_back(a, b);
      }
    }
  }
  size_t islands = 0;
  for (size_t k = 0; k < r.cells.size(); ++k) islands += r.cells[k] == Cell::Substrate && !reached[k];
  EXPECT_EQ(islands, 0u) << "cells of substrate that hang on no rail";
}

// Across the channel of every edge lies a board, substrate or a rail along a stretch long enough for a tab
// (4 mm: the default tab with its fillets), so the board can be held there. Next to a lower neighbour a
// side faces that neighbour's top channel over one spacing, so not every stretch does.
void expect_every_edge_faces_something(const Raster& r, const DesignLayout& layout,
                                       const std::vector<DesignBoard>& designs, const DesignLayoutSettings& s) {
  for (const PlacedBoard& b : layout.boards) {
    const PointMM size = designs[b.design].size;
    for (int side = 0; side < 4; ++side) {
      const bool horizontal = side < 2;
      const double length = horizontal ? size.x : size.y;
      double run = 0.0;
      double longest = 0.0;
      for (double t = 0.05; t < length; t += 0.1) {
        const PointMM p = side == 0   ? PointMM{b.at.x + t, b.at.y - s.spacing_y - 0.15}
                          : side == 1 ? PointMM{b.at.x + t, b.at.y + size.y + s.spacing_y + 0.15}
                          : side == 2 ? PointMM{b.at.x - s.spacing_x - 0.15, b.at.y + t}
                                      : PointMM{b.at.x + size.x + s.spacing_x + 0.15, b.at.y + t};
        run = r.at(p) == Cell::Channel ? 0.0 : run + 0.1;
        longest = std::max(longest, run);
      }
      EXPECT_GE(longest, 4.0) << designs[b.design].name << " copy " << b.copy << " side " << side;
    }
  }
}

// Each block's opening holds its boards, one spacing all round, and lies a bar's width from every other: no
// board faces a board of another design across one channel.
void expect_blocks_apart(const DesignLayout& layout, const std::vector<DesignBoard>& designs,
                         const DesignLayoutSettings& s) {
  size_t boards = 0;
  for (const DesignBlock& block : layout.blocks) {
    boards += static_cast<size_t>(block.count);
    for (int k = 0; k < block.count; ++k) {
      const PlacedBoard& b = layout.boards[block.first + static_cast<size_t>(k)];
      EXPECT_EQ(b.design, block.design);
      EXPECT_GE(b.at.x - block.opening.low.x, s.spacing_x - 1e-9);
      EXPECT_GE(b.at.y - block.opening.low.y, s.spacing_y - 1e-9);
      EXPECT_LE(b.at.x + designs[b.design].size.x + s.spacing_x, block.opening.high.x + 1e-9);
      EXPECT_LE(b.at.y + designs[b.design].size.y + s.spacing_y, block.opening.high.y + 1e-9);
    }
    for (const DesignBlock& other : layout.blocks) {
      if (&other == &block) continue;
      const bool apart_x = other.opening.low.x >= block.opening.high.x + s.rail_x - 1e-9 ||
                           block.opening.low.x >= other.opening.high.x + s.rail_x - 1e-9;
      const bool apart_y = other.opening.low.y >= block.opening.high.y + s.rail_y - 1e-9 ||
                           block.opening.low.y >= other.opening.high.y + s.rail_y - 1e-9;
      EXPECT_TRUE(apart_x || apart_y) << "blocks of designs " << block.design << " and " << other.design;
    }
  }
  EXPECT_EQ(boards, layout.boards.size());
}

TEST(DesignLayout, CopiesInRowsWithTheirSubstrateHeldByTheRails) {
  const std::vector<DesignBoard> three = {{"big", {40, 30}, 2}, {"small", {25.4, 12.7}, 3}, {"tall", {20, 50}, 1}};
  // A lower board amid its row under a row as wide: its room would be enclosed by channels but for the bar.
  const std::vector<DesignBoard> amid = {{"a", {30, 30}, 1}, {"b", {20, 10}, 1}, {"c", {30, 30}, 3}};
  struct Case {
    const std::vector<DesignBoard>& designs;
    double fit_width;
    double fit_height;
    std::vector<int> rows;  // of each board, in output order
    PointMM panel;
  };
  const Case cases[] = {
      // One row without a limit: a bar between the blocks; the room above the smaller boards runs into the
      // top rail.
      {three,
       0,
       0,
       {0, 0, 0, 0, 0, 0},
       {5 + 2 + 40 + 2 + 40 + 2 + 5 + 2 + 3 * 27.4 + 5 + 2 + 20 + 2 + 5, 5 + 2 + 50 + 2 + 5}},
      // Wrapped: a design's copies may start a new row, where they form a block of their own.
      {three, 130, 200, {0, 0, 1, 1, 1, 1}, {7 + 3 * 27.4 + 5 + 2 + 20 + 2 + 5, 5 + 2 + 30 + 2 + 5 + 2 + 50 + 2 + 5}},
      {amid, 100, 200, {0, 0, 1, 1, 2}, {7 + 2 * 32 + 5, 3 * (5 + 2 + 30 + 2) + 5}},
  };
  DesignLayoutSettings s;
  for (const Case& c : cases) {
    const std::vector<DesignBoard>& designs = c.designs;
    s.fit_width = c.fit_width;
    s.fit_height = c.fit_height;
    std::string error;
    std::optional<DesignLayout> layout = lay_out_designs(designs, s, error);
    ASSERT_TRUE(layout) << error;
    ASSERT_EQ(layout->boards.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(layout->boards[i].row, c.rows[i]) << i;
      if (i == 0) continue;
      const PlacedBoard& before = layout->boards[i - 1];
      const PlacedBoard& board = layout->boards[i];
      // Each design's copies together, in order; within a row left to right at one spacing.
      EXPECT_TRUE(board.design == before.design ? board.copy == before.copy + 1 : board.design == before.design + 1);
      if (board.row == before.row) {
        // Within a block one spacing apart; between blocks a bar as wide as a side rail.
        const double bar = board.design == before.design ? 0.0 : s.rail_x + s.spacing_x;
        EXPECT_NEAR(board.at.x, before.at.x + designs[before.design].size.x + s.spacing_x + bar, 1e-9);
        EXPECT_EQ(board.at.y, before.at.y);
      } else {
        EXPECT_GT(board.at.y, before.at.y);
        EXPECT_EQ(board.at.x, s.rail_x + s.spacing_x);
      }
    }
    EXPECT_NEAR(layout->panel_size.x, c.panel.x, 1e-9);
    EXPECT_NEAR(layout->panel_size.y, c.panel.y, 1e-9);
    if (c.fit_width > 0) {
      EXPECT_LE(layout->panel_size.x, c.fit_width);
    }
    expect_blocks_apart(*layout, designs, s);
    const Raster r = draw(*layout, designs, s);
    expect_substrate_joined(r);
    expect_every_edge_faces_something(r, *layout, designs, s);
  }
}

TEST(DesignLayout, WhatCannotBeLaidOutIsNamed) {
  const std::vector<DesignBoard> designs = {{"a", {40, 30}, 2}, {"b", {100, 20}, 3}};
  struct Case {
    DesignLayoutSettings settings;
    std::string error;
  };
  const Case cases[] = {
      {{2, 2, 0, 5, 0, 0},
       "Several designs in one panel need rails on all four sides, which hold the substrate beside the smaller "
       "boards: '-rails' must not be 0."},
      {{2, 2, 5, 5, 110, 300},
       "Design 'b' (100.00 x 20.00 mm) does not fit a panel of 110.00 x 300.00 mm: one "
       "board needs 114.00 x 34.00 mm."},
      {{2, 2, 5, 5, 120, 100},
       "The 5 boards of the designs need a panel of 114.00 x 131.00 mm, more than the "
       "120.00 x 100.00 mm of '-fit'."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(lay_out_designs(designs, c.settings, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kestrow
