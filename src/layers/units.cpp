/*
 * Converts millimetres to and from a layer file's decimal values and integer coordinates; all
 * integer rounding goes through scaled, which applies the unit and the power of ten of the
 * decimals and then adds a half.
 */
#include "layers/units.h"

#include <cmath>
#include <limits>

namespace kestrow {

namespace {
double scaled(double mm, Unit unit, int decimals) {
  double value = unit == Unit::Inch ? mm / 25.4 : mm;
  return value * power_of_ten(decimals) + 0.5;
}
}  // namespace

double power_of_ten(int decimals) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  return kPowers[decimals];
}

double mm_to_file_value(double mm, Unit unit) { return unit == Unit::MM ? mm : mm / 25.4; }

bool coord_fits(double mm, Unit unit, int decimals) {
  // NaN fails both comparisons, so it does not fit; 2147 mm at 6 decimals gives 2147000000, which
  // fits.
  double v = std::trunc(scaled(mm, unit, decimals));
  return v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
         v <= static_cast<double>(std::numeric_limits<int32_t>::max());
}

int32_t mm_to_file_coord(double mm, Unit unit, int decimals) {
  double v = std::trunc(scaled(mm, unit, decimals));
  if (std::isnan(v)) return 0;
  // These checks keep a double outside the int32_t range from reaching the cast, where converting
  // it would be undefined; 1e30 mm gives the int32_t maximum.
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

double file_coord_to_mm(long coord, Unit unit, int decimals) {
  double mm = static_cast<double>(coord) / power_of_ten(decimals);
  return unit == Unit::Inch ? mm * 25.4 : mm;
}

}  // namespace kestrow
