#include "gerber/tabbed_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gerber/gerber_file.h"
#include "gerber/outline_reader.h"
#include "panel/tab_settling.h"
#include "layers/report.h"

namespace kestrow {
namespace {

constexpr const char* kHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\n";

/// A profile layer read from text, its header counted the way the loader counts it.
std::unique_ptr<LayerFile> profile_from(const std::string& text) {
  auto file = std::make_unique<LayerFile>();
  file->name = "board.gm1";
  read_gerber_statements(*file, text);
  return file;
}

/// A 50 x 30 mm rectangle at the origin, drawn with D10 in linear mode.
std::string rectangle_profile() {
  return std::string(kHeader) +
         "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\nM02*\n";
}

/// The same board with a notch 10 mm wide and 10 mm deep in the middle of its top edge (x 20 to 30 mm).
std::string notched_profile() {
  return std::string(kHeader) +
         "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX30000000Y30000000D01*\n"
         "X30000000Y20000000D01*\nX20000000Y20000000D01*\nX20000000Y30000000D01*\nX0Y30000000D01*\n"
         "X0Y0D01*\nM02*\n";
}

/// A tab table set up as the analysis pass leaves it (offsets from the board's left or bottom edge, which
/// lie on the axes here; 2 mm wide, radius 1 mm).
TabTable make_tabs(std::initializer_list<std::pair<char, double>> entries, double radius = 1.0) {
  TabTable tabs{};
  for (const auto& [axis, position] : entries) {
    int i = add_tab(tabs, axis, position);
    tabs[static_cast<size_t>(i)].span = 2.0 + 2 * radius;
    tabs[static_cast<size_t>(i)].radius = radius;
  }
  sort_tabs(tabs);
  return tabs;
}

std::vector<std::string> texts(const LayerFile& file) {
  std::vector<std::string> out;
  for (const auto& line : file.lines) out.emplace_back(line.text);
  return out;
}

/// The pen's path through a list of statements: straight draws and arcs, for geometric checks.
struct Stroke {
  bool arc = false;
  bool clockwise = false;
  long x1, y1, x2, y2;  // from, to
  long cx = 0, cy = 0;  // arc centre
};

long number_after(const std::string& s, char letter, long fallback) {
  size_t at = s.find(letter);
  return at == std::string::npos ? fallback : std::strtol(s.c_str() + at + 1, nullptr, 10);
}

std::vector<Stroke> strokes_of(const std::vector<std::string>& statements) {
  std::vector<Stroke> strokes;
  long x = 0, y = 0;
  int mode = 1;
  bool draw = false;
  for (const std::string& s : statements) {
    if (s == "G01*") mode = 1;
    if (s == "G02*") mode = 2;
    if (s == "G03*") mode = 3;
    if (s.empty() || (s[0] != 'X' && s[0] != 'Y')) continue;
    long nx = number_after(s, 'X', x), ny = number_after(s, 'Y', y);
    if (s.find('D') != std::string::npos) draw = number_after(s, 'D', 0) == 1;
    if (draw) {
      Stroke k{mode != 1, mode == 2, x, y, nx, ny};
      if (k.arc) {
        k.cx = x + number_after(s, 'I', 0);
        k.cy = y + number_after(s, 'J', 0);
      }
      strokes.push_back(k);
    }
    x = nx;
    y = ny;
  }
  return strokes;
}

/// Every arc must be a quarter circle of radius t turning the way its G-code says; a sign slip in I or J
/// shows up as a start or end point off the circle or a turn the wrong way.
void expect_quarter_circles(const std::vector<Stroke>& strokes, long t) {
  for (const Stroke& k : strokes) {
    if (!k.arc) continue;
    long sx = k.x1 - k.cx, sy = k.y1 - k.cy, ex = k.x2 - k.cx, ey = k.y2 - k.cy;
    EXPECT_EQ(std::lround(std::hypot(sx, sy)), t) << k.x1 << "," << k.y1;
    EXPECT_EQ(std::lround(std::hypot(ex, ey)), t) << k.x2 << "," << k.y2;
    EXPECT_EQ(sx * ex + sy * ey, 0) << "not a quarter turn at " << k.x1 << "," << k.y1;
    long cross = sx * ey - sy * ex;
    EXPECT_EQ(cross < 0, k.clockwise) << "wrong direction at " << k.x1 << "," << k.y1;
  }
}

class TabbedOutline : public ::testing::Test {
 protected:
  /// Settles the tabs against the profile as the analysis does (into `settled`), then builds one cell's
  /// outline as the profile writer does and returns its statements.
  std::vector<std::string> outline_of(const LayerFile& profile, const TabTable& tabs, BoardEdgeFlags flags,
                                      double spacing_x = 2.0, double spacing_y = 2.0) {
    whole = read_outline(profile);
    grid = gerber_grid(profile);
    TabSurroundings around;
    around.spacing_x = spacing_x;
    around.spacing_y = spacing_y;
    TabSettling settling = settle_tabs(whole, grid, tabs, around);
    settled = std::move(settling.tabs);
    changes.clear();
    for (const TabChange& change : settling.changes) {
      char line[64];
      std::snprintf(line, sizeof line, "%s %c %.2f%s\n", change.kind == TabChange::Kind::Moved ? "moved" : "dropped",
                    change.axis, change.offset, change.no_edge ? " (no edge)" : "");
      changes += line;
    }
    return texts(build_tabbed_outline(profile, whole, grid, settled, flags));
  }

