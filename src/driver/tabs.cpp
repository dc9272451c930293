/*
 * Keeps the tab table as a run of used entries closed by an entry whose axis is 0. Every operation
 * finds that end by scanning first, so the end mark must stay right after the last tab.
 */
#include "driver/tabs.h"

namespace kestrow {

namespace {
// Stops at kMaxTabs, so with a full table the scan never reads past slot 24.
int used_tabs(const TabTable& tabs) {
  int n = 0;
  while (n < kMaxTabs && tabs[n].axis != 0) ++n;
  return n;
}

bool goes_before(const TabSpec& a, const TabSpec& b) {
  if (a.axis != b.axis) return a.axis < b.axis;
  return a.position < b.position;
}
}  // namespace

int count_tabs(const TabTable& tabs, char axis) {
  int n = 0;
  for (int i = 0; i < used_tabs(tabs); ++i) {
    if (axis == 0 || tabs[i].axis == axis) ++n;
  }
  return n;
}

int add_tab(TabTable& tabs, char axis, double position) {
  int n = used_tabs(tabs);
  if (n >= kMaxTabs) return -1;
  tabs[n] = TabSpec{};
  tabs[n].axis = axis;
  tabs[n].position = position;
  // Writes the end mark after the new tab; n is at most 24 here, so n + 1 stays within the 26
  // slots.
  tabs[n + 1] = TabSpec{};
  return n;
}

bool sort_tabs(TabTable& tabs) {
  int n = used_tabs(tabs);
  if (n == 0) return false;
  // Insertion sort: goes_before is strict, so tabs with equal axis and position keep their order.
  for (int i = 1; i < n; ++i) {
    TabSpec moving = tabs[i];
    int j = i;
    while (j > 0 && goes_before(moving, tabs[j - 1])) {
      tabs[j] = tabs[j - 1];
      --j;
    }
    tabs[j] = moving;
  }
  return true;
}

}  // namespace kestrow
