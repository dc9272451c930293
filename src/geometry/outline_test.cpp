/*
 * Checks that closed contours alone set the envelope while each open stroke reaching outside it is
 * counted once, and that make_outline drops its pieces when that box has no area.
 */
#include "geometry/outline.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrow {
namespace {

Draw line(Point a, Point b) {
  Rect box = Rect::at(a);
  include(box, b);
  return Draw{a, b, box};
}

std::vector<Draw> rectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {line({x0, y0}, {x1, y0}), line({x1, y0}, {x1, y1}), line({x1, y1}, {x0, y1}), line({x0, y1}, {x0, y0})};
}

TEST(Outline, EnvelopeOfTheClosedContoursWithOpenStrokesCounted) {
  std::vector<Draw> draws = rectangle(0, 0, 100, 80);
  // Drawn one after the other and joined at (0, 120), the pair is counted once.
  draws.push_back(line({0, 90}, {0, 120}));  // a title above: one stroke of two draws
  draws.push_back(line({0, 120}, {20, 120}));
  draws.push_back(line({30, -40}, {40, -40}));  // a mark below
  draws.push_back(line({10, 10}, {20, 20}));    // inside: not counted
  Envelope envelope;
  ASSERT_TRUE(trace_envelope(draws, envelope));
  // Only the rectangle sets the box; the open strokes lie beyond it but are left out.
  EXPECT_EQ((std::vector<int32_t>{envelope.box.xmin, envelope.box.ymin, envelope.box.xmax, envelope.box.ymax}),
            (std::vector<int32_t>{0, 0, 100, 80}));
  EXPECT_EQ(envelope.outside_strokes, 2u);

  // Without a closed contour every draw counts.
  const std::vector<Draw> open = {line({0, 0}, {100, 0}), line({100, 0}, {100, 80})};
  ASSERT_TRUE(trace_envelope(open, envelope));
  EXPECT_EQ(envelope.box.ymax, 80);
  // Open strokes are counted only against the box of closed contours, so with none here the count
  // stays zero.
  EXPECT_EQ(envelope.outside_strokes, 0u);
  EXPECT_FALSE(trace_envelope({}, envelope));
}

TEST(Outline, AnOutlineWithoutAreaKeepsNoPieces) {
  const std::vector<Segment> segments = {{0, 0, 100, 0, 10, 1}};
  // Both draws close on each other, yet their box is a flat line without area.
  const Outline flat = make_outline({line({0, 0}, {100, 0}), line({100, 0}, {0, 0})}, segments, {});
  EXPECT_FALSE(flat.traced);
  EXPECT_TRUE(flat.segments.empty());
  const Outline board = make_outline(rectangle(0, 0, 100, 80), segments, {});
  EXPECT_TRUE(board.traced);
  EXPECT_EQ(board.segments.size(), 1u);
}

}  // namespace
}  // namespace kestrow
