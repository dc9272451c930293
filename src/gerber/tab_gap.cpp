/*
 * Converts a tab's gap ends (position ∓ half the span) and radius from millimetres to a layer's
 * file units.
 */
#include "gerber/tab_gap.h"

#include "layers/units.h"

namespace kestrow {

TabGap tab_gap(const LayoutTab& tab, Unit unit, int decimals) {
  TabGap gap;
  gap.lo = mm_to_file_coord(tab.position - tab.span / 2, unit, decimals);
  gap.hi = mm_to_file_coord(tab.position + tab.span / 2, unit, decimals);
  gap.t = mm_to_file_coord(tab.radius, unit, decimals);
  return gap;
}

}  // namespace kestrow
