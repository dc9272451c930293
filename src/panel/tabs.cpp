/*
 * Keeps the breakaway tab table: tabs are appended until kMaxTabs are held, counted for one axis
 * letter or all of them, and stably sorted by axis, then position.
 */
#include "panel/tabs.h"

#include <algorithm>

namespace kestrow {

int count_tabs(const TabTable& tabs, char axis) {
  return static_cast<int>(
      std::count_if(tabs.begin(), tabs.end(), [axis](const TabSpec& tab) { return axis == 0 || tab.axis == axis; }));
}

int add_tab(TabTable& tabs, char axis, double position) {
  if (tabs.size() >= kMaxTabs) return -1;
  TabSpec tab;
  tab.axis = axis;
  tab.position = position;
  tabs.push_back(tab);
  return static_cast<int>(tabs.size()) - 1;
}

bool sort_tabs(TabTable& tabs) {
  if (tabs.empty()) return false;
  std::stable_sort(tabs.begin(), tabs.end(), [](const TabSpec& a, const TabSpec& b) {
    // 'x' comes before 'y' by character value; tabs equal in axis and position keep the order they
    // were added in.
    if (a.axis != b.axis) return a.axis < b.axis;
    return a.position < b.position;
  });
  return true;
}

}  // namespace kestrow
