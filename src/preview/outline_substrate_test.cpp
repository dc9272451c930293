#include "preview/outline_substrate.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

TEST(OutlineSubstrate, ChainsLinesInAnyOrderAndDirection) {
  // A 10 × 5 rectangle: sides shuffled, one reversed, one end off by less than the tolerance.
  std::vector<Draw> draws{{10, 0, 10, 5}, {0, 0, 10, 0}, {0, 5, 10, 5}, {0, 5, 0.005, 0}};
  RenderedLayer layer = substrate_from_outline(draws, "S");
  EXPECT_EQ(layer.svg,
            "<g id=\"S\" fill=\"currentColor\"><path fill-rule=\"evenodd\" d=\"M10 0L10 5L0 5L0.005 0L10 0Z\"/></g>");
  EXPECT_TRUE(layer.warnings.empty());
  EXPECT_DOUBLE_EQ(layer.bounds.max_x, 10);
}

TEST(OutlineSubstrate, CutOutsAndArcs) {
  Draw corner{2, 0, 0, 2, true, true, 0, 0};  // a quarter circle, counterclockwise
  std::vector<Draw> draws{corner,
                          {0, 2, 2, 0},
                          // a separate loop: a full circle
                          {6, 0, 6, 0, true, false, 5, 0}};
  RenderedLayer layer = substrate_from_outline(draws, "S");
  EXPECT_NE(layer.svg.find("M2 0A2 2 0 0 1 0 2L2 0Z"), std::string::npos) << layer.svg;
  EXPECT_NE(layer.svg.find("M6 0A1 1 0 0 0 4 0A1 1 0 0 0 6 0Z"), std::string::npos) << layer.svg;
}

TEST(OutlineSubstrate, OpenChainsAreLeftOutAndNoted) {
  RenderedLayer layer = substrate_from_outline({{0, 0, 1, 0}, {1, 0, 1, 1}}, "S");
  EXPECT_EQ(layer.svg, "<g id=\"S\" fill=\"currentColor\"></g>");
  ASSERT_EQ(layer.warnings.size(), 1u);
  EXPECT_EQ(layer.warnings[0], "1 outline chains do not close");
}

TEST(OutlineSubstrate, RoutedCornersAreClosedAlongTheCutLines) {
  // Cut lines x = 0 and y = 0 across a panel; a routed corner arc from one to the other, and a notch of two
  // arcs (given out of order) from y = 0 up and back down to it.
  const std::vector<Draw> cuts{{0, -5, 0, 20}, {-5, 0, 20, 0}};
  Draw corner{0, 2, 2, 0, true, true, 2, 2};
  Draw up{8, 0, 10, 2, true, true, 8, 2};
  Draw down{10, 2, 12, 0, true, true, 12, 2};
  RenderedLayer layer = substrate_from_outline({corner, down, up, {20, 20, 21, 21}}, "S", 0.01, cuts);
  EXPECT_NE(layer.svg.find("M0 2A2 2 0 0 1 2 0L0 0Z"), std::string::npos) << layer.svg;  // through the crossing
  EXPECT_NE(layer.svg.find("M8 0A2 2 0 0 1 10 2A2 2 0 0 1 12 0Z"), std::string::npos) << layer.svg;  // along y = 0
  // A chain with an end on no cut line stays open; without cut lines nothing is closed.
  ASSERT_EQ(layer.warnings.size(), 1u);
  EXPECT_EQ(layer.warnings[0], "1 outline chains do not close");
  EXPECT_EQ(substrate_from_outline({corner, down, up}, "S").warnings[0], "3 outline chains do not close");
}

}  // namespace
}  // namespace kestrow::preview
