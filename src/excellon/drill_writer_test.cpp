/*
 * Checks the panel drill writer against exact bytes: each test builds drill files with make_drill
 * in a shared LayerStore, places holes with the panel placement functions, renders them through
 * written() and compares the CRLF-terminated text. The fixture's ReportCapture collects every
 * reported message into `messages`, so failing cases check both the empty output and the message
 * text. Worked numbers follow a 50 x 30 board with spacing 2 and rails of 5, and the last test
 * runs one inch file from load through normalising and tool addition to a finished panel.
 */
#include "excellon/drill_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "excellon/drill_tools.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_test_files.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// The worked panel: a 50 x 30 board at the origin, spacing 2, rails of 5, two columns and one row.
constexpr PointMM kOrigin{0.0, 0.0};
// Board size plus spacing: the copy at column c, row r is offset by (52c, 32r).
constexpr PointMM kPitch{52.0, 32.0};
// 116 is 5 + 2 + 50 + 2 + 50 + 2 + 5 and 44 is 5 + 2 + 30 + 2 + 5, so the panel's left edge lies
// at -7 and a 5 mm rail's centre line at -4.5.
constexpr PointMM kPanel{116.0, 44.0};

struct DrillWriterTest : ::testing::Test {
  LayerStore store;
  std::string messages;
  // Declared after `messages`, so it binds to a string that is already constructed and captures
  // reports for the whole test.
  ReportCapture capture{messages};
  // Filled by add() and copied into every layout that bites() builds, so tabs added before a call
  // apply to it.
  std::vector<LayoutTab> tabs;
  // T1 matches the 0.5 mm mouse-bite drill and T2 the 3 mm tooling holes; the name appears in the
  // "No drill tool" message.
  LayerFile& metric() { return make_drill(store, {"M48", "METRIC", "T1C0.500", "T2C3.000", "%"}, 5, "npth.drl"); }
  // The inch diameters are chosen so that 0.5 mm and 3 mm still find T1 and T2.
  LayerFile& inch() { return make_drill(store, {"M48", "INCH", "T1C0.0197", "T2C0.1181", "%"}, 5, "npth.drl"); }
  void add(char axis, double position, double lower, double upper) {
    LayoutTab tab;
    tab.axis = axis;
    tab.position = position;
    tab.lower_offset = lower;
    tab.upper_offset = upper;
    // A 4 mm span leaves room for five holes 0.75 apart, from 23.5 to 26.5 in the worked example.
    tab.span = 4.0;
    tabs.push_back(tab);
  }
  /// The bites of the copy at `column`, `row` of a panel with the worked example's pitch.
  void bites(OutputFile& out, const LayerFile& drill, PointMM origin, int column, int row, double drill_mm,
             BoardEdgeFlags flags) {
    // A layout with a single copy, so copies[0] is the copy written.
    PanelLayout layout;
    layout.board_origin = origin;
    layout.pitch = kPitch;
    layout.tabs = tabs;
    layout.copies = {copy_at(column, row, flags)};
    PanelSettings s;
    s.drill = drill_mm;
    // Has to run before the write, because drill_write_tab_bites only reads the layout's
    // mouse_bites and the copy's tab_bites.
    place_mouse_bites(layout, s);
    drill_write_tab_bites(out, drill, layout, layout.copies[0]);
  }
  static BoardCopy copy_at(int column, int row, BoardEdgeFlags flags = 0, PointMM pitch = kPitch) {
    // copy_at(1, 1) is offset (52, 32), which moves X10.5Y2.0 to X62.500Y34.000.
    return BoardCopy{column, row, {column * pitch.x, row * pitch.y}, flags, 0, {}};
  }
};

/// The rail bites of the worked panel with side rails `rail_x` wide and the mouse-bite drill `drill_mm`.
PanelLayout rail_bites_layout(double rail_x, double drill_mm) {
  PanelLayout layout;
  layout.board_origin = kOrigin;
  layout.panel_size = kPanel;
  layout.spacing_x = layout.spacing_y = 2.0;
  layout.rail_x = rail_x;
  layout.rail_y = 5.0;
  PanelSettings s;
  s.drill = drill_mm;
  place_mouse_bites(layout, s);
  return layout;
}

/// The tooling holes of 3 mm of a panel with the board at the origin and spacing 2.
std::vector<PanelHole> tooling_holes(PointMM panel, double rail_x, double rail_y) {
  PanelSettings s;
  s.rail_x = rail_x;
  s.rail_y = rail_y;
  s.tooling = 3.0;
  return place_tooling_holes(s, {0.0, 0.0}, panel);
}

std::string written(const std::function<void(OutputFile&)>& write) {
  std::string bytes;
  OutputFile out(&bytes);
  write(out);
  out.close();
  return bytes;
}

