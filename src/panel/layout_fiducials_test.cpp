#include "panel/layout_fiducials.h"

#include <gtest/gtest.h>

#include "panel/layout_holes.h"

namespace kestrow {
namespace {

// The worked panel: 168 x 76 mm with its lower-left corner at (-7, -7), spacing 2, rails of 5.
constexpr PointMM kFrame{-7.0, -7.0};
constexpr PointMM kPanel{168.0, 76.0};

TEST(LayoutFiducials, ThreePerSideOnTheRailsOrNone) {
  PanelSettings s;
  std::vector<Fiducial> f = place_fiducials(s, kFrame, kPanel);
  ASSERT_EQ(f.size(), 6u);
  // Bottom-left, top-left, top-right; 7 mm in from the side, on the bottom and top rails' centre lines.
  const PointMM expected[3] = {{0.0, -4.5}, {0.0, 66.5}, {154.0, 66.5}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i].side, i < 3 ? BoardSide::Top : BoardSide::Bottom) << i;
    EXPECT_DOUBLE_EQ(f[i].at.mm().x, expected[i % 3].x) << i;
    EXPECT_DOUBLE_EQ(f[i].at.mm().y, expected[i % 3].y) << i;
    EXPECT_EQ(f[i].diameter, 1.0);
    EXPECT_EQ(f[i].mask_opening, 3.0);
  }
  s.fiducial = 0;
  EXPECT_TRUE(place_fiducials(s, kFrame, kPanel).empty());
  s.fiducial = 2;  // no rail is three fiducials wide
  EXPECT_TRUE(place_fiducials(s, kFrame, kPanel).empty());
  s.fiducial = 1;
  s.rail_x = s.rail_y = 0;
  EXPECT_TRUE(place_fiducials(s, kFrame, kPanel).empty());
}

TEST(LayoutHoles, ToolingHolesOnTheRailCentreLines) {
  PanelSettings s;
  std::vector<PanelHole> holes = place_tooling_holes(s, {0.0, 0.0}, kPanel);
  ASSERT_EQ(holes.size(), 4u);
  const PointMM expected[4] = {{-4.5, -4.5}, {158.5, -4.5}, {-4.5, 66.5}, {158.5, 66.5}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(holes[i].kind, HoleKind::Tooling);
    EXPECT_EQ(holes[i].diameter, 3.0);
    EXPECT_DOUBLE_EQ(holes[i].at.mm().x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(holes[i].at.mm().y, expected[i].y) << i;
  }
  s.tooling = 0;
  EXPECT_TRUE(place_tooling_holes(s, {0.0, 0.0}, kPanel).empty());
}

}  // namespace
}  // namespace kestrow
