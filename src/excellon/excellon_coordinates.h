#pragma once
// The coordinate words of drill body statements: telling decimal files apart, and rewriting coordinates
// written without a decimal point into decimal form.

#include <string>
#include <string_view>
#include <vector>

#include "excellon/excellon_format.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Longest number text (sign and digits) that a coordinate word may carry to be converted.
constexpr size_t kMaxCoordinateText = 31;

/// Longest statement the conversion produces.
constexpr size_t kMaxConvertedLine = 127;

/// The length of the motion prefix of a coordinate statement ("G00", "G01", "G02", "G03" or "G85"), or 0.
size_t coordinate_prefix_length(std::string_view line);

/// What the scan of the body's coordinate words found.
struct CoordinateScan {
  bool decimal = true;  // no coordinate word without a decimal point
  int width = 0;        // digit count of the first word; 0 when later words differ (variable)
};

/// Scans the X and Y words of the statements from `first` on, up to the first word without a decimal
/// point. Words with a point count their digits before the point.
CoordinateScan scan_coordinates(const LayerLines& lines, size_t first);

/// The outcome of converting one statement.
enum class Conversion {
  Unchanged,  // no coordinate word to convert, or one already decimal: the statement stays as it is
  Converted,  // `out` holds the new statement
  TooLong,    // a number too long to convert: the statement stays as it is
};

/// Rewrites the coordinate words of one body statement into decimal form by the file's format, keeping
/// the motion prefix and the "G85" between the two ends of a slot, and dropping whatever follows the last
/// coordinate word. `out` is reused storage.
Conversion convert_coordinates(std::string_view line, const DrillFormat& format, std::string& out);

}  // namespace kestrow