TEST_F(DrillWriterTest, BoardCopyShiftsCoordinatesAndStopsAtTheEnd) {
  LayerFile& drill =
      make_drill(store,
                 {"M48", "METRIC", "T1C0.5", "%", "T1", "G05", "; X1.0 comment", "X10.5Y2.0", "Y-1.25",
                  "G85X1.0Y2.0G85X3.0Y2.0", "G00X30.0Y10.0", "M15", "G01X32.0Y10.0", "M16", "G90", "M00", "X99.0Y99.0"},
                 4);
  // The comment line is copied unchanged, Y-1.25 becomes 30.750, both ends of the G85 slot move,
  // and nothing after M00 is written.
  std::string copy =
      "T1\r\nG05\r\n; X1.0 comment\r\nX62.500Y34.000\r\nY30.750\r\n"
      "G85X53.000Y34.000G85X55.000Y34.000\r\nG00X82.000Y42.000\r\nM15\r\nG01X84.000Y42.000\r\n"
      "M16\r\nG90\r\n";
  EXPECT_EQ(written([&](OutputFile& out) { drill_write_board(out, drill, copy_at(1, 1)); }), copy);
  // The 25 skipped bytes are "T1", "G05" and the comment line with their CRLFs; at offset zero the
  // hole is only reformatted to three decimals.
  EXPECT_EQ(written([&](OutputFile& out) { drill_write_board(out, drill, copy_at(0, 0)); }).substr(25, 15),
            "X10.500Y2.000\r\n");
}

TEST_F(DrillWriterTest, BoardCopyInInchAndOddNumbers) {
  // X1. and Y-.5 parse; "--1.0" has no digits after its sign, and a bare X or Y has no number, so
  // those letters stay as written.
  LayerFile& drill =
      make_drill(store, {"M48", "INCH", "%", "X1.Y-.5", "X+1.5Y0", "X--1.0Y", "XY1", "X", "M30", "X1.0"}, 3);
  // 50.8 mm is 2 inches.
  EXPECT_EQ(written([&](OutputFile& out) {
              // 50.8 mm and 2 x 25.4 mm are both 2 inches, so X1. becomes 3.0000 and Y-.5 becomes
              // 1.5000.
              drill_write_board(out, drill, copy_at(1, 2, 0, {50.8, 25.4}));
            }),
            "X3.0000Y1.5000\r\nX3.5000Y2.0000\r\nX--1.0Y\r\nXY3.0000\r\nX\r\n");
}

TEST_F(DrillWriterTest, TabBitesOfTheWorkedExample) {
  LayerFile& drill = metric();
  add('x', 25.0, 0.0, 30.0);
  BoardEdgeFlags all = GAP_LEFT | GAP_RIGHT | GAP_BOTTOM | GAP_TOP;
  // With gaps on every edge, both the bottom row at 0.125 and the top row at 29.875 are drilled.
  std::string first = written([&](OutputFile& out) { bites(out, drill, kOrigin, 0, 0, 0.5, all); });
  EXPECT_EQ(first,
            "G05\r\nT1\r\n"
            "X23.500Y0.125\r\nX24.250Y0.125\r\nX25.000Y0.125\r\nX25.750Y0.125\r\nX26.500Y0.125\r\n"
            "X23.500Y29.875\r\nX24.250Y29.875\r\nX25.000Y29.875\r\nX25.750Y29.875\r\nX26.500Y29.875\r\n");
  std::string second = written([&](OutputFile& out) { bites(out, drill, kOrigin, 1, 0, 0.5, GAP_BOTTOM); });
  EXPECT_EQ(second.substr(0, 24), "G05\r\nT1\r\nX75.500Y0.125\r\n");
  // Nine bytes of tool selection plus five 15-byte holes.
  EXPECT_EQ(second.size(), 9u + 5 * 15);  // only the bottom row

  std::string in_inch = written([&](OutputFile& out) { bites(out, inch(), kOrigin, 0, 0, 0.5, all); });
  // 23.5 mm / 25.4 is 0.9252 inch and 0.125 mm is 0.0049 inch.
  EXPECT_EQ(in_inch.substr(0, 25), "G05\r\nT1\r\nX0.9252Y0.0049\r\n");
  EXPECT_EQ(in_inch.substr(25, 16), "X0.9547Y0.0049\r\n");  // 0.75 mm on
  EXPECT_EQ(messages, "");
}

