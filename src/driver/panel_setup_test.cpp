/*
 * Exercises the analysis and checking functions of the panel setup through the messages they
 * report and the values they leave behind. `checked` captures the report output of one
 * `check_settings` call, so each expectation compares exact warning text together with the clamped
 * field. `BoardTest` builds a 50 x 30 mm board from in-memory Gerber and drill files and runs
 * `check_settings`, `analyse_layers` and `close_analysis` in the order a run uses them. The
 * `CloseAnalysis` tests skip the file analysis and feed hand-set counts, tabs and layouts to
 * `close_analysis` alone.
 */
#include "driver/panel_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excellon/drill_tools.h"
#include "gerber/gerber_file.h"
#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// Returns only what this one call reported: the capture writes into `messages` while it is alive,
// so each call starts from an empty string.
std::string checked(PanelSettings& s) {
  std::string messages;
  ReportCapture capture(messages);
  check_settings(s);
  return messages;
}

TEST(CheckSettings, ClampsAndWarnings) {
  PanelSettings s;
  s.spacing_x = 1.5;
  // The radius is bounded by half the narrowest routed gap: min(1.5, spacing_y) / 2 = 0.75 with
  // the default spacing.
  EXPECT_EQ(checked(s), "WARNING: Tab radius is reduced to 0.75 mm, as it is constrained by PCB spacing.\n");
  EXPECT_EQ(s.tab_radius, 0.75);
  EXPECT_EQ(checked(s), "");  // once reduced, the radius fits

  s = PanelSettings{};
  s.drill = 0.05;
  EXPECT_EQ(checked(s), "WARNING: drill size 0.05 mm is too small,clamped to 0.1 mm.\n");
  EXPECT_EQ(s.drill, 0.1);

  s = PanelSettings{};
  s.drill = 1.5;
  // Twice the 1.5 mm drill exceeds the default tab width, so the width becomes 2 * 1.5 = 3.00.
  EXPECT_EQ(checked(s), "WARNING: Tab width is too small, reset to 3.00 mm.\n");
  EXPECT_EQ(s.tab_width, 3.0);
}

TEST(CheckSettings, RailsTooNarrowForFeatures) {
  struct Case {
    double rail_x, rail_y, tooling;
    FrameKind frame;
    std::string messages;
    double fiducial_after, tooling_after;
    FrameKind frame_after;
  };
  // With no rail given on one side, the rail on the other side is the one measured. The default
  // fiducial is 1 mm, so a rail needs more than 3 mm for it. Tooling holes need more than tooling
  // + 1 mm: in the second case 4 + 1 = 5 is not below the 5 mm rail, so the holes are dropped at
  // the boundary itself.
  const Case cases[] = {
      {2.5, 2.5, 3.0, FrameKind::None,
       "WARNING: Rail size of 2.50 mm is too small for fiducials (minimum 3.00 mm required), fiducials omitted.\n"
       "WARNING: Rail size of 2.50 mm is too small for tooling holes (minimum 4.00 mm required), tooling holes "
       "omitted.\n",
       0, 0, FrameKind::None},
      {5, 5, 4.0, FrameKind::None,
       "WARNING: Rail size of 5.00 mm is too small for tooling holes (minimum 5.00 mm required), tooling holes "
       "omitted.\n",
       1, 0, FrameKind::None},
      {0, 5, 3.0, FrameKind::None, "", 1, 3, FrameKind::None},
      {5, 0, 3.0, FrameKind::None, "", 1, 3, FrameKind::None},
      {0, 0, 3.0, FrameKind::None, "", 1, 3, FrameKind::None},
      {5, 4, 2.0, FrameKind::EC, "ERROR: eC-tooling requires rails that are 5.0 mm or larger, full frame.\n", 1, 2,
       FrameKind::None},
      {5, 5, 3.0, FrameKind::EC, "", 1, 3, FrameKind::EC},
  };
  for (const auto& c : cases) {
    PanelSettings s;
    s.rail_x = c.rail_x;
    s.rail_y = c.rail_y;
    s.tooling = c.tooling;
    s.frame.kind = c.frame;
    EXPECT_EQ(checked(s), c.messages) << c.rail_x << ":" << c.rail_y;
    EXPECT_EQ(s.fiducial, c.fiducial_after);
    EXPECT_EQ(s.tooling, c.tooling_after);
    EXPECT_EQ(s.frame.kind, c.frame_after);
  }
}

