#include "panel/tab_settling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestrow {
namespace {

// Millimetres with three decimals: 50 mm is 50000.
const Grid kGrid{Unit::MM, 3};

Draw line(Point a, Point b) {
  Rect box = Rect::at(a);
  include(box, b);
  return Draw{a, b, box};
}

// A 50 x 30 mm board with a notch 2 mm wide and 3 mm deep in its top edge from 24 to 26 mm.
Outline notched_board() {
  const std::vector<Point> corners = {{0, 0},         {50000, 0},     {50000, 30000}, {26000, 30000},
                                      {26000, 27000}, {24000, 27000}, {24000, 30000}, {0, 30000}};
  std::vector<Draw> draws;
  std::vector<Segment> segments;
  for (size_t k = 0; k < corners.size(); ++k) {
    const Point a = corners[k], b = corners[(k + 1) % corners.size()];
    draws.push_back(line(a, b));
    segments.push_back(Segment{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), 10, k});
  }
  return make_outline(draws, segments, {});
}

// A round board: a 20 mm circle round (10, 10).
Outline round_board() {
  const Arc circle = arc_through({20000, 10000}, {20000, 10000}, -10000, 0, false, true);
  Draw d{circle.start, circle.end, Rect::at(circle.start)};
  include_arc_extremes(circle, d.box);
  return make_outline({d}, {}, {OutlineArc{circle, 10, 0}});
}

TabSpec tab(char axis, double position, bool by_default = false) {
  return TabSpec{axis, position, 4.0, 1.0, by_default};
}

TabSurroundings around(std::vector<CopperLayer> copper = {}) {
  TabSurroundings a;
  a.spacing_x = a.spacing_y = 2.0;
  a.copper = std::make_shared<const std::vector<CopperLayer>>(std::move(copper));
  a.bite_reach = 0.375;
  return a;
}

TEST(TabSettling, EachTabRecordsTheCutItIsMadeWith) {
  const Outline board = notched_board();
  const TabSettling settled = settle_tabs(board, kGrid, {tab('x', 10.0), tab('y', 15.0)}, around());
  ASSERT_EQ(settled.tabs.size(), 2u);
  EXPECT_TRUE(settled.changes.empty());
  const LayoutTab& x = settled.tabs[0];
  EXPECT_FALSE(x.cut.on_pieces);
  EXPECT_EQ(x.cut.lower_edge, 0);  // the bottom edge
  EXPECT_EQ(x.cut.upper_edge, 6);  // the top edge left of the notch
  EXPECT_EQ(x.lower_edge, 0);
  EXPECT_EQ(x.upper_edge, 30000);
  EXPECT_EQ(x.lower_bridge_to_rail, 2000);
  EXPECT_EQ(x.upper_bridge_to_board, 2000);
  EXPECT_EQ(settled.tabs[1].cut.lower_edge, 7);  // the left edge, drawn last
  EXPECT_EQ(settled.tabs[1].cut.upper_edge, 1);

  const TabSettling round = settle_tabs(round_board(), kGrid, {tab('x', 10.0)}, around());
  ASSERT_EQ(round.tabs.size(), 1u);
  EXPECT_TRUE(round.tabs[0].cut.on_pieces);
  EXPECT_TRUE(round.tabs[0].cut.crossed.found);
}