  std::string messages;
  ReportCapture capture{messages};
  Outline whole;
  Grid grid;
  std::vector<LayoutTab> settled;
  std::string changes;  // what settling changed, one line per change
};

// A 50 x 30 mm board in row 1 of 2 rows, no rails, an 'x' tab at 25 mm: the bottom edge is cut from
// 23 to 27 mm and the bridge hangs 2 mm down to the top edge of the board below, as two fillets per side.
TEST_F(TabbedOutline, UpperRowBoardCutsItsBottomEdgeAndDrawsTheBridge) {
  auto profile = profile_from(rectangle_profile());
  TabTable tabs = make_tabs({{'x', 25.0}});
  auto out = outline_of(*profile, tabs, board_edge_flags(0, 1, 1, 2, 0, 0));
  const std::vector<std::string> expected = {
      "%FSLAX46Y46*%", "%MOMM*%", "%ADD10C,0.100000*%",
      // the copy, its bottom and top edges turned into moves (the first move, now pointless, is dropped)
      "D10*", "G01*", "X50000000Y0D02*", "X50000000Y30000000D01*", "X0Y30000000D02*", "X0Y0D01*",
      // the bottom edge up to the gap, the bridge sides, the rest of the edge
      "X0Y0D02*", "X23000000Y0D01*", "G02*", "G75*", "X24000000Y-1000000I0J-1000000D01*",
      "X23000000Y-2000000I-1000000J0D01*", "X27000000Y0D02*", "G03*", "G75*", "X26000000Y-1000000I0J-1000000D01*",
      "X27000000Y-2000000I1000000J0D01*", "G01*", "X27000000Y0D02*", "X50000000Y0D01*",
      // the top edge faces nothing on this board: redrawn whole
      "X0Y30000000D02*", "X50000000Y30000000D01*", "M02*"};
  EXPECT_EQ(out, expected);
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].lower_edge, 0);
  EXPECT_EQ(settled[0].upper_edge, 30000000);
  EXPECT_EQ(settled[0].lower_bridge_to_board, 2000000);
  EXPECT_EQ(settled[0].upper_offset, 30.0);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(profile->header_count, 3u);

