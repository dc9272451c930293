#pragma once
// Conversions between millimetres and the values written into layer files.

#include <cstdint>

namespace kestrow {

/// The unit of a layer file.
enum class Unit { None = 0, MM = 1, Inch = 2 };

/// Millimetres as a decimal file value: unchanged for millimetre files, divided by 25.4 otherwise
/// (including files without a unit).
double mm_to_file_value(double mm, Unit unit);

/// Millimetres as an integer file coordinate with `decimals` decimal digits: divided by 25.4 for inch files,
/// scaled, 0.5 added and the fraction cut toward zero (so -7.0 mm at 6 decimals is -6999999; every writer
/// rounds this way so that coordinates that must meet do meet). Values beyond the 32-bit range saturate and
/// NaN gives 0, so no input can make the conversion undefined; callers that must refuse such values check
/// them with coord_fits first.
int32_t mm_to_file_coord(double mm, Unit unit, int decimals);

/// Whether mm_to_file_coord of this value lands inside the 32-bit range without saturating.
bool coord_fits(double mm, Unit unit, int decimals);

/// A file coordinate as millimetres.
double file_coord_to_mm(long coord, Unit unit, int decimals);

/// 10 to the power of `decimals` (0 to 9; others clamp into that range).
double power_of_ten(int decimals);

/// A layer file's grid: its unit and the decimal digits of its integer coordinates.
struct Grid {
  Unit unit = Unit::None;
  int decimals = 0;

  /// Millimetres as a coordinate on this grid (mm_to_file_coord).
  int32_t to_file(double mm) const { return mm_to_file_coord(mm, unit, decimals); }
  /// A coordinate on this grid as millimetres.
  double to_mm(long coord) const { return file_coord_to_mm(coord, unit, decimals); }
  /// The same as to_file, widened: the writers form their sums of coordinates in 64 bits, so no panel size
  /// can overflow them.
  int64_t operator()(double mm) const { return to_file(mm); }
};

}  // namespace kestrow