TEST_F(DrillWriterTest, VerticalTabsUseLeftAndRightEdges) {
  LayerFile& drill = metric();
  add('y', 15.0, 0.0, 50.0);
  // The right and top gaps give a single column of holes just inside the board's right edge, 10 +
  // 50 - 0.125 = 59.875.
  std::string right = written([&](OutputFile& out) {
    bites(out, drill, {10.0, 20.0}, 0, 1, 0.5, GAP_RIGHT | GAP_TOP);
  });
  EXPECT_EQ(right,
            "G05\r\nT1\r\n"
            "X59.875Y45.500\r\nX59.875Y46.250\r\nX59.875Y47.000\r\nX59.875Y47.750\r\nX59.875Y48.500\r\n");
  std::string left = written([&](OutputFile& out) { bites(out, drill, {10.0, 20.0}, 0, 0, 0.5, GAP_LEFT); });
  EXPECT_EQ(left,
            "G05\r\nT1\r\n"
            "X10.125Y13.500\r\nX10.125Y14.250\r\nX10.125Y15.000\r\nX10.125Y15.750\r\nX10.125Y16.500\r\n");
  // A lone board without rails keeps its tool selection but drills nothing.
  EXPECT_EQ(written([&](OutputFile& out) { bites(out, drill, kOrigin, 0, 0, 0.5, 0); }), "G05\r\nT1\r\n");
}

TEST_F(DrillWriterTest, TabBitesThatCannotBeWritten) {
  LayerFile& drill = metric();
  auto bites_of = [&](double drill_mm) {
    return written([&](OutputFile& out) { bites(out, drill, kOrigin, 0, 0, drill_mm, GAP_BOTTOM); });
  };
  EXPECT_EQ(bites_of(0.5), "");  // an empty table
  add('x', 25.0, 0.0, 30.0);
  tabs[0].span = 0.7;  // (0.7 - 0.125) / 0.75 holds no hole
  EXPECT_EQ(bites_of(0.5), "");
  EXPECT_EQ(messages, "ERROR: Tab width (0.70 mm) too small.\n");
  tabs[0].span = 4.0;
  messages.clear();
  EXPECT_EQ(bites_of(1.2), "");  // no tool of that size in the header
  EXPECT_EQ(messages, "ERROR: No drill tool of 1.20 mm in file 'npth.drl'.\n");
  messages.clear();
  EXPECT_EQ(bites_of(0.0), "");  // a drill of 0 switches the bites off, without a message
  EXPECT_EQ(messages, "");
}

TEST_F(DrillWriterTest, RailBitesAcrossBothSideRails) {
  LayerFile& drill = metric();
  // Each side rail gets six holes 0.75 apart in two rows, centred on its centre line: -4.5 on the
  // left, 106.5 on the right.
  std::string bytes =
      written([&](OutputFile& out) { drill_write_rail_bites(out, drill, rail_bites_layout(5.0, 0.5)); });
  std::string expected = "G05\r\nT1\r\n";
  for (const char* y : {"Y0.125", "Y29.875"}) {
    for (const char* x : {"X-6.375", "X-5.625", "X-4.875", "X-4.125", "X-3.375", "X-2.625"}) {
      expected += std::string(x) + y + "\r\n";
    }
  }
  for (const char* y : {"Y0.125", "Y29.875"}) {
    for (const char* x : {"X104.625", "X105.375", "X106.125", "X106.875", "X107.625", "X108.375"}) {
      expected += std::string(x) + y + "\r\n";
    }
  }
  EXPECT_EQ(bytes, expected);
  // A 1.2 mm rail holds no hole, so only the message is produced.
  EXPECT_EQ(written([&](OutputFile& out) { drill_write_rail_bites(out, drill, rail_bites_layout(1.2, 0.5)); }), "");
  EXPECT_EQ(messages, "ERROR: Vertical rail width (1.20 mm) too small.\n");
  messages.clear();
  // A drill of zero turns rail bites off without a message.
  EXPECT_EQ(written([&](OutputFile& out) { drill_write_rail_bites(out, drill, rail_bites_layout(5.0, 0.0)); }), "");
  EXPECT_EQ(messages, "");
}

TEST_F(DrillWriterTest, ToolingHolesOnTheRailCentreLines) {
  LayerFile& drill = metric();
  struct Case {
    double rail_x, rail_y;
    PointMM panel;
    std::string holes;
  } cases[] = {
      {5.0, 5.0, kPanel, "X-4.500Y-4.500\r\nX106.500Y-4.500\r\nX-4.500Y34.500\r\nX106.500Y34.500\r\n"},
      // Only bottom and top rails: 2.5 mm in from the left and right panel edges.
      {0.0, 5.0, {102.0, 44.0}, "X2.500Y-4.500\r\nX99.500Y-4.500\r\nX2.500Y34.500\r\nX99.500Y34.500\r\n"},
      // Only side rails: their width sets the inset from the bottom and top edges too.
      {5.0, 0.0, {116.0, 30.0}, "X-4.500Y2.500\r\nX106.500Y2.500\r\nX-4.500Y27.500\r\nX106.500Y27.500\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        written([&](OutputFile& out) { drill_write_holes(out, drill, tooling_holes(c.panel, c.rail_x, c.rail_y)); }),
        "G05\r\nT2\r\n" + c.holes);
  }
  // Without rails no tooling holes are placed, and an empty list writes not even the tool
  // selection.
  EXPECT_EQ(written([&](OutputFile& out) {
              drill_write_holes(out, drill, tooling_holes({100.0, 30.0}, 0.0, 0.0));
            }),
            "");
}