  // The board below has the same gap in its top edge and leaves the bridge to the board above.
  auto below = outline_of(*profile, tabs, board_edge_flags(0, 0, 1, 2, 0, 0));
  const std::vector<std::string> expected_tail = {"X0Y0D02*",
                                                  "X50000000Y0D01*",
                                                  "X0Y30000000D02*",
                                                  "X23000000Y30000000D01*",
                                                  "X27000000Y30000000D02*",
                                                  "X50000000Y30000000D01*",
                                                  "M02*"};
  ASSERT_GE(below.size(), expected_tail.size());
  EXPECT_EQ(std::vector<std::string>(below.end() - static_cast<long>(expected_tail.size()), below.end()),
            expected_tail);
  EXPECT_EQ(std::count(below.begin(), below.end(), "G75*"), 0);
}

// The bridge reaches the neighbour's facing edge between boards, and the rail's inner edge (one spacing
// beyond the envelope) towards a rail. A notch in the top edge moves that edge 10 mm into the board.
TEST_F(TabbedOutline, BridgeLengthsDependOnNeighbourOrRail) {
  struct Case {
    const char* name;
    BoardEdgeFlags flags;
    int32_t lower_bridge, upper_bridge;
  };
  const Case cases[] = {
      {"rails all round", 0xFFF, 2000000, 12000000},
      {"between boards", board_edge_flags(0, 1, 1, 3, 0, 0), 12000000, 12000000},
      {"bottom rail, board above", board_edge_flags(0, 0, 1, 2, 0, 5), 2000000, 12000000},
  };
  for (const Case& c : cases) {
    auto profile = profile_from(notched_profile());
    TabTable tabs = make_tabs({{'x', 25.0}});
    auto out = outline_of(*profile, tabs, c.flags);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].lower_edge, 0) << c.name;
    EXPECT_EQ(settled[0].upper_edge, 20000000) << c.name;  // the notch's floor spans the gap
    EXPECT_EQ(bridge_length(settled[0], false, c.flags), c.lower_bridge) << c.name;
    EXPECT_EQ(bridge_length(settled[0], true, c.flags), c.upper_bridge) << c.name;
    expect_quarter_circles(strokes_of(out), 1000000);
  }
}

// Every edge of a board with rails all round gets a gap and draws its own bridge; bridges longer than
// 2t get straight sides exactly one tab width apart that run from fillet to fillet.
TEST_F(TabbedOutline, BridgesOnAllFourEdgesAreTabWideWithStraightSides) {
  auto profile = profile_from(rectangle_profile());
  TabTable tabs = make_tabs({{'x', 25.0}, {'y', 15.0}});
  auto out = outline_of(*profile, tabs, 0xFFF, 5.0, 4.0);  // B = 5 mm sideways, 4 mm up and down
  auto strokes = strokes_of(out);
  expect_quarter_circles(strokes, 1000000);

  // The straight sides: (fixed-coordinate, from, to) for each bridge side.
  std::vector<std::vector<long>> vertical_sides, horizontal_sides;
  for (const Stroke& k : strokes) {
    if (k.arc) continue;
    if (k.x1 == k.x2 && (k.x1 == 24000000 || k.x1 == 26000000)) vertical_sides.push_back({k.x1, k.y1, k.y2});
    if (k.y1 == k.y2 && (k.y1 == 14000000 || k.y1 == 16000000)) horizontal_sides.push_back({k.y1, k.x1, k.x2});
  }
  const std::vector<std::vector<long>> expected_vertical = {
      {24000000, -1000000, -3000000},
      {26000000, -1000000, -3000000},  // below the bottom edge
      {24000000, 33000000, 31000000},
      {26000000, 33000000, 31000000}};  // above the top edge, drawn downward
  const std::vector<std::vector<long>> expected_horizontal = {
      {14000000, 54000000, 51000000},
      {16000000, 54000000, 51000000},  // right of the right edge
      {14000000, -1000000, -4000000},
      {16000000, -1000000, -4000000}};  // left of the left edge
  EXPECT_EQ(vertical_sides, expected_vertical);
  EXPECT_EQ(horizontal_sides, expected_horizontal);

  // The upper bridges start on the rail's inner edge: a move there before the first fillet.
  EXPECT_NE(std::find(out.begin(), out.end(), "X23000000Y34000000D02*"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "X55000000Y13000000D02*"), out.end());
  EXPECT_EQ(out.back(), "M02*");
}

