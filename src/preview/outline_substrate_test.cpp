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

}  // namespace
}  // namespace kestrow::preview
