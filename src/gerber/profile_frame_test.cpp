#include "gerber/profile_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "panel/board_edge_flags.h"
#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "gerber/outline_reader.h"
#include "panel/tab_settling.h"
#include "gerber/tabbed_outline.h"
#include "layers/report.h"
#include "support/crlf_lines.h"

namespace kestrow {
namespace {

/// A 50 x 30 mm rectangular profile at the origin, millimetres with 6 decimals.
std::unique_ptr<LayerFile> profile_from(const std::string& text) {
  auto file = std::make_unique<LayerFile>();
  file->name = "board.gm1";
  read_gerber_statements(*file, text);
  return file;
}

std::unique_ptr<LayerFile> rectangle_profile() {
  return profile_from(
      "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.100000*%\n"
      "D10*\nX0Y0D02*\nG01*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\nX0Y0D01*\nM02*\n");
}

using Tabs = std::vector<LayoutTab>;

/// A tab table as the set-up leaves it: absolute positions, 2 mm wide, radius 1 mm.
TabTable make_table(std::initializer_list<std::pair<char, double>> entries) {
  TabTable tabs;
  for (const auto& [axis, position] : entries) {
    int i = add_tab(tabs, axis, position);
    tabs[static_cast<size_t>(i)].span = 4.0;
    tabs[static_cast<size_t>(i)].radius = 1.0;
  }
  sort_tabs(tabs);
  return tabs;
}

/// The same tabs in the layout, where the frame reads them (it needs no crossings).
Tabs make_tabs(std::initializer_list<std::pair<char, double>> entries) {
  Tabs tabs;
  for (const TabSpec& entry : make_table(entries)) {
    LayoutTab tab;
    tab.axis = entry.axis;
    tab.position = entry.position;
    tab.span = entry.span;
    tab.radius = entry.radius;
    tabs.push_back(tab);
  }
  return tabs;
}

PanelLayout layout_of(const Tabs& tabs, double rail_x, double rail_y, int columns, int rows) {
  PanelLayout layout;
  layout.columns = columns;
  layout.rows = rows;
  layout.rail_x = rail_x;
  layout.rail_y = rail_y;
  layout.spacing_x = 2.0;
  layout.spacing_y = 2.0;
  layout.tabs = tabs;
  return layout;
}

std::vector<std::string> statements_of(const std::string& bytes) {
  EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "every statement ends with CR LF";
  return crlf_lines(bytes);
}

class ProfileFrame : public ::testing::Test {
 protected:
  std::vector<std::string> frame(const Tabs& tabs, double rail_x, double rail_y, int columns, int rows) {
    std::string bytes;
    {
      OutputFile out(&bytes);
      write_profile_frame(out, *profile, read_outline(*profile), layout_of(tabs, rail_x, rail_y, columns, rows));
      out.close();
    }
    return statements_of(bytes);
  }

  /// The [from, to] X ranges drawn along the line y = `y`, in output order.
  static std::vector<std::pair<long, long>> draws_along_y(const std::vector<std::string>& statements, long y) {
    std::vector<std::pair<long, long>> runs;
    long x = 0, cy = 0;
    for (const std::string& s : statements) {
      if (s.empty() || s[0] != 'X' || s.find('I') != std::string::npos) continue;
      long nx = std::strtol(s.c_str() + 1, nullptr, 10);
      long ny = std::strtol(s.c_str() + s.find('Y') + 1, nullptr, 10);
      if (s.ends_with("D01*") && cy == y && ny == y) runs.emplace_back(x, nx);
      x = nx;
      cy = ny;
    }
    return runs;
  }

