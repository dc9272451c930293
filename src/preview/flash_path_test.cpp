#include "preview/flash_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

std::string placed(std::string_view d, double x, double y) {
  auto path = movable_path(d);
  if (!path) return "none";
  std::string out;
  append_placed(out, *path, x, y);
  return out;
}

TEST(MovablePath, PlacedCopiesDrawTheShapeAtTheFlash) {
  struct Case {
    const char* name;
    const char* d;
    double x, y;
    const char* expected;
    int subpaths;
  };
  const Case cases[] = {
      {"rectangle", "M-1 -0.5L1 -0.5L1 0.5L-1 0.5Z", 10, 20, "M9 19.5l2 0l0 1l-2 0z", 1},
      {"circle", "M0.5 0A0.5 0.5 0 1 0 -0.5 0A0.5 0.5 0 1 0 0.5 0Z", -2, 3,
       "M-1.5 3a0.5 0.5 0 1 0 -1 0a0.5 0.5 0 1 0 1 0z", 1},
      // After a Z the pen is back at the outline's start: the hole's move is taken from there.
      {"circle with a hole", "M0.5 0A0.5 0.5 0 1 0 -0.5 0A0.5 0.5 0 1 0 0.5 0ZM0.25 0L0 0.25Z", 1, 1,
       "M1.5 1a0.5 0.5 0 1 0 -1 0a0.5 0.5 0 1 0 1 0zm-0.25 0l-0.25 0.25z", 2},
      // Steps are taken between the kept (rounded) coordinates, so a long outline does not drift.
      {"rounding", "M0.00004 0L0.33333 0L0.66666 0L1.00004 0", 1.00004, 0, "M1 0l0.3333 0l0.3334 0l0.3333 0", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placed(c.d, c.x, c.y), c.expected) << c.name;
    EXPECT_EQ(movable_path(c.d)->subpaths, c.subpaths) << c.name;
  }
}

TEST(MovablePath, UnreadablePathDataIsRefused) {
  for (const char* d : {"", "Z", "L1 1", "M1", "M1 2L", "M1 2Q3 4 5 6", "M1 2A1 1 0 1 0 3", "M1 2Z3", "Mx y"})
    EXPECT_FALSE(movable_path(d)) << d;
}

}  // namespace
}  // namespace kestrow::preview
