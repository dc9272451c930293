#include "gerber/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "gerber/outline_reader.h"
#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

const char* const kHeader = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\n%ADD11C,0.2*%\n";

// A profile layer read from a header and body text.
struct Profile {
  LayerFile layer;
  explicit Profile(const std::string& body, const std::string& header = kHeader) {
    layer.name = "board.gm1";
    read_gerber_statements(layer, header + body);
  }
  std::vector<std::string> body() const {
    std::vector<std::string> out;
    for (size_t i = layer.header_count; i < layer.lines.size(); ++i) out.emplace_back(layer.lines[i].text);
    return out;
  }
};

using Lines = std::vector<std::string>;

using Row = std::array<int32_t, 6>;

std::vector<Row> rows(const std::vector<ProfileSegment>& segments) {
  std::vector<Row> out;
  for (const ProfileSegment& s : segments) out.push_back({s.x1, s.y1, s.x2, s.y2, s.aperture, s.mark});
  return out;
}

TEST(ProfileSegments, CollectsAxisParallelLinearDraws) {
  Profile p(
      "D10*\nX100Y0D02*\nX0Y0D01*\nX0Y50D01*\nX30Y80D01*\nD11*\nG02X40Y70I10J0D01*\nG01*\nX40Y70D01*\n"
      "X90Y70D02*\nX90Y90*\nM02*\nX0Y0D02*\nX0Y5D01*\n");
  const std::vector<Row> expected = {
      {0, 0, 100, 0, 10, 0},    // ordered end points
      {0, 0, 0, 50, 10, 0},     // the diagonal and the arc give none
      {40, 70, 40, 70, 11, 0},  // zero length
      {0, 0, 0, 5, 11, 0},      // M02 does not stop the walk
  };
  EXPECT_EQ(rows(collect_segments(p.layer)), expected);
  EXPECT_TRUE(collect_segments(Profile("D10*\nX0Y0D02*\nX5Y5D01*\nX5Y5D03*\n").layer).empty());
}

TEST(ProfileMerge, RectangleDrawnInPieces) {
  Profile p("D10*\nX0Y0D02*\nX50Y0D01*\nX100Y0D01*\nX100Y80D01*\nX0Y80D01*\nX0Y0D01*\nM02*\n");
  EXPECT_TRUE(merge_profile_segments(p.layer));
  EXPECT_EQ(p.body(),
            (Lines{"D10*", "X0Y0D02*", "X100Y0D01*", "X100Y80D01*", "X0Y80D01*", "X0Y0D01*", "X0Y0D02*", "M02*"}));
  const Outline outline = read_outline(p.layer);
  ASSERT_TRUE(outline.traced);
  const Rect& e = outline.envelope;
  EXPECT_EQ((std::vector<int32_t>{e.xmin, e.ymin, e.xmax, e.ymax}), (std::vector<int32_t>{0, 0, 100, 80}));
}

TEST(ProfileMerge, WhatMergesAndWhatStays) {
  struct Case {
    const char* name;
    std::string body;
    bool merged;
    Lines expected;
  };
  const Case cases[] = {
      {"edge drawn twice",
       "D10*\nX0Y0D02*\nX100Y0D01*\nX0Y0D02*\nX100Y0D01*\n",
       true,
       {"D10*", "X0Y0D02*", "X100Y0D01*", "X0Y0D02*", "X100Y0D01*"}},
      {"draw inside a longer draw",
       "D10*\nX0Y0D02*\nX100Y0D01*\nX20Y0D02*\nX60Y0D01*\nX60Y10D02*\n",
       true,
       {"D10*", "X0Y0D02*", "X100Y0D01*", "X60Y10D02*"}},
      {"different apertures",
       "D10*\nX0Y0D02*\nX50Y0D01*\nD11*\nX100Y0D01*\n",
       false,
       {"D10*", "X0Y0D02*", "X50Y0D01*", "D11*", "X100Y0D01*"}},
      {"gap between",
       "D10*\nX0Y0D02*\nX40Y0D01*\nX60Y0D02*\nX100Y0D01*\n",
       false,
       {"D10*", "X0Y0D02*", "X40Y0D01*", "X60Y0D02*", "X100Y0D01*"}},
      {"vertical pieces",
       "D10*\nX5Y0D02*\nX5Y30D01*\nX5Y70D01*\n",
       true,
       {"D10*", "X5Y0D02*", "X5Y70D01*", "X5Y70D02*"}},
      {"negative coordinates",
       "D10*\nX-100Y-50D02*\nX-40Y-50D01*\nX0Y-50D01*\n",
       true,
       {"D10*", "X-100Y-50D02*", "X0Y-50D01*", "X0Y-50D02*"}},
      // A stretched draw that leaves out the coordinate that changes gets it written in.
      {"missing coordinate",
       "D10*\nX0Y0D02*\nX50D01*\nY0D01*\nX100Y0D01*\n",
       true,
       {"D10*", "X0Y0D02*", "X100D01*", "X100Y0D02*"}},
  };
  for (const Case& c : cases) {
    Profile p(c.body);
    EXPECT_EQ(merge_profile_segments(p.layer), c.merged) << c.name;
    EXPECT_EQ(p.body(), c.expected) << c.name;
  }
}

