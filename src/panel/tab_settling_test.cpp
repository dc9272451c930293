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

TEST(TabSettling, EachTabRecordsTheCutItIsMadeWith) {
  const Outline board = notched_board();
  const TabSettling settled = settle_tabs(board, kGrid, {tab('x', 10.0), tab('y', 15.0)}, 2.0, 2.0, {0.0, 0.0});
  ASSERT_EQ(settled.tabs.size(), 2u);
  EXPECT_TRUE(settled.changes.empty());
  const LayoutTab& x = settled.tabs[0];
  EXPECT_FALSE(x.cut.on_arcs);
  EXPECT_EQ(x.cut.lower_edge, 0);  // the bottom edge
  EXPECT_EQ(x.cut.upper_edge, 6);  // the top edge left of the notch
  EXPECT_EQ(x.lower_edge, 0);
  EXPECT_EQ(x.upper_edge, 30000);
  EXPECT_EQ(x.lower_bridge_to_rail, 2000);
  EXPECT_EQ(x.upper_bridge_to_board, 2000);
  EXPECT_EQ(settled.tabs[1].cut.lower_edge, 7);  // the left edge, drawn last
  EXPECT_EQ(settled.tabs[1].cut.upper_edge, 1);

  const TabSettling round = settle_tabs(round_board(), kGrid, {tab('x', 10.0)}, 2.0, 2.0, {0.0, 0.0});
  ASSERT_EQ(round.tabs.size(), 1u);
  EXPECT_TRUE(round.tabs[0].cut.on_arcs);
  EXPECT_TRUE(round.tabs[0].cut.arcs.found);
}

TEST(TabSettling, ReturnsWhatItMovedAndDropped) {
  struct Case {
    const char* name;
    TabSpec wanted;
    size_t kept;
    TabChange::Kind kind;
    double position;
    bool no_edge;
  };
  const Case cases[] = {
      {"default tab over the notch moves left", tab('x', 25.0, true), 1, TabChange::Kind::Moved, 22.0, false},
      {"a tab asked for over the notch is dropped", tab('x', 25.0), 0, TabChange::Kind::Dropped, 25.0, false},
      {"beyond the board", tab('x', 60.0), 0, TabChange::Kind::Dropped, 60.0, true},
  };
  for (const Case& c : cases) {
    const TabSettling settled = settle_tabs(notched_board(), kGrid, {c.wanted}, 2.0, 2.0, {0.0, 0.0});
    EXPECT_EQ(settled.tabs.size(), c.kept) << c.name;
    ASSERT_EQ(settled.changes.size(), 1u) << c.name;
    EXPECT_EQ(settled.changes[0].kind, c.kind) << c.name;
    EXPECT_NEAR(settled.changes[0].position, c.position, 1e-9) << c.name;
    EXPECT_EQ(settled.changes[0].no_edge, c.no_edge) << c.name;
  }
}

}  // namespace
}  // namespace kestrow
