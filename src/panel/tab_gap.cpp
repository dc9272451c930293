/*
 * Converts a tab's gap ends and fillet radius from millimetres to the grid's integer units.
 */
#include "panel/tab_gap.h"

namespace kestrow {

TabGap tab_gap(const LayoutTab& tab, const Grid& grid) {
  TabGap gap;
  gap.lo = grid.to_file(tab.position - tab.span / 2);
  gap.hi = grid.to_file(tab.position + tab.span / 2);
  gap.t = grid.to_file(tab.radius);
  return gap;
}

}  // namespace kestrow