TEST(ProfileMerge, CoveredModalDrawKeepsLaterDrawsDrawing) {
  // D codes are modal: once a covered draw becomes a move, the next draw that relied on it needs its D01.
  Profile p("D10*\nX0Y0D02*\nX100Y0D01*\nX20Y0D02*\nX60Y0D01*\nX60Y40*\nX0Y40*\n");
  EXPECT_TRUE(merge_profile_segments(p.layer));
  EXPECT_EQ(p.body(), (Lines{"D10*", "X0Y0D02*", "X100Y0D01*", "X60Y0D02*", "X60Y40D01*", "X0Y40*"}));
  Profile q("D10*\nX0Y0D02*\nX100Y0D01*\nX20Y0D02*\nD01*\nX60Y0*\nX60Y40*\n");
  EXPECT_TRUE(merge_profile_segments(q.layer));
  EXPECT_EQ(q.body(), (Lines{"D10*", "X0Y0D02*", "X100Y0D01*", "D01*", "X60Y0D02*", "X60Y40D01*"}));
  // The file's last statement without its "*" keeps all its digits.
  Profile r("D10*\nX0Y0D02*\nX100Y0D01*\nX20Y0D02*\nX60Y0D01*\nX60Y40");
  EXPECT_TRUE(merge_profile_segments(r.layer));
  EXPECT_EQ(r.body(), (Lines{"D10*", "X0Y0D02*", "X100Y0D01*", "X60Y0D02*", "X60Y40D01*"}));
}

// The merge read literally: every segment against every other, then every draw against every merged
// segment. For bodies whose coordinate statements all carry X, Y and their D code, as the generator below
// writes them.
Lines literal_merge(const std::string& body, bool& merged) {
  Profile p(body);
  std::vector<ProfileSegment> segments = collect_segments(p.layer);
  for (ProfileSegment& i : segments) {
    if (i.mark != 0) continue;
    for (ProfileSegment& j : segments) {
      if (&i == &j || j.mark != 0 || i.aperture != j.aperture) continue;
      if (i.y1 == i.y2 && j.y1 == j.y2 && i.y1 == j.y1 && i.x2 >= j.x1 && j.x2 >= i.x1) {
        i.x1 = std::min(i.x1, j.x1);
        i.x2 = std::max(i.x2, j.x2);
        j.mark = 1;
      }
      if (i.x1 == i.x2 && j.x1 == j.x2 && i.x1 == j.x1 && i.y2 >= j.y1 && j.y2 >= i.y1) {
        i.y1 = std::min(i.y1, j.y1);
        i.y2 = std::max(i.y2, j.y2);
        j.mark = 1;
      }
    }
  }
  std::erase_if(segments, [](const ProfileSegment& s) { return s.mark != 0; });
  merged = segments.size() < collect_segments(p.layer).size();
  if (segments.empty() && !merged) return p.body();
  if (merged) {
    DrawingState state = start_drawing_state(p.layer);
    FilePoint written = state.point;  // where the body as written has the pen
    for (size_t i = p.layer.header_count; i < p.layer.lines.size(); ++i) {
      const std::string_view s = p.layer.lines[i].text;
      FilePoint n;
      if (!interpret_statement(state, s, n)) continue;
      // A dot the body draws is never stretched along a run.
      const bool dot = written == n;
      written = n;
      if (is_axis_parallel_draw(state, n)) {
        const FilePoint pt = state.point;
        bool extended = false;
        bool covered = false;
        // One axis of the draw against a segment's extent along it.
        auto along = [&](int32_t from, int32_t& to, int32_t lo, int32_t hi, uint8_t& used) {
          if (dot && lo != hi) {
            covered = covered || (std::min(from, to) <= hi && std::max(from, to) >= lo);
          } else if (from == lo && to != hi && used == 0) {
            to = hi, used = 1, extended = true;
          } else if (from == hi && to != lo && used == 0) {
            to = lo, used = 1, extended = true;
          } else if (!((from == lo && to == hi) || (from == hi && to == lo)) && std::min(from, to) <= hi &&
                     std::max(from, to) >= lo) {
            covered = true;
          }
        };
        for (ProfileSegment& g : segments) {
          if (g.aperture != state.aperture) continue;
          if (pt.y == n.y && g.y1 == g.y2 && g.y1 == n.y) {
            along(pt.x, n.x, g.x1, g.x2, g.mark);
          } else if (pt.x == n.x && g.x1 == g.x2 && g.x1 == n.x) {
            along(pt.y, n.y, g.y1, g.y2, g.mark);
          }
        }
        if (extended) {
          p.layer.lines[i].text = p.layer.keep("X" + std::to_string(n.x) + "Y" + std::to_string(n.y) + "D01*");
        } else if (covered) {
          p.layer.lines[i].text = p.layer.keep(draw_to_move(s));
        }
      }
      state.point = n;
    }
  }
  drop_redundant_moves(p.layer);
  return p.body();
}