// The right board of two columns: gaps in its left edge, both bridge sides drawn leftward to the left
// board's right edge (B = 0 + 0 + spacing).
TEST_F(TabbedOutline, VerticalBridgeSequence) {
  auto profile = profile_from(rectangle_profile());
  TabTable tabs = make_tabs({{'y', 15.0}});
  auto out = outline_of(*profile, tabs, board_edge_flags(1, 0, 2, 1, 0, 0), 3.0, 2.0);
  const std::vector<std::string> expected_tail = {
      "X50000000Y0D02*",
      "X50000000Y30000000D01*",  // the right edge comes first in draw order: no gaps
      "X0Y0D02*",
      "X0Y13000000D01*",
      "G03*",
      "G75*",
      "X-1000000Y14000000I-1000000J0D01*",
      "G01*",
      "X-2000000Y14000000*",
      "G03*",
      "G75*",
      "X-3000000Y13000000I0J-1000000D01*",
      "X0Y17000000D02*",
      "G02*",
      "G75*",
      "X-1000000Y16000000I-1000000J0D01*",
      "G01*",
      "X-2000000Y16000000*",
      "G02*",
      "G75*",
      "X-3000000Y17000000I0J1000000D01*",
      "G01*",
      "X0Y17000000D02*",
      "X0Y30000000D01*",
      "M02*"};
  ASSERT_GE(out.size(), expected_tail.size());
  EXPECT_EQ(std::vector<std::string>(out.end() - static_cast<long>(expected_tail.size()), out.end()), expected_tail);
  EXPECT_EQ(settled[0].lower_bridge_to_board, 3000000);
}

// A tab that does not cross two distinct spanning edges is reported when the tabs are settled and left
// out; the outlines built from the settled tabs say nothing more.
TEST_F(TabbedOutline, TabsWithoutTwoEdgesAreDeletedWithOneMessage) {
  struct Case {
    char axis;
    double position;
    const char* message;
  };
  const Case cases[] = {
      {'x', 1.0, "dropped x 1.00 (no edge)\n"},
      {'x', 20.0, "dropped x 20.00\n"},  // beside the notch: no unique edge
      {'y', 29.5, "dropped y 29.50 (no edge)\n"},
  };
  for (const Case& c : cases) {
    messages.clear();
    auto profile = profile_from(notched_profile());
    TabTable tabs = make_tabs({{c.axis, c.position}, {'x', 10.0}, {'y', 10.0}});
    outline_of(*profile, tabs, 0xFFF);
    EXPECT_EQ(changes, c.message);
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0].axis, 'x');  // the two good tabs stay, in their order
    EXPECT_EQ(settled[0].position, 10.0);
    EXPECT_EQ(settled[1].axis, 'y');
    messages.clear();
    build_tabbed_outline(*profile, whole, grid, settled, board_edge_flags(1, 1, 2, 2, 0, 0));
    EXPECT_EQ(messages, "") << "told by the writer";
  }
}

// Two pieces of one line beside a notch are each cut only at their own tab; neither is drawn across the
// notch's mouth.
TEST_F(TabbedOutline, CollinearPiecesBesideANotchKeepTheirOwnGaps) {
  // The notch is in the bottom edge here, so both pieces lie on y = 0.
  auto profile =
      profile_from(std::string(kHeader) +
                   "D10*\nX0Y0D02*\nG01*\nX20000000Y0D01*\nX20000000Y10000000D01*\nX30000000Y10000000D01*\n"
                   "X30000000Y0D01*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\nM02*\n");
  TabTable tabs = make_tabs({{'x', 10.0}, {'x', 40.0}});
  auto out = outline_of(*profile, tabs, board_edge_flags(0, 1, 1, 2, 0, 0));
  std::vector<std::vector<long>> bottom;
  for (const Stroke& k : strokes_of(out)) {
    if (!k.arc && k.y1 == 0 && k.y2 == 0) bottom.push_back({std::min(k.x1, k.x2), std::max(k.x1, k.x2)});
  }
  const std::vector<std::vector<long>> expected = {
      {0, 8000000}, {12000000, 20000000}, {30000000, 38000000}, {42000000, 50000000}};
  EXPECT_EQ(bottom, expected);
}