TEST(CheckSettings, EmptyGridIsFatal) {
  PanelSettings s;
  s.columns = 0;
  s.rows = 2;
  // A fatal report ends the process with exit code 1, so the check must run in a death test.
  EXPECT_EXIT(check_settings(s), ::testing::ExitedWithCode(1), "Invalid lay-out \\(grid 0 x 2\\)");
}

// A 50 x 30 mm board: profile, copper, mask, paste and legend on top, and its non-plated drill file.
struct BoardTest : ::testing::Test {
  std::string messages;
  LayerStore store;
  PanelSettings settings;
  PanelLayout layout;
  LayerCounts counts{};
  LayerFile* copper = nullptr;
  LayerFile* mask = nullptr;
  LayerFile* paste = nullptr;
  LayerFile* legend = nullptr;
  LayerFile* drill = nullptr;

  // Each Gerber gets its file function attribute, a format of 6 decimals in millimetres, then the
  // given body; 50000000 in the profile is therefore 50 mm.
  LayerFile* gerber(const char* name, const std::string& function, const std::string& body) {
    LayerFile* layer = store.create(name, FileType::Gerber);
    read_gerber_statements(*layer, "%TF.FileFunction," + function + "*%\n%FSLAX46Y46*%\n%MOMM*%\n" + body);
    return layer;
  }
  void SetUp() override {
    gerber("board.gm1", "Profile,NP",
           "%ADD10C,0.1*%\nD10*\nX0Y0D02*\nX50000000Y0D01*\nX50000000Y30000000D01*\nX0Y30000000D01*\n"
           "X0Y0D01*\nM02*\n");
    copper = gerber("board.gtl", "Copper,L1,Top", "%ADD10C,0.25*%\nD10*\nX1Y1D03*\nM02*\n");
    mask = gerber("board.gts", "Soldermask,Top", "%ADD10C,0.25*%\nD10*\nX1Y1D03*\nM02*\n");
    paste = gerber("board.gtp", "Paste,Top", "%ADD10C,0.25*%\nD10*\nX1Y1D03*\nM02*\n");
    legend = gerber("board.gto", "Legend,Top", "%ADD10C,0.25*%\nD10*\nX1Y1D03*\nM02*\n");
    drill = store.create("board-NPTH.drl", FileType::Drill);
    for (const char* line : {"M48", "METRIC,LZ,000.000", "T1C1.000", "%", "G90", "T1", "X5.000Y5.000", "M30"}) {
      append_line(*drill, line);
    }
    // Marks the first four lines (M48 to %) as the header, where analysis adds the panel's tools.
    drill->header_count = 4;
    drill->file_function = "NonPlated,1,2,NPTH";
  }

  // check_settings, the analysis pass and the closing checks, as the run calls them.
  bool analyse() {
    ReportCapture capture(messages);
    check_settings(settings);
    return analyse_layers(store, settings, layout, counts) && close_analysis(settings, layout, counts);
  }
};