// What the straight draws of a body cover: per aperture and line, the union of their extents, zero-length
// draws left out.
using Coverage = std::map<std::tuple<int32_t, bool, int32_t>, std::vector<std::pair<int32_t, int32_t>>>;
Coverage coverage(const LayerFile& layer) {
  Coverage lines;
  for (const ProfileSegment& s : collect_segments(layer)) {
    if (s.x1 == s.x2 && s.y1 == s.y2) continue;
    if (s.y1 == s.y2) lines[{s.aperture, false, s.y1}].emplace_back(s.x1, s.x2);
    if (s.x1 == s.x2) lines[{s.aperture, true, s.x1}].emplace_back(s.y1, s.y2);
  }
  for (auto& [key, runs] : lines) {
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int32_t, int32_t>> joined;
    for (auto run : runs) {
      if (!joined.empty() && run.first <= joined.back().second) {
        joined.back().second = std::max(joined.back().second, run.second);
      } else {
        joined.push_back(run);
      }
    }
    runs = joined;
  }
  return lines;
}

// Whether every run of `wanted` lies within a run of `drawn` on its line. (A stretched draw moves the start of
// the statement after it, so a merge may draw more than the body did, never less.)
bool covers(const Coverage& drawn, const Coverage& wanted) {
  for (const auto& [key, runs] : wanted) {
    auto it = drawn.find(key);
    for (auto run : runs) {
      if (it == drawn.end() || std::none_of(it->second.begin(), it->second.end(),
                                            [run](auto d) { return d.first <= run.first && run.second <= d.second; })) {
        return false;
      }
    }
  }
  return true;
}

// The draws that are not straight along an axis (diagonals, arcs), with their ends, mode and aperture.
std::vector<std::array<int32_t, 6>> off_axis_draws(const LayerFile& layer) {
  std::vector<std::array<int32_t, 6>> draws;
  DrawingState state = start_drawing_state(layer);
  for (size_t i = layer.header_count; i < layer.lines.size(); ++i) {
    FilePoint n;
    if (!interpret_statement(state, layer.lines[i].text, n)) continue;
    if (state.draw && !is_axis_parallel_draw(state, n)) {
      const auto mode = static_cast<int32_t>(state.interpolation);  // 1 linear, 2 clockwise, 3 counter-clockwise
      draws.push_back({state.point.x, state.point.y, n.x, n.y, mode, state.aperture});
    }
    state.point = n;
  }
  std::sort(draws.begin(), draws.end());
  return draws;
}

// The length of all straight draws of a body, or of the runs of a coverage.
int64_t drawn_length(const LayerFile& layer) {
  int64_t sum = 0;
  for (const ProfileSegment& s : collect_segments(layer)) sum += (s.x2 - s.x1) + (s.y2 - s.y1);
  return sum;
}
int64_t drawn_length(const Coverage& coverage) {
  int64_t sum = 0;
  for (const auto& [key, runs] : coverage) {
    for (auto run : runs) sum += run.second - run.first;
  }
  return sum;
}

