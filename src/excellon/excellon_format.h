#pragma once
// What a drill file's header says about its numbers: unit, zero omission, coordinate format and plating.

#include <optional>
#include <string>
#include <string_view>

#include "layers/units.h"

namespace kestrow {

/// How the coordinates of a drill file are written.
enum class ZeroMode {
  Unspecified = 0,
  Leading = 1,   // "LZ": leading zeros present, trailing zeros omitted
  Trailing = 2,  // "TZ": trailing zeros present, leading zeros omitted
  Decimal = 3,   // every coordinate has a decimal point
};

/// Plating markers seen in header comments.
constexpr int kPlatingNonPlated = 1;
constexpr int kPlatingPlated = 2;

/// The number facts of a drill file, as its header states them; later statements override earlier ones.
struct DrillFormat {
  Unit unit = Unit::None;
  ZeroMode zero_mode = ZeroMode::Unspecified;
  int integers = 0;  // digits before the implied decimal point
  int decimals = 0;  // digits after it
  int plating = 0;   // kPlatingNonPlated | kPlatingPlated
};

/// Takes what one header statement says into `format`: "INCH"/"METRIC" with their ",LZ"/",TZ" and
/// ",000.000" parts, "LZ", "TZ", and the comments ";FILE_FORMAT=i:d", ";TYPE=..." and "; #@! ..." attributes.
void read_drill_header_line(DrillFormat& format, std::string_view line);

/// A tool definition without the feed ("F") and speed ("S") parameters written directly after its number
/// ('T1F00S00C0.0138' gives 'T1C0.0138'); nothing when the statement is no tool definition or has none.
std::optional<std::string> strip_tool_parameters(std::string_view line);

/// Whether a statement begins with "T" and a digit.
bool is_tool_definition(std::string_view line);

/// The unit a statement sets: Unit::Inch for "INCH", "INCH,...", "M72" or "M72,...", Unit::MM for "METRIC",
/// "METRIC,...", "M71" or "M71,...", Unit::None otherwise.
Unit unit_statement(std::string_view line);

}  // namespace kestrow