TEST_F(BoardTest, EveryLayerGetsTheAperturesAndToolsOfItsPanelFeatures) {
  // A 3 x 2 grid with the default 5 mm rails and 2 mm spacing: width 3 * 50 + 2 * 2 + 2 * (5 + 2)
  // = 168 and height 2 * 30 + 2 + 2 * (5 + 2) = 76.
  settings.columns = 3;
  settings.rows = 2;
  settings.frame.kind = FrameKind::EC;
  settings.frame.edge = Edge::Bottom;
  settings.label.edge = Edge::Top;
  settings.label.text = "Rev B";
  ASSERT_TRUE(analyse()) << messages;
  // No warning may appear: both default tabs, at half the board's width and height, lie on the
  // board, and the 5 mm rails hold every feature.
  EXPECT_EQ(messages,
            "INFO: Detected PCB size (envelope): 50.00 x 30.00 mm.\n"
            "INFO: Default horizontal tab position at 25.00 mm.\n"
            "INFO: Default vertical tab position at 15.00 mm.\n"
            "INFO: eC-registration tooling holes at 130.00 mm.\n");
  EXPECT_EQ(layout.panel_size.x, 168.0);
  EXPECT_EQ(layout.panel_size.y, 76.0);
  EXPECT_EQ(layout.pitch.x, 52.0);
  // With the 1 mm fiducial, d = 168 - 2 * (5 + 2 + 1) = 152; trunc(0.9 * 152) = 136, rounded down
  // to a multiple of ten gives 130.
  EXPECT_EQ(settings.frame.distance, 130.0);
  EXPECT_EQ(counts[LayerKind::Profile], 1);
  EXPECT_EQ(counts[LayerKind::NonPlatedDrill], 1);

  const double tight = 0.001;
  EXPECT_NE(find_circle_aperture(*copper, 1.0, tight), 0);  // fiducial
  EXPECT_NE(find_circle_aperture(*mask, 3.0, tight), 0);    // fiducial opening
  EXPECT_EQ(find_circle_aperture(*mask, 1.0, tight), 0);
  EXPECT_NE(find_circle_aperture(*paste, 1.0, tight), 0);
  EXPECT_NE(find_circle_aperture(*paste, 5.0, tight), 0);  // eC registration
  EXPECT_NE(find_circle_aperture(*paste, 0.1, tight), 0);  // stencil outline
  EXPECT_EQ(settings.label.height, 3.0);                   // 5 mm rail less 2 mm
  EXPECT_EQ(settings.label.stroke, 0.375);
  EXPECT_NE(find_circle_aperture(*legend, 0.375, tight), 0);
  EXPECT_NE(drill_tool_find(*drill, 0.5, tight), 0);  // mouse-bites
  EXPECT_NE(drill_tool_find(*drill, 3.0, tight), 0);  // tooling and eC holes share one tool
  // The file's existing 1 mm tool keeps number 1: analysis only appends tools for sizes not yet
  // present.
  EXPECT_EQ(drill_tool_find(*drill, 1.0, tight), 1);
}

TEST_F(BoardTest, LabelSizeFollowsItsRail) {
  struct Case {
    Edge edge;
    double rail_x, rail_y;
    double height, stroke;
    std::string message;
  };
  // Height is the rail less 2 mm, capped at 4, with the stroke an eighth of it. A 10 mm rail gives
  // 8, capped to 4, so the stroke is 0.5. A 2.5 mm rail leaves 0.5 mm, which is below the 1 mm
  // minimum. A missing rail leaves exactly -2, which selects the "no rail" message.
  const Case cases[] = {
      {Edge::Top, 5, 5, 3.0, 0.375, ""},
      {Edge::Bottom, 5, 10, 4.0, 0.5, ""},
      {Edge::Left, 3.5, 5, 1.5, 0.1875, ""},
      {Edge::Top, 5, 2.5, 0, 0, "ERROR: Rail on the selected edge is too narrow for a label.\n"},
      {Edge::Right, 0, 5, 0, 0, "ERROR: No rail on the selected edge for the label.\n"},
  };
  for (const auto& c : cases) {
    // Runs the fixture's setup again so each case starts from freshly created layers and pointers.
    TearDown();
    SetUp();
    messages.clear();
    settings = PanelSettings{};
    settings.rail_x = c.rail_x;
    settings.rail_y = c.rail_y;
    settings.label.edge = c.edge;
    settings.label.text = "A";
    // The result is ignored: only the label fields and the messages are checked, whatever the
    // closing checks decide.
    analyse();
    EXPECT_EQ(settings.label.edge, c.message.empty() ? c.edge : Edge::None) << c.rail_x << ":" << c.rail_y;
    if (c.message.empty()) {
      EXPECT_EQ(settings.label.height, c.height) << c.rail_x << ":" << c.rail_y;
    }
    // A rejected label returns before its stroke is set, so the stroke keeps its default of 0.
    EXPECT_EQ(settings.label.stroke, c.stroke) << c.rail_x << ":" << c.rail_y;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    // Only the label's own stroke aperture joins the legend's 0.25 mm one.
    size_t apertures = 0;
    // Counts the aperture definitions in the legend's header; the body's 0.25 mm aperture is one
    // of them.
    for (size_t i = 0; i < legend->header_count; ++i) apertures += legend->lines[i].text.starts_with("%ADD");
    EXPECT_EQ(apertures, c.message.empty() ? 2u : 1u) << c.rail_x << ":" << c.rail_y;
  }
}