// The pieces are straight draws with the cut edge's own aperture, whatever the body left in force; an
// ordinary profile (first test) gets neither statement.
TEST_F(TabbedOutline, PiecesAreStraightWithTheEdgesAperture) {
  // Rounded left corners, the last one drawn in arc mode with no G01 after it; the bottom edge drawn with
  // D11, the rest with D10.
  auto profile = profile_from(
      "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\n%ADD11C,0.200000*%\n"
      "D11*\nX5000000Y0D02*\nG01*\nX50000000Y0D01*\nD10*\nX50000000Y30000000D01*\nX5000000Y30000000D01*\n"
      "G03*\nX0Y25000000I0J-5000000D01*\nG01*\nX0Y5000000D01*\nG03*\nX5000000Y0I5000000J0D01*\nM02*\n");
  TabTable tabs = make_tabs({{'x', 25.0}});
  auto out = outline_of(*profile, tabs, board_edge_flags(0, 1, 1, 2, 0, 0));
  auto first_piece = std::find(out.begin(), out.end(), "X23000000Y0D01*");
  ASSERT_NE(first_piece, out.end());
  ASSERT_GE(first_piece - out.begin(), 4);
  const std::vector<std::string> expected_bottom = {"X5000000Y0I5000000J0D01*", "D11*", "G01*", "X5000000Y0D02*",
                                                    "X23000000Y0D01*"};
  EXPECT_EQ(std::vector<std::string>(first_piece - 4, first_piece + 1), expected_bottom);
  // The top edge, drawn with D10, gets its own aperture back.
  const std::vector<std::string> expected_top = {"D10*", "X5000000Y30000000D02*", "X50000000Y30000000D01*", "M02*"};
  ASSERT_GE(out.size(), expected_top.size());
  EXPECT_EQ(std::vector<std::string>(out.end() - 4, out.end()), expected_top);
}

// D codes are modal: a profile may draw its edges with bare coordinates after one "D01". Turning a cut edge
// into a move must not turn the bare draws after it into moves too, or the routed outline loses edges.
TEST_F(TabbedOutline, BareCoordinatesAfterACutEdgeStillDraw) {
  auto profile = profile_from(std::string(kHeader) +
                              "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX50000000Y30000000*\nX0Y30000000*\n"
                              "X0Y0*\nM02*\n");
  TabTable tabs = make_tabs({{'x', 25.0}});
  auto out = outline_of(*profile, tabs, board_edge_flags(0, 1, 1, 2, 0, 0));
  const std::vector<std::string> body = {
      "D10*", "G01*", "X50000000Y0D02*", "X50000000Y30000000D01*", "X0Y30000000D02*", "X0Y0D01*", "X0Y0D02*"};
  ASSERT_GE(out.size(), 3 + body.size());
  EXPECT_EQ(std::vector<std::string>(out.begin() + 3, out.begin() + 3 + static_cast<long>(body.size())), body);
  // Both uncut edges are still routed.
  std::vector<std::vector<long>> sides;
  for (const Stroke& k : strokes_of(out)) {
    if (!k.arc && k.x1 == k.x2 && (k.x1 == 0 || k.x1 == 50000000)) sides.push_back({k.x1, k.y1, k.y2});
  }
  const std::vector<std::vector<long>> expected_sides = {{50000000, 0, 30000000}, {0, 30000000, 0}};
  EXPECT_EQ(sides, expected_sides);
}

