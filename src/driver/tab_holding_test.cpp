/*
 * Tests of tab holding: the messages of report_tab_changes are captured into one string and
 * compared as a whole, so order, wording and number format are all checked at once, and
 * panel_hangs_together is run over a table of panel shapes, each checked against whether its
 * boards and rails form one piece.
 */
#include "driver/tab_holding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/report.h"

namespace kestrow {
namespace {

// Sets only the kind, axis and offset; every other flag keeps its default, so each case below
// turns on just the flags whose wording it checks.
TabChange change(TabChange::Kind kind, char axis, double offset) {
  TabChange c;
  c.kind = kind;
  c.axis = axis;
  c.offset = offset;
  return c;
}

// What tab settling changed is told in tab order, with the position as the user reads it.
TEST(TabChanges, AreToldInTabOrder) {
  std::string messages;
  // The report lines land in messages with their level prefix, as the expected text below shows.
  ReportCapture capture(messages);
  std::vector<TabChange> changes = {
      change(TabChange::Kind::Moved, 'x', 22.0),   change(TabChange::Kind::Moved, 'y', 7.0),
      change(TabChange::Kind::Moved, 'x', 3.25),   change(TabChange::Kind::NearCopper, 'y', 9.5),
      change(TabChange::Kind::Dropped, 'x', 20.0), change(TabChange::Kind::Dropped, 'y', 29.5),
      change(TabChange::Kind::Dropped, 'x', 1.0),  change(TabChange::Kind::Dropped, 'x', 4.0)};
  // Change 0 is straight and not for copper, so it reads "straight stretch"; change 1 is for
  // copper, so plain "stretch" plus "clear of copper".
  changes[0].straight = true;
  changes[1].for_copper = true;
  changes[3].layer = "board.gbl";
  // With no_edge the 'y' tab is told as missing "an edge (left & right)" and the 'x' tab "(top &
  // bottom)"; change 4 keeps no_edge false and reads "a unique edge".
  changes[5].no_edge = true;
  changes[6].no_edge = true;
  // A dropped default tab prints nothing, so eight changes give seven lines.
  changes[7].by_default = true;  // its axis is told as a whole
  // The clearance of 0.5 shows up only in the near-copper warning, as "0.50 mm".
  report_tab_changes(changes, 0.5);
  EXPECT_EQ(messages,
            "INFO: Default horizontal tab moved to 22.00 mm, the nearest straight stretch of the edge that takes it.\n"
            "INFO: Default vertical tab moved to 7.00 mm, the nearest stretch of the edge that takes it clear of "
            "copper.\n"
            "INFO: Default horizontal tab moved to 3.25 mm, the nearest stretch of the edge that takes it.\n"
            "WARNING: Vertical tab at 9.50 mm comes within 0.50 mm of the copper of 'board.gbl': its bites may cut "
            "into it.\n"
            "ERROR: Horizontal tab at 20.00 mm does not fall on a unique edge.\n"
            "ERROR: Vertical tab at 29.50 mm does not fall on an edge (left & right).\n"
            "ERROR: Horizontal tab at 1.00 mm does not fall on an edge (top & bottom).\n");
}

// The panel hangs together when every board and rail is joined to the rest, through tabs or V-cuts on
// either axis; rails on both axes are one frame.
TEST(TabHolding, APanelHangsTogetherThroughEitherAxis) {
  struct Case {
    const char* name;
    int columns, rows;
    double rail_x, rail_y;
    bool x_held, y_held;
    bool whole;
  };
  // The expected results count a width of 5 as a rail and 0 as none. In 2 x 2 without rails held
  // at the sides, each row joins up but no row joins the next, giving two pieces. With side rails
  // only and one column, each board is the first and last column at once, so both rails tie all
  // three boards together.
  const Case cases[] = {
      {"2 x 2 in a frame, held at the sides only", 2, 2, 5, 5, false, true, true},
      {"2 x 2 in a frame, held above and below only", 2, 2, 5, 5, true, false, true},
      {"2 x 2 without rails, held at the sides only: the rows fall apart", 2, 2, 0, 0, false, true, false},
      {"one row without rails, held at the sides", 3, 1, 0, 0, false, true, true},
      {"end rails only, held at the sides: the rails hang on nothing", 2, 1, 0, 5, false, true, false},
      {"side rails only, held at the sides", 1, 3, 5, 0, false, true, true},
      {"held by nothing", 2, 2, 5, 5, false, false, false},
  };
  for (const Case& c : cases) {
    PanelSettings s;
    s.columns = c.columns;
    s.rows = c.rows;
    s.rail_x = c.rail_x;
    s.rail_y = c.rail_y;
    // The case name is streamed into the failure message, so a failing row names itself.
    EXPECT_EQ(panel_hangs_together(s, c.x_held, c.y_held), c.whole) << c.name;
  }
}

}  // namespace
}  // namespace kestrow