TEST(CloseAnalysis, ReportsMissingAndRepeatedLayersAndNeedsATab) {
  struct Case {
    int profiles, non_plated;
    std::string messages;
  };
  // Each case runs three calls on the same counts: with no tab, with tabs added but not set up,
  // and with set-up tabs.
  const Case cases[] = {
      {1, 1, ""},
      // Without a profile the missing non-plated drill file is no reason of its own.
      {0, 0, "ERROR: No Gerber file for the profile (PCB contour) detected.\n"},
      {1, 0, "ERROR: No drill file for Non-Plated holes detected.\n"},
      {1, 2, "ERROR: Multiple drill files for Non-Plated holes detected.\n"},
  };
  for (const auto& c : cases) {
    PanelSettings s;
    PanelLayout g;
    LayerCounts counts{};
    counts[LayerKind::Profile] = c.profiles;
    counts[LayerKind::NonPlatedDrill] = c.non_plated;
    std::string messages;
    ReportCapture capture(messages);
    bool without_tab = close_analysis(s, g, counts);
    add_tab(s.tabs, 'x', 25);  // the default rails need a tab on each axis
    add_tab(s.tabs, 'y', 15);
    // Added tabs do not count until `tabs_set_up` is true, and this call reports nothing beyond
    // the layer messages.
    bool with_added_tab = close_analysis(s, g, counts);  // added but never set up
    s.tabs_set_up = true;
    bool with_tab = close_analysis(s, g, counts);
    EXPECT_FALSE(without_tab);
    EXPECT_FALSE(with_added_tab);
    EXPECT_TRUE(with_tab);
    // Without any tab the default rails leave both axes unheld.
    const std::string unheld = c.profiles == 0
                                   ? ""
                                   : "ERROR: No tab holds the boards at their bottom and top edges (no stretch of "
                                     "those edges takes one); place one with -tab x:<offset>.\n"
                                     "ERROR: No tab holds the boards at their left and right edges (no stretch of "
                                     "those edges takes one); place one with -tab y:<offset>.\n";
    // Only the first call names the unheld edges. With no profile, every call returns before the
    // tab check, so the layer message repeats three times and nothing else is reported.
    EXPECT_EQ(messages, c.messages + unheld + c.messages + c.messages) << c.profiles;
  }
}

// Which axes need a tab follows from the grid and the rails; a single board without rails needs none and has
// nothing to panelize.
// What the run says when an axis that needs a tab keeps none.
const char* const kNoTabAlongX =
    "ERROR: No tab holds the boards at their bottom and top edges (no stretch of "
    "those edges takes one); place one with -tab x:<offset>.\n";
const char* const kNoTabAlongY =
    "ERROR: No tab holds the boards at their left and right edges (no stretch of "
    "those edges takes one); place one with -tab y:<offset>.\n";

TEST(CloseAnalysis, EveryAxisWithNeighboursOrRailsNeedsATab) {
  struct Case {
    int columns, rows;
    double rail_x, rail_y;
    std::string tab_axes;  // the set-up tabs
    bool goes_on;
    std::string messages;
  };
  const std::string no_x = kNoTabAlongX, no_y = kNoTabAlongY;
  // Tabs are added at offset 10 and marked set up without sizing. A bottom/top rail alone calls
  // for an x tab, and a left/right rail alone calls for a y tab.
  const Case cases[] = {
      {1, 1, 0, 0, "", false,
       "ERROR: One board and no rails: there is nothing to panelize (set a grid with -grid, or rails with "
       "-rails).\n"},
      {1, 1, 0, 0, "x", true, ""},  // a tab nothing needs does no harm
      {2, 1, 0, 0, "y", true, ""},
      {2, 1, 0, 0, "x", false, no_y},
      {1, 2, 0, 0, "y", false, no_x},
      {1, 1, 0, 5, "x", true, ""},
      {1, 1, 5, 0, "x", false, no_y},
      {3, 2, 0, 0, "", false, no_x + no_y},  // every tab was deleted
  };
  for (const Case& c : cases) {
    PanelSettings s;
    s.columns = c.columns;
    s.rows = c.rows;
    s.rail_x = c.rail_x;
    s.rail_y = c.rail_y;
    for (char axis : c.tab_axes) add_tab(s.tabs, axis, 10);
    s.tabs_set_up = true;
    PanelLayout g;
    LayerCounts counts{};
    counts[LayerKind::Profile] = counts[LayerKind::NonPlatedDrill] = 1;
    std::string messages;
    ReportCapture capture(messages);
    const bool goes_on = close_analysis(s, g, counts);
    EXPECT_EQ(goes_on, c.goes_on) << c.columns << ":" << c.rows << " rails " << c.rail_x << ":" << c.rail_y;
    EXPECT_EQ(messages, c.messages) << c.columns << ":" << c.rows << " rails " << c.rail_x << ":" << c.rail_y;
  }
}

