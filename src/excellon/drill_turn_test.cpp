#include "excellon/drill_turn.h"

#include <gtest/gtest.h>

#include <string>

#include "excellon/excellon_test_files.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// The body of a one-line-header drill file after the turn, lines joined by '\n'; "FAILED" when refused.
std::string turned_body(std::initializer_list<std::string_view> body, int degrees) {
  LayerStore store;
  LayerFile& drill = make_drill(store, {"M48"}, 1);
  for (std::string_view line : body) append_line(drill, line);
  std::string messages;
  bool ok = false;
  {
    ReportCapture capture(messages);
    ok = turn_drill_file(drill, degrees);
  }
  if (!ok) return "FAILED: " + messages;
  EXPECT_EQ(drill.lines[0].text, "M48") << "the header stays";
  std::string out;
  for (size_t i = 1; i < drill.lines.size(); ++i)
    out += std::string(drill.lines[i].text) + (i + 1 < drill.lines.size() ? "\n" : "");
  return out;
}

TEST(DrillTurn, TurnsHolesSlotsAndRoutes) {
  struct Case {
    std::initializer_list<std::string_view> body;
    int degrees;
    std::string expected;
  };
  const Case cases[] = {
      {{"T1", "X15.000Y8.000"}, 90, "T1\nX-8.000Y15.000"},
      {{"X15.000Y8.000"}, 180, "X-15.000Y-8.000"},
      {{"X15.000Y-8.000"}, 270, "X-8.000Y-15.000"},
      // A coordinate left out is the current point's.
      {{"X1.0Y2.0", "Y3.0", "X0.5"}, 90, "X-2.0Y1.0\nX-3.0Y1.0\nX-3.0Y0.5"},
      // A G85 slot turns both ends.
      {{"X1.0Y2.0G85X4.0Y2.0"}, 90, "X-2.0Y1.0G85X-2.0Y4.0"},
      // A routed slot, and an arc by radius and by centre offsets.
      {{"G00X1.0Y0.0", "M15", "G01X3.0Y0.0", "G03X3.0Y2.0A1.0", "G02X1.0Y2.0I-1.0J0.0", "M16", "G05"},
       270,
       "G00X0.0Y-1.0\nM15\nG01X0.0Y-3.0\nG03X2.0Y-3.0A1.0\nG02X2.0Y-1.0I0.0J1.0\nM16\nG05"},
      // Comments and what follows the end stay.
      {{"; X1.0Y1.0", "X1.0Y1.0", "M30", "X9.0Y9.0"}, 180, "; X1.0Y1.0\nX-1.0Y-1.0\nM30\nX9.0Y9.0"},
      // Increments turn as they are; one left out is no move.
      {{"G91", "X1.0", "G90"}, 90, "G91\nX0Y1.0\nG90"},
  };
  for (const Case& c : cases) EXPECT_EQ(turned_body(c.body, c.degrees), c.expected) << c.expected;
}

TEST(DrillTurn, RefusesWhatCannotBeTurned) {
  for (std::string_view line : {"R3X1.0", "G93X1.0Y1.0", "M97,TEXT", "M25", "ICI,ON"}) {
    EXPECT_EQ(turned_body({line}, 90),
              "FAILED: ERROR: Drill statement '" + std::string(line) + "' cannot be turned, file 'board.drl'.\n")
        << line;
  }
}

}  // namespace
}  // namespace kestrow