// A notch narrower than the tab's gap leaves no edge that spans it: a default tab moves to the nearest place
// where one does (of two equally near, the lower), a tab the user placed is reported and left out.
TEST_F(TabbedOutline, ADefaultTabThatDoesNotFitMovesToTheNearestStraightStretch) {
  // 50 x 30 mm, a notch 2 mm wide and 3 mm deep in the top edge from 24 to 26 mm (drawn right to left).
  const std::string narrow_notch = std::string(kHeader) +
                                   "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX50000000Y30000000D01*\n"
                                   "X26000000Y30000000D01*\nX26000000Y27000000D01*\nX24000000Y27000000D01*\n"
                                   "X24000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\nM02*\n";
  struct Case {
    double position;
    bool by_default;
    std::vector<double> settled_at;
    std::string messages;
  };
  const Case cases[] = {
      {25.0, true, {22.0}, "moved x 22.00\n"},
      {26.5, true, {28.0}, "moved x 28.00\n"},
      {10.0, true, {10.0}, ""},
      {25.0, false, {}, "dropped x 25.00\n"},
  };
  for (const Case& c : cases) {
    auto profile = profile_from(narrow_notch);
    TabTable tabs = make_tabs({{'x', c.position}});
    tabs[0].by_default = c.by_default;
    messages.clear();
    outline_of(*profile, tabs, board_edge_flags(0, 0, 1, 2, 0, 0));
    std::vector<double> at;
    for (const LayoutTab& tab : settled) at.push_back(tab.position);
    EXPECT_EQ(at, c.settled_at) << c.position;
    EXPECT_EQ(changes, c.messages) << c.position;
    for (const LayoutTab& tab : settled) {
      EXPECT_EQ(tab.lower_edge, 0) << c.position;
      EXPECT_EQ(tab.upper_edge, 30000000) << c.position;
    }
  }
}

// Without straight axis-parallel draws no tab can be cut, the default one included: each is reported and
// left out, and the layer is left as it is.
// A round board (a 20 mm circle round (10, 10) in four quarter arcs) alone between rails 2 mm away: no
// straight stretch takes either tab, so both are cut into the arcs. The circle is drawn on in pieces
// that end exactly on the gaps' lines (or where two quarters join), every piece end meets a bridge side or
// the next piece, and every bridge side reaches the rail's inner edge whatever the arc's height at its own
// line.
// A trapezoid's slanted sides take the vertical tab: each side is redrawn as two straight pieces that end
// where the gap's lines (y = 13 and 17 mm) meet it, and the bridges start there.
TEST_F(TabbedOutline, TabsOnASlantedEdgeCutItsLine) {
  auto profile = profile_from(std::string(kHeader) +
                              "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX45000000Y30000000D01*\n"
                              "X5000000Y30000000D01*\nX0Y0D01*\nM02*\n");
  const std::vector<std::string> statements = outline_of(*profile, make_tabs({{'y', 15.0}}), 0xFFF);
  EXPECT_EQ(messages, "");
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_TRUE(settled[0].cut.on_pieces);
  // The slanted sides (x = 50 - y / 6 on the right, x = y / 6 on the left) are no longer drawn whole.
  const std::vector<Stroke> strokes = strokes_of(statements);
  auto drawn = [&](long x1, long y1, long x2, long y2) {
    return std::any_of(strokes.begin(), strokes.end(),
                       [&](const Stroke& k) { return !k.arc && k.x1 == x1 && k.y1 == y1 && k.x2 == x2 && k.y2 == y2; });
  };
  EXPECT_FALSE(drawn(50000000, 0, 45000000, 30000000));
  EXPECT_FALSE(drawn(5000000, 30000000, 0, 0));
  // Its pieces, in its own direction, up to the gap and on from it.
  EXPECT_TRUE(drawn(50000000, 0, 47833333, 13000000));
  EXPECT_TRUE(drawn(47166667, 17000000, 45000000, 30000000));
  EXPECT_TRUE(drawn(5000000, 30000000, 2833333, 17000000));
  EXPECT_TRUE(drawn(2166667, 13000000, 0, 0));
  // Each bridge side meets the slanted line with its fillet where its own gap line meets it.
  const auto fillet_at = [&](long x, long y) {
    return std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& k) {
      return k.arc && ((k.x1 == x && k.y1 == y) || (k.x2 == x && k.y2 == y));
    });
  };
  for (auto [x, y] : {std::pair{47833333L, 13000000L}, std::pair{47166667L, 17000000L}, std::pair{2166667L, 13000000L},
                      std::pair{2833333L, 17000000L}}) {
    EXPECT_TRUE(fillet_at(x, y)) << x << "," << y;
  }
}