  std::unique_ptr<LayerFile> profile = rectangle_profile();
  std::string messages;
  ReportCapture capture{messages};
};

// A single board in a full frame: outer rectangle, rounded inner corners, and one gap per inner edge where
// the board's bridges arrive (x tab at 25 mm, y tab at 15 mm; the inner edges lie one spacing out).
TEST_F(ProfileFrame, FullFrameAroundOneBoard) {
  Tabs tabs = make_tabs({{'x', 25.0}, {'y', 15.0}});
  const std::vector<std::string> expected = {
      "G01*", "X-7000000Y-7000000D02*", "X-7000000Y37000000D01*", "X57000000Y37000000D01*", "X57000000Y-7000000D01*",
      "X-7000000Y-7000000D01*",
      // bottom inner edge between its two fillets
      "X-2000000Y-1000000D02*", "G03*", "G75*", "X-1000000Y-2000000I1000000J0D01*", "G01*", "X-1000000Y-2000000D02*",
      "X23000000Y-2000000D01*", "X27000000Y-2000000D02*", "X51000000Y-2000000D01*", "G03*", "G75*",
      "X52000000Y-1000000I0J1000000D01*", "G01*",
      // top inner edge
      "X-2000000Y31000000D02*", "G02*", "G75*", "X-1000000Y32000000I1000000J0D01*", "G01*", "X-1000000Y32000000D02*",
      "X23000000Y32000000D01*", "X27000000Y32000000D02*", "X51000000Y32000000D01*", "G02*", "G75*",
      "X52000000Y31000000I0J-1000000D01*", "G01*",
      // left and right inner edges
      "X-2000000Y-1000000D02*", "X-2000000Y13000000D01*", "X-2000000Y17000000D02*", "X-2000000Y31000000D01*",
      "X52000000Y-1000000D02*", "X52000000Y13000000D01*", "X52000000Y17000000D02*", "X52000000Y31000000D01*"};
  EXPECT_EQ(frame(tabs, 5.0, 5.0, 1, 1), expected);
  EXPECT_EQ(messages, "");
}

// In a 2 x 2 grid the gaps repeat at the board pitch (52 mm across, 32 mm up) on every inner edge.
TEST_F(ProfileFrame, GapsRepeatPerColumnAndRow) {
  Tabs tabs = make_tabs({{'x', 25.0}, {'y', 15.0}});
  auto out = frame(tabs, 5.0, 5.0, 2, 2);
  using Runs = std::vector<std::pair<long, long>>;
  const Runs horizontal = {{-1000000, 23000000}, {27000000, 75000000}, {79000000, 103000000}};
  EXPECT_EQ(draws_along_y(out, -2000000), horizontal);  // bottom inner edge
  EXPECT_EQ(draws_along_y(out, 64000000), horizontal);  // top inner edge: 30 + 2 + 32 mm
  // The side edges, read as (y from, y to) for x = -2 mm.
  Runs left;
  for (const std::string& s : out) {
    if (!s.starts_with("X-2000000Y") || !s.ends_with("D01*")) continue;
    left.emplace_back(0, std::strtol(s.c_str() + 10, nullptr, 10));
  }
  const Runs expected_left = {{0, 13000000}, {0, 45000000}, {0, 63000000}};
  EXPECT_EQ(left, expected_left);
}

// Bottom and top rails only: two open outlines as long as the row of boards, no fillets.
TEST_F(ProfileFrame, BottomAndTopRailsOnly) {
  Tabs tabs = make_tabs({{'x', 25.0}});
  const std::vector<std::string> expected = {"G01*",
                                             "X0Y-2000000D02*",
                                             "X0Y-7000000D01*",
                                             "X102000000Y-7000000D01*",
                                             "X102000000Y-2000000D01*",
                                             "X0Y32000000D02*",
                                             "X0Y37000000D01*",
                                             "X102000000Y37000000D01*",
                                             "X102000000Y32000000D01*",
                                             "X0Y-2000000D02*",
                                             "X23000000Y-2000000D01*",
                                             "X27000000Y-2000000D02*",
                                             "X75000000Y-2000000D01*",
                                             "X79000000Y-2000000D02*",
                                             "X102000000Y-2000000D01*",
                                             "X0Y32000000D02*",
                                             "X23000000Y32000000D01*",
                                             "X27000000Y32000000D02*",
                                             "X75000000Y32000000D01*",
                                             "X79000000Y32000000D02*",
                                             "X102000000Y32000000D01*"};
  EXPECT_EQ(frame(tabs, 0.0, 5.0, 2, 1), expected);
  EXPECT_EQ(messages, "");
}

// Left and right rails only: as tall as the column of boards.
TEST_F(ProfileFrame, LeftAndRightRailsOnly) {
  Tabs tabs = make_tabs({{'y', 15.0}});
  const std::vector<std::string> expected = {"G01*",
                                             "X-2000000Y0D02*",
                                             "X-7000000Y0D01*",
                                             "X-7000000Y62000000D01*",
                                             "X-2000000Y62000000D01*",
                                             "X52000000Y0D02*",
                                             "X57000000Y0D01*",
                                             "X57000000Y62000000D01*",
                                             "X52000000Y62000000D01*",
                                             "X-2000000Y0D02*",
                                             "X-2000000Y13000000D01*",
                                             "X-2000000Y17000000D02*",
                                             "X-2000000Y45000000D01*",
                                             "X-2000000Y49000000D02*",
                                             "X-2000000Y62000000D01*",
                                             "X52000000Y0D02*",
                                             "X52000000Y13000000D01*",
                                             "X52000000Y17000000D02*",
                                             "X52000000Y45000000D01*",
                                             "X52000000Y49000000D02*",
                                             "X52000000Y62000000D01*"};
  EXPECT_EQ(frame(tabs, 5.0, 0.0, 1, 2), expected);
  EXPECT_EQ(messages, "");
}

// Rails that no tab connects to are reported; their inner edges run without gaps.
TEST_F(ProfileFrame, RailsWithoutTabsAreReported) {
  using Runs = std::vector<std::pair<long, long>>;
  struct Case {
    const char* name;
    std::initializer_list<std::pair<char, double>> tabs;
    double rail_x, rail_y;
    const char* messages;
    Runs bottom_inner_edge;
  };
  const Case cases[] = {
      {"bottom/top rails, only a y tab",
       {{'y', 15.0}},
       0.0,
       5.0,
       "ERROR: PCBs are not connected to vertical rails.\n",
       {{0, 50000000}}},
      {"side rails, only an x tab",
       {{'x', 25.0}},
       5.0,
       0.0,
       "ERROR: PCBs are not connected to horizontal rails.\n",
       {}},
      // With no tab left the corner fillets shrink to one file unit.
      {"full frame, no tab left",
       {},
       5.0,
       5.0,
       "ERROR: PCBs are not connected to vertical rails.\nERROR: PCBs are not connected to horizontal rails.\n",
       {{-1999999, 51999999}}},
  };
  for (const Case& c : cases) {
    messages.clear();
    auto out = frame(make_tabs(c.tabs), c.rail_x, c.rail_y, 1, 1);
    EXPECT_EQ(messages, c.messages) << c.name;
    EXPECT_EQ(draws_along_y(out, -2000000), c.bottom_inner_edge) << c.name;
  }
}

// No rail, or rails too narrow to be one file unit wide: nothing is written and nothing is said.
TEST_F(ProfileFrame, NoRailsWriteNothing) {
  Tabs tabs;
  EXPECT_TRUE(frame(tabs, 0.0, 0.0, 2, 2).empty());
  EXPECT_TRUE(frame(tabs, 1e-7, 1e-7, 2, 2).empty());
  EXPECT_EQ(messages, "");
}

/// Counts how many drawn strokes (lines and arcs) end at each point of a panel's profile output.
std::map<std::pair<long, long>, int> stroke_ends(const std::vector<std::string>& statements) {
  std::map<std::pair<long, long>, int> ends;
  long x = 0, y = 0;
  bool draw = false;
  for (const std::string& s : statements) {
    if (s.empty() || (s[0] != 'X' && s[0] != 'Y')) continue;
    size_t at_x = s.find('X'), at_y = s.find('Y'), at_d = s.rfind('D');
    long nx = at_x == std::string::npos ? x : std::strtol(s.c_str() + at_x + 1, nullptr, 10);
    long ny = at_y == std::string::npos ? y : std::strtol(s.c_str() + at_y + 1, nullptr, 10);
    if (at_d != std::string::npos) draw = std::strtol(s.c_str() + at_d + 1, nullptr, 10) == 1;
    if (draw && (nx != x || ny != y)) {
      ++ends[{x, y}];
      ++ends[{nx, ny}];
    }
    x = nx;
    y = ny;
  }
  return ends;
}

// On a V-cut axis the rails adjoin the boards (spacing 0): their inner edges across that axis are cut
// lines, left to the cut-line writer; the routed inner edges run straight to them; no tab is missed.
TEST_F(ProfileFrame, VcutAxesLeaveTheirInnerEdgesToTheCutLines) {
  const std::vector<std::string> outer = {"G01*",
                                          "X-5000000Y-7000000D02*",
                                          "X-5000000Y37000000D01*",
                                          "X55000000Y37000000D01*",
                                          "X55000000Y-7000000D01*",
                                          "X-5000000Y-7000000D01*"};
  auto frame_of = [&](const Tabs& tabs, double rail_x, double rail_y, double sy, bool cut_x, bool cut_y) {
    PanelLayout layout = layout_of(tabs, rail_x, rail_y, 1, 1);
    layout.spacing_x = 0.0;
    layout.spacing_y = sy;
    layout.cut_x = cut_x;
    layout.cut_y = cut_y;
    std::string bytes;
    {
      OutputFile out(&bytes);
      write_profile_frame(out, *profile, read_outline(*profile), layout);
      out.close();
    }
    return statements_of(bytes);
  };
  // Cut at X positions, rows routed: the bottom and top inner edges from cut line to cut line, with gaps.
  std::vector<std::string> expected = outer;
  for (const char* s :
       {"X0Y-2000000D02*", "X23000000Y-2000000D01*", "X27000000Y-2000000D02*", "X50000000Y-2000000D01*",
        "X0Y32000000D02*", "X23000000Y32000000D01*", "X27000000Y32000000D02*", "X50000000Y32000000D01*"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(frame_of(make_tabs({{'x', 25.0}}), 5.0, 5.0, 2.0, true, false), expected);
  // Both axes cut: only the outer rectangle is routed.
  auto both = frame_of(Tabs{}, 5.0, 5.0, 0.0, true, true);
  EXPECT_EQ(both.size(), outer.size());
  EXPECT_EQ(both[1], "X-5000000Y-5000000D02*");
  // Bottom and top rails on a cut axis: the open rail outlines only.
  auto rails = frame_of(Tabs{}, 0.0, 5.0, 0.0, false, true);
  const std::vector<std::string> u = {"G01*",
                                      "X0Y0D02*",
                                      "X0Y-5000000D01*",
                                      "X50000000Y-5000000D01*",
                                      "X50000000Y0D01*",
                                      "X0Y30000000D02*",
                                      "X0Y35000000D01*",
                                      "X50000000Y35000000D01*",
                                      "X50000000Y30000000D01*"};
  EXPECT_EQ(rails, u);
  EXPECT_EQ(messages, "");
}

// A whole panel as the run writes it: every board's tabbed outline shifted to its cell, then the frame.
// Each bridge side must end where the neighbour's or the rail's gap begins, so every routed contour is
// closed: every stroke end meets exactly one other (an even count at every point).
TEST_F(ProfileFrame, RoutedContoursOfAWholePanelAreClosed) {
  // Rounded corners, drawn as separate move/draw pairs, with a notch in the top edge.
  const std::string rounded =
      "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.150000*%\nD10*\nG01*\n"
      "X3000000Y0D02*\nX57000000Y0D01*\nG03*\nX60000000Y3000000I0J3000000D01*\nG01*\n"
      "X60000000Y3000000D02*\nX60000000Y37000000D01*\nG03*\nX57000000Y40000000I-3000000J0D01*\nG01*\n"
      "X57000000Y40000000D02*\nX40000000Y40000000D01*\nX40000000Y32000000D01*\nX20000000Y32000000D01*\n"
      "X20000000Y40000000D01*\nX3000000Y40000000D01*\nG03*\nX0Y37000000I0J-3000000D01*\nG01*\n"
      "X0Y37000000D02*\nX0Y3000000D01*\nG03*\nX3000000Y0I3000000J0D01*\nG01*\nM02*\n";
  struct Case {
    const char* name;
    bool rounded;
    double rail_x, rail_y;
    std::initializer_list<std::pair<char, double>> tabs;
  };
  const Case cases[] = {
      {"rectangle, full frame", false, 5.0, 5.0, {{'x', 12.0}, {'x', 38.0}, {'y', 15.0}}},
      {"rectangle, bottom and top rails", false, 0.0, 5.0, {{'x', 25.0}, {'y', 15.0}}},
      {"rectangle, side rails", false, 5.0, 0.0, {{'x', 25.0}, {'y', 15.0}}},
      {"rounded, full frame, tab over the notch", true, 5.0, 5.0, {{'x', 10.0}, {'x', 30.0}, {'y', 20.0}}},
      {"rounded, no rails", true, 0.0, 0.0, {{'x', 50.0}, {'y', 20.0}}},
  };
  for (const Case& c : cases) {
    profile = c.rounded ? profile_from(rounded) : rectangle_profile();
    const double pitch_x = c.rounded ? 62.0 : 52.0, pitch_y = c.rounded ? 42.0 : 32.0;
    const Outline whole = read_outline(*profile);
    const Grid grid = gerber_grid(*profile);
    TabSurroundings around;
    around.spacing_x = around.spacing_y = 2.0;
    PanelLayout layout = layout_of(settle_tabs(whole, grid, make_table(c.tabs), around).tabs, c.rail_x, c.rail_y, 3, 2);
    std::string bytes;
    {
      OutputFile out(&bytes);
      for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
          LayerFile outline = build_tabbed_outline(*profile, whole, grid, layout.tabs,
                                                   board_edge_flags(column, row, 3, 2, c.rail_x, c.rail_y));
          write_layer_copy(out, outline, column * pitch_x, row * pitch_y);
        }
      }
      write_profile_frame(out, *profile, read_outline(*profile), layout);
      out.close();
    }
    for (const auto& [point, count] : stroke_ends(statements_of(bytes))) {
      EXPECT_EQ(count % 2, 0) << c.name << ": open end at " << point.first << "," << point.second;
    }
    EXPECT_EQ(messages, "") << c.name;
  }
}

// A block of one design's boards in a panel of several: boards and opening moved together, by offsets of
// either sign and off the grid's round numbers, close every contour as the frame of one board does.
TEST_F(ProfileFrame, AnOpeningMovedWithItsBoardsStaysClosed) {
  const Outline whole = read_outline(*profile);
  const Grid grid = gerber_grid(*profile);
  TabSurroundings around;
  around.spacing_x = around.spacing_y = 2.0;
  PanelLayout layout =
      layout_of(settle_tabs(whole, grid, make_table({{'x', 25.0}, {'y', 15.0}}), around).tabs, 5.0, 5.0, 2, 1);
  for (const PointMM shift : {PointMM{-30.5, -4.25}, PointMM{17.0000004, 3.1234567}}) {
    std::string bytes;
    {
      OutputFile out(&bytes);
      CopyContext context;
      for (int column = 0; column < 2; ++column) {
        LayerFile outline =
            build_tabbed_outline(*profile, whole, grid, layout.tabs, board_edge_flags(column, 0, 2, 1, 5.0, 5.0));
        context.plan.reset();
        ASSERT_TRUE(write_layer_copy_nearest(out, outline, shift.x + column * 52.0, shift.y, context));
      }
      write_frame_opening(out, *profile, whole, layout, shift);
      write_panel_edge(out, *profile, {shift.x - 7, shift.y - 7}, {shift.x + 111, shift.y + 37});
      out.close();
    }
    const std::vector<std::string> statements = statements_of(bytes);
    for (const auto& [point, count] : stroke_ends(statements)) {
      EXPECT_EQ(count % 2, 0) << shift.x << ": open end at " << point.first << "," << point.second;
    }
    // The opening's lower-left corner lies one spacing beyond the first board, wherever that went.
    const long left = std::lround((shift.x - 2.0) * 1e6);
    EXPECT_NE(std::find_if(statements.begin(), statements.end(),
                           [&](const std::string& s) { return s.starts_with("X" + std::to_string(left) + "Y"); }),
              statements.end())
        << shift.x;
  }
  EXPECT_EQ(messages, "");
}

}  // namespace
}  // namespace kestrow