TEST_F(DrillWriterTest, RegistrationHolesOnTheChosenRail) {
  LayerFile& drill = metric();
  struct Case {
    Edge edge;
    double distance;
    std::string holes;
  } cases[] = {
      {Edge::Bottom, 80.0, "X11.000Y-4.500\r\nX91.000Y-4.500\r\n"},
      {Edge::Top, 80.0, "X11.000Y34.500\r\nX91.000Y34.500\r\n"},
      {Edge::Left, 20.0, "X-4.500Y5.000\r\nX-4.500Y25.000\r\n"},
      {Edge::Right, 20.0, "X106.500Y5.000\r\nX106.500Y25.000\r\n"},
      {Edge::None, 20.0, "X106.500Y5.000\r\nX106.500Y25.000\r\n"},
  };
  for (const Case& c : cases) {
    PanelSettings s;
    s.frame = {FrameKind::EC, c.edge, c.distance};
    // The holes sit `distance` apart, centred on the panel: 11 and 91 around 51 across, 5 and 25
    // around 15 up; Edge::None gives the right rail.
    EXPECT_EQ(
        written([&](OutputFile& out) { drill_write_holes(out, drill, place_registration_holes(s, kOrigin, kPanel)); }),
        "G05\r\nT2\r\n" + c.holes);
  }
  EXPECT_EQ(written([&](OutputFile& out) { drill_write_end(out); }), "M30\r\n");
}

// The whole way of a drill file: loaded, normalised, given its mouse-bite tool, written as a panel of two
// boards with a tab and tooling holes, in inches.
TEST_F(DrillWriterTest, InchFileFromLoadToPanel) {
  ASSERT_TRUE(excellon_load(store, drill_fixture("inch_tz_npth.drl"), std::nullopt));
  LayerFile& drill = *store.at(0);
  ASSERT_TRUE(excellon_normalise(drill));
  // No 0.5 mm tool before the add; the loaded file holds one tool, so the new one is T2.
  EXPECT_EQ(drill_tool_find(drill, 0.5, 0.02), 0);
  EXPECT_EQ(drill_tool_add(drill, 0.5), 2);
  EXPECT_EQ(drill_tool_find(drill, 3.0, 0.02), 1);
  add('x', 25.0, 0.0, 30.0);
  std::string panel = written([&](OutputFile& out) {
    write_header(out, drill);
    for (int column = 0; column < 2; ++column) {
      drill_write_board(out, drill, copy_at(column, 0));
      // Column 1 has no gap flags, so it writes the tool selection "G05 T2" and no holes.
      bites(out, drill, kOrigin, column, 0, 0.5, column == 0 ? GAP_TOP : 0);
    }
    drill_write_holes(out, drill, tooling_holes(kPanel, 5.0, 5.0));
    drill_write_end(out);
  });
  // In inches the copy offset of 52 mm is 2.0472, the top tab row 29.875 mm is 1.1762, and the
  // tooling holes select T1 because that is this file's 3 mm tool.
  EXPECT_EQ(panel,
            "M48\r\n; #@! TF.FileFunction,NonPlated,1,2,NPTH\r\nINCH\r\nT1C0.1181\r\nT2C0.0197\r\n%\r\n"
            "G90\r\nG05\r\nT1\r\nX1.0000Y-0.5000\r\nX1.0000Y0.0000G85X2.0000Y0.0000\r\n"
            "G05\r\nT2\r\nX0.9252Y1.1762\r\nX0.9547Y1.1762\r\nX0.9843Y1.1762\r\nX1.0138Y1.1762\r\nX1.0433Y1.1762\r\n"
            "G90\r\nG05\r\nT1\r\nX3.0472Y-0.5000\r\nX3.0472Y0.0000G85X4.0472Y0.0000\r\n"
            "G05\r\nT2\r\n"
            "G05\r\nT1\r\nX-0.1772Y-0.1772\r\nX4.1929Y-0.1772\r\nX-0.1772Y1.3583\r\nX4.1929Y1.3583\r\n"
            "M30\r\n");
}

}  // namespace
}  // namespace kestrow