TEST(ProfileMerge, AgreesWithTheLiteralReadingWhereThatDrawsEveryRunOnceAndDrawsEveryRunWhereItDoesNot) {
  std::mt19937 random(20261216);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int repaired = 0;
  for (int round = 0; round < 4000; ++round) {
    // A small grid makes collinear, overlapping, touching and zero-length draws common.
    const int grid = 2 + below(5);
    std::string body = "D10*\n";
    for (int k = below(40); k >= 0; --k) {
      const int pick = below(20);
      if (pick == 0) {
        body += below(2) ? "D10*\n" : "D11*\n";
      } else if (pick == 1) {
        body += below(4) ? "G01*\n" : "G02*\n";
      } else {
        body += "X" + std::to_string(below(grid) * 10 - 10) + "Y" + std::to_string(below(grid) * 10) +
                (pick < 6 ? "D02*\n" : "D01*\n");
      }
    }
    bool expected_merged = false;
    const Lines expected = literal_merge(body, expected_merged);
    Profile before(body);
    Profile literal(body);
    literal.layer.lines.resize(literal.layer.header_count);
    for (const std::string& line : expected) append_line(literal.layer, line);
    Profile p(body);
    ASSERT_EQ(merge_profile_segments(p.layer), expected_merged) << body;
    // A zero-length draw lies on two lines at once, and the merge may stretch it along either: only bodies
    // without one are held to drawing every run.
    const auto segments = collect_segments(before.layer);
    const bool has_dot = std::any_of(segments.begin(), segments.end(),
                                     [](const ProfileSegment& s) { return s.x1 == s.x2 && s.y1 == s.y2; });
    if (!has_dot) {
      ASSERT_TRUE(covers(coverage(p.layer), coverage(before.layer))) << body << "became\n"
                                                                     << ::testing::PrintToString(p.body());
    }
    ASSERT_EQ(off_axis_draws(p.layer), off_axis_draws(before.layer)) << body;
    if (covers(coverage(literal.layer), coverage(before.layer)) &&
        off_axis_draws(literal.layer) == off_axis_draws(before.layer) &&
        drawn_length(literal.layer) == drawn_length(coverage(before.layer))) {
      ASSERT_EQ(p.body(), expected) << body;
    } else {
      ++repaired;
    }
  }
  EXPECT_GT(repaired, 0) << "the generator makes runs that no piece starts at an end of";
}

TEST(ProfileSnap, RoundsToTheToleranceGrid) {
  // 0.01 mm at 3 decimals is t = 10.
  Profile p("D10*\nX14Y15D02*\nG01X-15Y-14I25J-5D01*\nG04 X14 stays*\nD10X16*\nM02*\nX14Y14D01*\n",
            "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\n");
  EXPECT_TRUE(snap_profile(p.layer, 0.01));
  EXPECT_EQ(p.body(),
            (Lines{"D10*", "X10Y20D02*", "G01X-20Y-10I30J-10D01*", "G04 X14 stays*", "D10X20*", "M02*", "X14Y14D01*"}));

  Profile negative("D10*\nX0Y-1500D01*\n");  // default tolerance at 6 decimals: t = 1000
  EXPECT_TRUE(snap_profile(negative.layer, 0.001));
  EXPECT_EQ(negative.body(), (Lines{"D10*", "X0Y-2000D01*"}));

  Profile fine("D10*\nX1Y1D01*\n", "%FSLAX33Y33*%\n%MOMM*%\n");  // t = 1: nothing to do
  EXPECT_FALSE(snap_profile(fine.layer, 0.001));
  EXPECT_EQ(fine.body(), (Lines{"D10*", "X1Y1D01*"}));

  Profile edge("D10*\nX2147483647Y-2147483648D01*\n");  // rounding up would leave the 32-bit range
  EXPECT_TRUE(snap_profile(edge.layer, 0.001));
  EXPECT_EQ(edge.body(), (Lines{"D10*", "X2147483000Y-2147483000D01*"}));
}

