#pragma once
// The breakaway tab table: at most 25 tabs, then an end mark (an entry whose axis is 0).

#include <array>
#include <cstdint>

namespace kestrow {

/// One breakaway tab. 'x' tabs sit on the bottom and top edges of a board, 'y' tabs on the left and right
/// edges; 'z' marks a tab for deletion.
struct TabSpec {
  char axis = 0;
  double position = 0.0;      // centre along the edge: an offset as given, absolute after set-up (mm)
  double lower_offset = 0.0;  // where the tab meets the lower board edge, relative to board_origin (mm)
  double upper_offset = 0.0;  // the same for the upper edge (mm)
  double span = 0.0;          // tab_width + 2 * tab_radius (mm)
  double radius = 0.0;        // mill radius (mm)
  int32_t lower_edge = 0;     // lower edge crossing, absolute file coordinate
  int32_t upper_edge = 0;     // upper edge crossing, absolute file coordinate
  int32_t lower_bridge = 0;   // bridge length on the lower side, file units
  int32_t upper_bridge = 0;   // bridge length on the upper side, file units
};

constexpr int kMaxTabs = 25;

/// 26 slots: at most 25 tabs followed by the end mark. All slots start zeroed.
using TabTable = std::array<TabSpec, kMaxTabs + 1>;

/// The number of tabs before the end mark with the given axis letter, or all of them for axis 0.
int count_tabs(const TabTable& tabs, char axis);

/// Appends a tab; returns its index, or -1 when 25 tabs are already in use.
int add_tab(TabTable& tabs, char axis, double position);

/// Stable sort of the tabs by axis letter ('x', 'y', then 'z') and position; false for an empty table.
bool sort_tabs(TabTable& tabs);

}  // namespace kestrow
