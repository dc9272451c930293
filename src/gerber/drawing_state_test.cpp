/*
 * Checks the Gerber statement reader. A run of statements goes through interpret_statement, with
 * the caller moving the point as its contract asks. The other tests cover the G code to
 * interpolation mapping and its statements, the axis-parallel draw test, saturating 32-bit number
 * reading, the fit check over whole statements, and where coordinates begin.
 */
#include "gerber/drawing_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace kestrow {
namespace {

TEST(DrawingState, InterpretsStatementsInSequence) {
  struct Step {
    std::string statement;
    bool coordinate;
    int32_t x, y;  // the current point after the step
    bool draw;
    Interpolation interpolation;
    int32_t aperture;
  };
  constexpr Interpolation L = Interpolation::Linear, CW = Interpolation::Clockwise,
                          CCW = Interpolation::CounterClockwise;
  const Step steps[] = {
      {"D11*", false, 0, 0, false, L, 11},
      {"X100Y200D02*", true, 100, 200, false, L, 11},
      {"D01*", false, 100, 200, true, L, 11},
      {"Y-50*", true, 100, -50, true, L, 11},  // a missing X keeps the current one
      {"G02*", false, 100, -50, true, CW, 11},
      {"G03X7I1J2D01*", true, 7, -50, true, CCW, 11},
      {"G01X5Y5D02*", true, 5, 5, false, L, 11},
      {"G04 X99Y99 comment*", false, 5, 5, false, L, 11},  // a comment never moves the pen
      {"D12X1Y1D01*", true, 1, 1, true, L, 12},            // aperture first, then the D in the coordinates
      {"X2Y2D03*", true, 2, 2, false, L, 12},              // a flash is not a draw
      {"M02*", false, 2, 2, false, L, 12},
      {"G54D13*", false, 2, 2, false, L, 13},  // the old form of an aperture selection
      {"G54D14X3Y3D01*", true, 3, 3, true, L, 14},
  };
  // One state is carried through every step, so each row's expectations depend on all earlier
  // rows.
  DrawingState state;
  for (const Step& step : steps) {
    // next starts as the current point and is copied back only for coordinate statements, the step
    // interpret_statement leaves to its caller.
    FilePoint next = state.point;
    bool coordinate = interpret_statement(state, step.statement, next);
    if (coordinate) state.point = next;
    EXPECT_EQ(coordinate, step.coordinate) << step.statement;
    EXPECT_EQ(state.point.x, step.x) << step.statement;
    EXPECT_EQ(state.point.y, step.y) << step.statement;
    EXPECT_EQ(state.draw, step.draw) << step.statement;
    EXPECT_EQ(state.interpolation, step.interpolation) << step.statement;
    EXPECT_EQ(state.aperture, step.aperture) << step.statement;
  }
}

TEST(DrawingState, OnlyG01ToG03SetAnInterpolationMode) {
  // Codes that the reader handles elsewhere (4, 36, 75), as well as 0, negative codes and the
  // 32-bit maximum, all map to nothing.
  const std::pair<int32_t, std::optional<Interpolation>> cases[] = {
      {1, Interpolation::Linear},
      {2, Interpolation::Clockwise},
      {3, Interpolation::CounterClockwise},
      {0, std::nullopt},
      {4, std::nullopt},
      {36, std::nullopt},
      {75, std::nullopt},
      {-1, std::nullopt},
      {2147483647, std::nullopt},
  };
  for (const auto& [code, mode] : cases) {
    EXPECT_EQ(interpolation_of_g_code(code), mode) << code;
    if (mode) {
      // Each mode round-trips: the statement written for it is "G0" followed by the code that
      // selects it.
      EXPECT_EQ(interpolation_statement(*mode), "G0" + std::to_string(code) + "*");
    }
  }
}

TEST(DrawingState, AxisParallelDrawNeedsLinearModeAndDrawFlag) {
  DrawingState state;
  state.point = {10, 10};
  state.draw = true;
  EXPECT_TRUE(is_axis_parallel_draw(state, {10, 50}));
  EXPECT_TRUE(is_axis_parallel_draw(state, {10, 10}));  // zero length counts
  EXPECT_FALSE(is_axis_parallel_draw(state, {20, 50}));
  // Matching coordinates are not enough: an arc, or a statement while not drawing, is not an
  // axis-parallel draw.
  state.interpolation = Interpolation::Clockwise;
  EXPECT_FALSE(is_axis_parallel_draw(state, {10, 50}));
  state.interpolation = Interpolation::Linear;
  state.draw = false;
  EXPECT_FALSE(is_axis_parallel_draw(state, {10, 50}));
}

TEST(DrawingState, ReadInt32SaturatesOutOfRangeValues) {
  struct Case {
    std::string text;
    bool fits;
    int32_t value;
    size_t end;
  };
  // Out-of-range values saturate, yet pos still moves past every digit (26 in the long row), so
  // reading resumes after the number; a lone sign is consumed and reads as 0.
  const Case cases[] = {
      {"2147483647*", true, 2147483647, 10},
      {"-2147483648*", true, -2147483647 - 1, 11},
      {"2147483648*", false, 2147483647, 10},
      {"-2147483649*", false, -2147483647 - 1, 11},
      {"99999999999999999999999999*", false, 2147483647, 26},
      {"+15Y", true, 15, 3},
      {"*", true, 0, 0},
      {"-*", true, 0, 1},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    // value starts at 1 so the "*" row shows that reading no digits still writes 0.
    int32_t value = 1;
    EXPECT_EQ(read_int32(c.text, pos, value), c.fits) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

TEST(DrawingState, StatementNumbersFit) {
  struct Case {
    std::string statement;
    bool fits;
  };
  // Only the numbers after the letters of word statements and the %ADD D code are checked; the
  // aperture size, the format statement and text after G04 are not.
  const Case cases[] = {
      {"X-2147483648Y2147483647D01*", true},
      {"X2147483648Y0D01*", false},
      {"X0Y0I-99999999999J0D01*", false},
      {"D99999999999*", false},
      {"G99999999999X1*", false},
      {"G04 X99999999999 is only a comment*", true},
      {"%ADD99999999999C,1.0*%", false},
      {"%ADD10C,99999999999.5*%", true},  // sizes are decimals, not 32-bit values
      {"%FSLAX99999999999*%", true},
  };
  for (const Case& c : cases) EXPECT_EQ(statement_numbers_fit(c.statement), c.fits) << c.statement;
}

TEST(DrawingState, CoordinateStart) {
  // The G04 comment is recognised with or without its leading zero, so "G4X1*" has no coordinates;
  // "G01*" has a code but nothing after it.
  EXPECT_EQ(coordinate_start("X1Y2D01*"), 0u);
  EXPECT_EQ(coordinate_start("Y2*"), 0u);
  EXPECT_EQ(coordinate_start("G01X1Y2D01*"), 3u);
  EXPECT_EQ(coordinate_start("G4X1*"), std::string_view::npos);
  EXPECT_EQ(coordinate_start("G04X1*"), std::string_view::npos);
  EXPECT_EQ(coordinate_start("D10*"), std::string_view::npos);
  EXPECT_EQ(coordinate_start("G01*"), std::string_view::npos);
  EXPECT_EQ(coordinate_start(""), std::string_view::npos);
}

}  // namespace
}  // namespace kestrow
