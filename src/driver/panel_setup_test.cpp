#include "driver/panel_setup.h"

#include <gtest/gtest.h>

#include "driver/report.h"

namespace kestrow {
namespace {

std::string checked(PanelSettings& s) {
  std::string messages;
  set_report_capture(&messages);
  check_settings(s);
  set_report_capture(nullptr);
  return messages;
}

TEST(CheckSettings, ClampsAndWarnings) {
  PanelSettings s;
  s.spacing_x = 1.5;
  EXPECT_EQ(checked(s), "WARNING: Tab radius is reduced to 0.75 mm, as it is constrained by PCB spacing.\n");
  EXPECT_EQ(s.tab_radius, 0.75);
  EXPECT_EQ(checked(s), "");  // once reduced, the radius fits

  s = PanelSettings{};
  s.drill = 0.05;
  EXPECT_EQ(checked(s), "WARNING: drill size 0.05 mm is too small,clamped to 0.1 mm.\n");
  EXPECT_EQ(s.drill, 0.1);

  s = PanelSettings{};
  s.drill = 1.5;
  EXPECT_EQ(checked(s), "WARNING: Tab width is too small, reset to 3.00 mm.\n");
  EXPECT_EQ(s.tab_width, 3.0);
}

TEST(CheckSettings, RailsTooNarrowForFeatures) {
  struct Case {
    double rail_x, rail_y, tooling;
    int frame;
    std::string messages;
    double fiducial_after, tooling_after;
    int frame_after;
  };
  const Case cases[] = {
      {2.5, 2.5, 3.0, FrameNone,
       "ERROR: Rail size of 2.50 mm is too small for fiducials (minimum 3.00 mm required), fiducials omitted.\n"
       "ERROR: Rail size of 2.50 mm is too small for tooling holes (minimum 4.00 mm required), tooling holes "
       "omitted.\n",
       0, 0, FrameNone},
      {5, 5, 4.0, FrameNone,
       "ERROR: Rail size of 5.00 mm is too small for tooling holes (minimum 5.00 mm required), tooling holes "
       "omitted.\n",
       1, 0, FrameNone},
      {0, 5, 3.0, FrameNone, "", 1, 3, FrameNone},
      {5, 0, 3.0, FrameNone, "", 1, 3, FrameNone},
      {0, 0, 3.0, FrameNone, "", 1, 3, FrameNone},
      {5, 4, 2.0, FrameEC, "ERROR: eC-tooling requires rails that are 5.0 mm or larger, full frame.\n", 1, 2,
       FrameNone},
      {5, 5, 3.0, FrameEC, "", 1, 3, FrameEC},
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
  EXPECT_EXIT(check_settings(s), ::testing::ExitedWithCode(1), "Invalid lay-out \\(grid 0 x 2\\)");
}

}  // namespace
}  // namespace kestrow