TEST(ProfileStraighten, PutsDrawsWithinTheToleranceOfAnAxisOnIt) {
  // The default tolerance at 6 decimals: t = 1000.
  Profile p(
      "D10*\nX0Y0D02*\nX50000000Y1000D01*\n"    // climbs one tolerance over 50 mm: put on the axis
      "Y30000000D01*\n"                         // modal X: leaves from the corrected point, stays
      "X49999000Y60000000D01*\n"                // the same sideways
      "X40000000Y60002000D01*\n"                // two tolerances off: a slanted edge, kept
      "X39999500Y60002500D01*\n"                // short in both directions: no axis to put it on
      "G75*\nG03X0Y60002500I-20000000J0D01*\n"  // arcs are never straightened
      "G01X0Y0D02*\nX0Y1D01*\nM02*\n");
  EXPECT_EQ(straighten_profile(p.layer, 0.001), 2);
  EXPECT_EQ(p.body(), (Lines{"D10*", "X0Y0D02*", "X50000000Y0D01*", "Y30000000D01*", "X50000000Y60000000D01*",
                             "X40000000Y60002000D01*", "X39999500Y60002500D01*", "G75*",
                             "G03X0Y60002500I-20000000J0D01*", "G01X0Y0D02*", "X0Y1D01*", "M02*"}));

  Profile coarse("D10*\nX0Y0D02*\nX5000Y1D01*\n", "%FSLAX33Y33*%\n%MOMM*%\n");  // t = 1: one unit is within it
  EXPECT_EQ(straighten_profile(coarse.layer, 0.001), 1);
  EXPECT_EQ(coarse.body(), (Lines{"D10*", "X0Y0D02*", "X5000Y0D01*"}));
  EXPECT_EQ(straighten_profile(coarse.layer, 0.0), 0);  // no tolerance, no straightening
}

TEST(ProfileMoves, DropsMovesFollowedByMoves) {
  struct Case {
    std::string body;
    int dropped;
    Lines expected;
  };
  const Case cases[] = {
      {"X0Y0D02*\nG01*\nX5Y5D02*\nX6Y6D01*\n", 1, {"G01*", "X5Y5D02*", "X6Y6D01*"}},
      {"X0Y0D02*\nD11*\nX1Y1D2*\nX2Y2D02*\n", 2, {"D11*", "X2Y2D02*"}},
      {"X0Y0D02*\nX1Y1D01*\nX2Y2D02*\nX3Y3D03*\nX4Y4D02*\n",
       0,
       {"X0Y0D02*", "X1Y1D01*", "X2Y2D02*", "X3Y3D03*", "X4Y4D02*"}},
      // A draw that starts with its G code still separates two moves.
      {"X0Y0D02*\nG01X1Y1D01*\nX2Y2D02*\n", 0, {"X0Y0D02*", "G01X1Y1D01*", "X2Y2D02*"}},
      {"X0Y0D02*\nX9Y9*\nX2Y2D02*\n", 1, {"X9Y9*", "X2Y2D02*"}},
      // Coordinates are modal: the move that stays is given what the deleted one set, so it still reaches
      // the same point (the one the file actually reached, after any move in between).
      {"X0Y50D02*\nX100D02*\nX200Y50D01*\n", 1, {"X100Y50D02*", "X200Y50D01*"}},
      {"X0Y50D02*\nY7*\nX100D02*\n", 1, {"Y7*", "X100Y7D02*"}},
      {"X30Y50D02*\nX100D02*\nY9D02*\n", 2, {"X100Y9D02*"}},
      // D codes are modal too: a statement without one that repeats a draw or a flash needs the move before.
      {"X0Y0D02*\nD01*\nX9Y9*\nX2Y2D02*\n", 0, {"X0Y0D02*", "D01*", "X9Y9*", "X2Y2D02*"}},
      {"X5Y5D02*\nD03*\nY9*\nX2Y2D02*\n", 0, {"X5Y5D02*", "D03*", "Y9*", "X2Y2D02*"}},
  };
  for (const Case& c : cases) {
    Profile p(c.body, "%MOMM*%\n");
    EXPECT_EQ(drop_redundant_moves(p.layer), c.dropped) << c.body;
    EXPECT_EQ(p.body(), c.expected) << c.body;
  }
}

TEST(ProfileMoves, DrawToMove) {
  EXPECT_EQ(draw_to_move("X1Y2D01*"), "X1Y2D02*");
  EXPECT_EQ(draw_to_move("X1Y2D1*"), "X1Y2D2*");
  EXPECT_EQ(draw_to_move("X1Y2*"), "X1Y2D02*");
  EXPECT_EQ(draw_to_move("X1Y2D03*"), "X1Y2D03*");
  EXPECT_EQ(draw_to_move("X1Y20"), "X1Y20D02*");  // a file's last statement may lack its "*"
}

}  // namespace
}  // namespace kestrow
