#pragma once
// The breakaway tab table: the tabs in the order the options and defaults gave them, sorted by the set-up.

#include <vector>

namespace kestrow {

/// One breakaway tab. 'x' tabs sit on the bottom and top edges of a board, 'y' tabs on the left and right
/// edges.
struct TabSpec {
  char axis = 0;
  double position = 0.0;    // centre along the edge, from the board's left ('x') or bottom ('y') edge (mm)
  double span = 0.0;        // tab_width + 2 * tab_radius (mm)
  double radius = 0.0;      // mill radius (mm)
  bool by_default = false;  // placed by the program (the middle of the edge), not by the user
};

/// The command line accepts at most this many tabs.
constexpr int kMaxTabs = 25;

/// The tabs of the run, at most kMaxTabs of them.
using TabTable = std::vector<TabSpec>;

/// The number of tabs with the given axis letter, or all of them for axis 0.
int count_tabs(const TabTable& tabs, char axis);

/// Appends a tab; returns its index, or -1 when kMaxTabs tabs are already in use.
int add_tab(TabTable& tabs, char axis, double position);

/// Stable sort of the tabs by axis letter ('x', then 'y') and position; false for an empty table.
bool sort_tabs(TabTable& tabs);

}  // namespace kestrow