TEST_F(TabbedOutline, TabsOnARoundEdgeAreCutIntoItsArcs) {
  auto profile = profile_from(std::string(kHeader) +
                              "D10*\nX10000000Y0D02*\nG75*\nG03*\nX20000000Y10000000I0J10000000D01*\n"
                              "X10000000Y20000000I-10000000J0D01*\nX0Y10000000I0J-10000000D01*\n"
                              "X10000000Y0I10000000J0D01*\nM02*\n");
  TabTable tabs = make_tabs({{'x', 10.0}, {'y', 13.0}});
  tabs[1].by_default = true;  // nowhere straight to move to: stays where it is
  const auto strokes = strokes_of(outline_of(*profile, tabs, 0xFFF));
  EXPECT_EQ(messages, "");
  ASSERT_EQ(settled.size(), 2u);
  EXPECT_EQ(settled[0].lower_edge, 202041);  // 10 - sqrt(100 - 2 * 2) mm at both gap lines
  EXPECT_EQ(settled[1].position, 13.0);

  const double kPi = 3.141592653589793;
  const double gap_angles = 2 * 2 * std::asin(2.0 / 10.0) +                       // x tab, both sides
                            2 * (std::asin(5.0 / 10.0) - std::asin(1.0 / 10.0));  // y tab, lines at 11 and 15 mm
  double sweep = 0;
  auto on_gap_line_or_joint = [](long x, long y) {
    return x == 8000000 || x == 12000000 || y == 11000000 || y == 15000000 || y == 10000000;
  };
  auto on_rail = [](long x, long y) { return x == -2000000 || x == 22000000 || y == -2000000 || y == 22000000; };
  std::vector<Stroke> fillets;
  int circle_pieces = 0;
  for (const Stroke& k : strokes) {
    if (k.arc && k.cx == 10000000 && k.cy == 10000000) {
      ++circle_pieces;
      EXPECT_FALSE(k.clockwise);
      for (auto [x, y] : {std::pair{k.x1, k.y1}, std::pair{k.x2, k.y2}}) {
        EXPECT_NEAR(std::hypot(x - 10000000.0, y - 10000000.0), 10000000.0, 1.0) << x << "," << y;
        EXPECT_TRUE(on_gap_line_or_joint(x, y)) << "piece ends off the gaps at " << x << "," << y;
      }
      double a = std::atan2(k.y2 - 10000000.0, k.x2 - 10000000.0) - std::atan2(k.y1 - 10000000.0, k.x1 - 10000000.0);
      sweep += a < 0 ? a + 2 * kPi : a;
    } else {
      fillets.push_back(k);
    }
  }
  EXPECT_EQ(circle_pieces, 6);
  EXPECT_NEAR(sweep, 2 * kPi - gap_angles, 1e-6);
  expect_quarter_circles(fillets, 1000000);
  // Every piece end is met by a bridge side or another piece; every bridge side runs from the circle to
  // the rail.
  for (size_t n = 0; n < strokes.size(); ++n) {
    const Stroke& k = strokes[n];
    if (!(k.arc && k.cx == 10000000 && k.cy == 10000000)) continue;
    for (auto [x, y] : {std::pair{k.x1, k.y1}, std::pair{k.x2, k.y2}}) {
      size_t meeting = 0;
      for (size_t m = 0; m < strokes.size(); ++m) {
        const Stroke& f = strokes[m];
        if (m != n && ((f.x1 == x && f.y1 == y) || (f.x2 == x && f.y2 == y))) ++meeting;
      }
      const bool met = meeting > 0;
      EXPECT_TRUE(met) << "outline open at " << x << "," << y;
    }
  }
  int at_rail = 0;
  for (const Stroke& f : fillets) at_rail += on_rail(f.x1, f.y1) + on_rail(f.x2, f.y2);
  EXPECT_EQ(at_rail, 8);  // two sides on each of the four edges
}