// Scoring holds the boards across a V-cut axis: no tab is needed there, but the routed axis still needs one.
TEST(CloseAnalysis, AnAxisScoredApartNeedsNoTab) {
  struct Case {
    int columns, rows;
    bool cut_x, cut_y;
    std::string tab_axes;  // the set-up tabs
    bool goes_on;
    std::string messages;
  };
  const std::string no_x = kNoTabAlongX, no_y = kNoTabAlongY;
  const Case cases[] = {
      {3, 2, true, true, "", true, ""},
      {3, 2, true, false, "x", true, ""},
      {3, 2, true, false, "", false, no_x},  // the row gaps are routed and every tab there was deleted
      {3, 2, false, true, "", false, no_y},
      {3, 1, false, true, "", false, no_y},  // nothing to score across: the columns still need tabs
      {1, 1, true, true, "", false,
       "ERROR: One board and no rails: there is nothing to panelize (set a grid with -grid, or rails with "
       "-rails).\n"},
  };
  for (const Case& c : cases) {
    PanelSettings s;
    s.columns = c.columns;
    s.rows = c.rows;
    s.rail_x = s.rail_y = 0;
    s.vcut.x = c.cut_x;
    s.vcut.y = c.cut_y;
    for (char axis : c.tab_axes) add_tab(s.tabs, axis, 10);
    s.tabs_set_up = true;
    PanelLayout g;
    // A measured board is needed here: with both axes scored, the result is whether both board
    // sizes are above `kPresent`.
    g.board_size = {40, 30};
    LayerCounts counts{};
    counts[LayerKind::Profile] = counts[LayerKind::NonPlatedDrill] = 1;
    std::string messages;
    ReportCapture capture(messages);
    const bool goes_on = close_analysis(s, g, counts);
    const std::string name = std::to_string(c.columns) + ":" + std::to_string(c.rows) + (c.cut_x ? " x" : "") +
                             (c.cut_y ? " y" : "") + " tabs '" + c.tab_axes + "'";
    EXPECT_EQ(goes_on, c.goes_on) << name;
    EXPECT_EQ(messages, c.messages) << name;
  }
}

TEST(CloseAnalysis, ECHolesBeyondTheFrameAreReportedAndKept) {
  PanelSettings s;
  PanelLayout g;
  g.panel_size = {168, 76};
  LayerCounts counts{};
  counts[LayerKind::Profile] = counts[LayerKind::NonPlatedDrill] = 1;
  add_tab(s.tabs, 'x', 25);
  add_tab(s.tabs, 'y', 15);
  s.tabs_set_up = true;
  // The bottom edge allows up to panel width - 2 * (rail + spacing) - 3.
  s.frame = {FrameKind::EC, Edge::Bottom, 151};  // 168 - 2 * (5 + 2) - 3 = 151 is the most that fits
  std::string messages;
  ReportCapture capture(messages);
  EXPECT_TRUE(close_analysis(s, g, counts));
  EXPECT_EQ(messages, "");
  // One past the limit is reported as an error. The call still returns true, and the frame stays
  // eC.
  s.frame.distance = 152;
  EXPECT_TRUE(close_analysis(s, g, counts));
  s.frame = {FrameKind::EC, Edge::Left, 49};  // 76 - 2 * (5 + 2) - 3 = 59
  EXPECT_TRUE(close_analysis(s, g, counts));
  s.frame.distance = 60;
  EXPECT_TRUE(close_analysis(s, g, counts));
  EXPECT_EQ(messages,
            "ERROR: eC-tooling registration holes fall outside the panel frame.\n"
            "ERROR: eC-tooling registration holes fall outside the panel frame.\n");
  EXPECT_EQ(s.frame.kind, FrameKind::EC);
}

}  // namespace
}  // namespace kestrow
