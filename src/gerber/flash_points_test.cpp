#include "gerber/flash_points.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

TEST(FlashPoints, OnlyFlashesOfTheBodyWithModalCoordinates) {
  LayerFile layer;
  layer.name = "pads.gtl";
  read_gerber_statements(layer,
                         "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.06*%\nD10*\nX100Y200D03*\nX300D03*\n"
                         "X0Y0D02*\nX500Y500D01*\nG54D10*\nY700D3*\nG04 X9Y9D03*\nX1Y1D03Y2*\nM02*\n");
  auto points = flash_points(layer);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 100);
  EXPECT_EQ(points[0].y, 200);
  EXPECT_EQ(points[1].x, 300);  // Y stays where it was
  EXPECT_EQ(points[1].y, 200);
  EXPECT_EQ(points[2].x, 500);  // after a draw to (500, 500)
  EXPECT_EQ(points[2].y, 700);
}

// Older files flash by a bare "D03*" after a move, or by coordinates that repeat the D03 in force.
TEST(FlashPoints, BareAndModalFlashes) {
  LayerFile layer;
  layer.name = "pads.gtl";
  read_gerber_statements(layer,
                         "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.06*%\nD10*\nX100Y200D02*\nD03*\nX300Y200D03*\n"
                         "X400*\nX0Y0D02*\nX10Y10*\nM02*\n");
  auto points = flash_points(layer);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].x, 100);  // the bare D03 at the point the move left
  EXPECT_EQ(points[0].y, 200);
  EXPECT_EQ(points[1].x, 300);
  EXPECT_EQ(points[2].x, 400);  // the D03 in force; the later moves flash nothing
  EXPECT_EQ(points[2].y, 200);
}

}  // namespace
}  // namespace kestrow