// A board with 2 mm rounded corners in the middle of a row V-cut at X positions, rows routed apart: its
// straight left and right edges lie on cut lines and are not routed, the corners and the tabbed bottom and
// top edges are.
TEST_F(TabbedOutline, EdgesOnCutLinesAreNotRouted) {
  auto profile = profile_from(std::string(kHeader) +
                              "D10*\nX2000000Y0D02*\nG01*\nX38000000Y0D01*\nG03*\nX40000000Y2000000I0J2000000D01*\n"
                              "G01*\nX40000000Y28000000D01*\nG03*\nX38000000Y30000000I-2000000J0D01*\nG01*\n"
                              "X2000000Y30000000D01*\nG03*\nX0Y28000000I0J-2000000D01*\nG01*\nX0Y2000000D01*\n"
                              "G03*\nX2000000Y0I2000000J0D01*\nG01*\nM02*\n");
  outline_of(*profile, make_tabs({{'x', 20.0}}), 0, 0.0, 2.0);
  const BoardEdgeFlags flags = board_edge_flags(1, 0, 3, 2, 0, 0);
  auto strokes = strokes_of(texts(build_tabbed_outline(*profile, whole, grid, settled, flags, GAP_LEFT | GAP_RIGHT)));
  int arcs = 0;
  bool gap_in_top = true;
  for (const Stroke& k : strokes) {
    EXPECT_FALSE(!k.arc && k.x1 == k.x2 && (k.x1 == 0 || k.x1 == 40000000)) << "routed along a cut line at x " << k.x1;
    if (k.arc) ++arcs;
    // The top edge faces the row above: a gap from 18 to 22 mm.
    if (!k.arc && k.y1 == 30000000 && k.y2 == 30000000 && std::min(k.x1, k.x2) < 20000000 &&
        std::max(k.x1, k.x2) > 20000000) {
      gap_in_top = false;
    }
  }
  EXPECT_EQ(arcs, 4);  // the corners; the board is in row 0 and draws no bridge
  EXPECT_TRUE(gap_in_top);
  EXPECT_EQ(settled.size(), 1u);
  EXPECT_EQ(messages, "");

  // Without scored edges the same board routes its left and right edges.
  strokes = strokes_of(texts(build_tabbed_outline(*profile, whole, grid, settled, flags)));
  EXPECT_EQ(std::count_if(strokes.begin(), strokes.end(), [](const Stroke& k) { return !k.arc && k.x1 == k.x2; }), 2);
}

// Inch files convert the tab geometry with 25.4 mm per inch.
TEST_F(TabbedOutline, InchProfile) {
  auto profile = profile_from(
      "%FSLAX25Y25*%\n%MOIN*%\n%ADD10C,0.00400*%\n"
      "D10*\nX0Y0D02*\nG01*\nX200000Y0D01*\nX200000Y100000D01*\nX0Y100000D01*\nX0Y0D01*\nM02*\n");
  TabTable tabs = make_tabs({{'x', 25.4}}, 0.0);  // 1 inch, 2 mm wide, no radius
  auto out = outline_of(*profile, tabs, board_edge_flags(0, 0, 1, 2, 0, 0));
  EXPECT_NE(std::find(out.begin(), out.end(), "X96063Y100000D01*"), out.end());   // 1 in - 1 mm
  EXPECT_NE(std::find(out.begin(), out.end(), "X103937Y100000D02*"), out.end());  // 1 in + 1 mm
}

}  // namespace
}  // namespace kestrow