// Positions are offsets from the board's left or bottom edge, in what is asked and in what is told.
TEST(TabSettling, ReturnsWhatItMovedAndDropped) {
  struct Case {
    const char* name;
    TabSpec wanted;
    size_t kept;
    TabChange::Kind kind;
    double offset;
    bool no_edge;
  };
  const Case cases[] = {
      {"default tab over the notch moves left", tab('x', 25.0, true), 1, TabChange::Kind::Moved, 22.0, false},
      {"a tab asked for over the notch is dropped", tab('x', 25.0), 0, TabChange::Kind::Dropped, 25.0, false},
      {"beyond the board", tab('x', 60.0), 0, TabChange::Kind::Dropped, 60.0, true},
  };
  for (const Case& c : cases) {
    // The same board 10 mm right of and 5 mm above the origin.
    Outline board = notched_board();
    for (Segment& s : board.segments)
      s = Segment{s.x1 + 10000, s.y1 + 5000, s.x2 + 10000, s.y2 + 5000, 10, s.statement};
    board.envelope = Rect{10000, 5000, 60000, 35000};
    TabSurroundings shifted = around();
    shifted.board_origin = {10.0, 5.0};
    const TabSettling settled = settle_tabs(board, kGrid, {c.wanted}, shifted);
    EXPECT_EQ(settled.tabs.size(), c.kept) << c.name;
    ASSERT_EQ(settled.changes.size(), 1u) << c.name;
    EXPECT_EQ(settled.changes[0].kind, c.kind) << c.name;
    EXPECT_NEAR(settled.changes[0].offset, c.offset, 1e-9) << c.name;
    EXPECT_EQ(settled.changes[0].no_edge, c.no_edge) << c.name;
    EXPECT_FALSE(settled.changes[0].for_copper) << c.name;  // no copper here: the notch moved it
    if (c.kept == 1) {
      EXPECT_NEAR(settled.tabs[0].position, 10.0 + c.offset, 1e-9) << c.name;
    }
  }
}

// Copper near the edge: a default tab moves to the nearest stretch that keeps its gap and bites 0.5 mm clear
// of it; a tab the user placed stays, with a change naming the layer.
TEST(TabSettling, TabsKeepClearOfCopper) {
  // Edge-connector fingers along the bottom edge from 15 to 35 mm (pads 1 mm wide, 3 mm tall, 0.2 mm above
  // the edge), on the bottom layer.
  CopperLayer fingers{"board.gbl", {}};
  for (double x = 15.5; x < 35; x += 2) fingers.shapes.push_back(CopperShape{{x, 1.7}, {x, 1.7}, {0.5, 1.5}});
  const std::vector<CopperLayer> copper = {CopperLayer{"board.gtl", {}}, fingers};

  const TabSettling moved = settle_tabs(notched_board(), kGrid, {tab('x', 10.0, true)}, around(copper));
  ASSERT_EQ(moved.tabs.size(), 1u);
  ASSERT_EQ(moved.changes.size(), 0u);  // the default 10 mm is clear of the fingers

  const TabSettling off_fingers = settle_tabs(notched_board(), kGrid, {tab('x', 30.0, true)}, around(copper));
  ASSERT_EQ(off_fingers.tabs.size(), 1u);
  ASSERT_EQ(off_fingers.changes.size(), 1u);
  EXPECT_EQ(off_fingers.changes[0].kind, TabChange::Kind::Moved);
  EXPECT_TRUE(off_fingers.changes[0].for_copper);
  // The fingers' copper runs from 15 to 34 mm: half the gap (2 mm) and the clearance beyond its end is
  // 36.5 mm, nearer than 12.5 mm before its start.
  EXPECT_NEAR(off_fingers.tabs[0].position, 36.5, 1e-9);

  const TabSettling placed = settle_tabs(notched_board(), kGrid, {tab('x', 20.0)}, around(copper));
  ASSERT_EQ(placed.tabs.size(), 1u);
  ASSERT_EQ(placed.changes.size(), 1u);
  EXPECT_EQ(placed.changes[0].kind, TabChange::Kind::NearCopper);
  EXPECT_EQ(placed.changes[0].layer, "board.gbl");
  EXPECT_NEAR(placed.changes[0].offset, 20.0, 1e-9);

  // No check at a clearance of 0.
  TabSurroundings unchecked = around(copper);
  unchecked.clearance = 0.0;
  EXPECT_TRUE(settle_tabs(notched_board(), kGrid, {tab('x', 20.0)}, unchecked).changes.empty());
}

}  // namespace
}  // namespace kestrow
