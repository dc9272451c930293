/*
 * Checks read_drill_header_line and strip_tool_parameters against tables of header lines. The read
 * helper feeds each case through a fresh DrillFormat, so several lines build up as they would in a
 * real header. The cases cover units, zero modes and digit counts, plating marks from TYPE
 * comments and file attributes, and the removal of feed and speed words.
 */
#include "excellon/excellon_format.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/units.h"

namespace kestrow {
namespace {

// Each call starts from a default format, so any field a case never sets stays Unit::None,
// Unspecified or 0.
DrillFormat read(std::vector<std::string_view> lines) {
  DrillFormat format;
  for (std::string_view line : lines) read_drill_header_line(format, line);
  return format;
}

// "METRIC,LZX" matches neither zero option and has no ",0", so only the unit is set. "99999999999"
// saturates to 2147483647 while "-3" stays negative. A FORMAT comment without its '}' sets
// nothing.
TEST(DrillHeaderFormat, UnitZeroModeAndFormat) {
  struct Case {
    std::vector<std::string_view> lines;
    Unit unit;
    ZeroMode zero_mode;
    int integers, decimals;
  } cases[] = {
      {{"METRIC,LZ,000.000"}, Unit::MM, ZeroMode::Leading, 3, 3},
      {{"INCH,TZ,00.0000"}, Unit::Inch, ZeroMode::Trailing, 2, 4},
      {{"METRIC,0000.00"}, Unit::MM, ZeroMode::Unspecified, 4, 2},
      {{"INCH,LZ"}, Unit::Inch, ZeroMode::Leading, 0, 0},
      {{"METRIC,LZX"}, Unit::MM, ZeroMode::Unspecified, 0, 0},
      {{"INCHES"}, Unit::None, ZeroMode::Unspecified, 0, 0},
      {{"METRIC", "TZ"}, Unit::MM, ZeroMode::Trailing, 0, 0},
      {{";FILE_FORMAT=2:5", "INCH,LZ"}, Unit::Inch, ZeroMode::Leading, 2, 5},
      {{"; FILE_FORMAT= 3 : 3"}, Unit::None, ZeroMode::Unspecified, 3, 0},  // no ':' straight after the first number
      {{";FILE_FORMAT=4:4", ";FILE_FORMAT=x:2"}, Unit::None, ZeroMode::Unspecified, 4, 4},  // unreadable: kept
      {{";FILE_FORMAT=99999999999:-3"}, Unit::None, ZeroMode::Unspecified, 2147483647, -3},
      // The unit codes of older files with their zeros, and KiCad's format comment.
      {{"M72,LZ"}, Unit::Inch, ZeroMode::Leading, 0, 0},
      {{"M71,TZ,000.000"}, Unit::MM, ZeroMode::Trailing, 3, 3},
      {{"M711"}, Unit::None, ZeroMode::Unspecified, 0, 0},
      {{";FORMAT={2:4/ absolute / inch / suppress leading zeros}"}, Unit::Inch, ZeroMode::Trailing, 2, 4},
      {{";FORMAT={3:3/ absolute / metric / suppress trailing zeros}"}, Unit::MM, ZeroMode::Leading, 3, 3},
      {{";FORMAT={2:4/ absolute / inch / keep zeros}"}, Unit::Inch, ZeroMode::Trailing, 2, 4},
      {{";FORMAT={-:-/ absolute / metric / decimal}"}, Unit::MM, ZeroMode::Decimal, 0, 0},
      {{";FORMAT={2:4/ absolute / inch / suppress leading zeros"}, Unit::None, ZeroMode::Unspecified, 0, 0},
      // Later statements override earlier ones.
      {{"INCH,TZ,00.0000", "METRIC,LZ,000.000", "TZ"}, Unit::MM, ZeroMode::Trailing, 3, 3},
  };
  for (const Case& c : cases) {
    DrillFormat f = read(c.lines);
    // Failures are labelled with the first line of the case.
    EXPECT_EQ(f.unit, c.unit) << c.lines[0];
    EXPECT_EQ(f.zero_mode, c.zero_mode) << c.lines[0];
    EXPECT_EQ(f.integers, c.integers) << c.lines[0];
    EXPECT_EQ(f.decimals, c.decimals) << c.lines[0];
  }
}

// Plating bits build up, so a file with both plated and non-plated attributes sets both.
// Attributes other than FileFunction or AperFunction, and a mark with no space after "#@!", set
// none.
TEST(DrillHeaderFormat, PlatingMarkers) {
  struct Case {
    std::vector<std::string_view> lines;
    int plating;
  } cases[] = {
      {{";TYPE=PLATED"}, kPlatingPlated},
      {{"; TYPE= NON_PLATED"}, kPlatingNonPlated},
      {{"; #@! TF.FileFunction,NonPlated,1,2,NPTH"}, kPlatingNonPlated},
      {{"; #@! TA.AperFunction,Plated,PTH,ViaDrill"}, kPlatingPlated},
      {{"; #@! TF.FileFunction,MixedPlating,1,2"}, 0},
      {{"; #@! TF.GenerationSoftware,Plated"}, 0},
      {{";#@!TF.FileFunction,Plated"}, 0},  // the attribute mark needs its space
      {{"; #@! TA.AperFunction,Plated,PTH", "; #@! TA.AperFunction,NonPlated,NPTH"},
       kPlatingPlated | kPlatingNonPlated},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.lines).plating, c.plating) << c.lines[0];
}

// Only F and S words straight after the tool number are removed, so "T3C0.8F200" stays unchanged,
// and "TC0.5F1" is no tool definition because no digit follows the T.
TEST(DrillToolDefinition, FeedAndSpeedRemovedAfterTheNumber) {
  struct Case {
    std::string_view line;
    const char* stripped;  // nullptr: unchanged
  } cases[] = {
      {"T1F00S00C0.0138", "T1C0.0138"},
      {"T01S55000F120C0.8", "T01C0.8"},
      {"T3C0.8F200", nullptr},
      {"T12", nullptr},
      {"T5F", "T5"},
      {"TC0.5F1", nullptr},
      {"M48", nullptr},
  };
  for (const Case& c : cases) {
    auto stripped = strip_tool_parameters(c.line);
    if (c.stripped == nullptr) {
      EXPECT_EQ(stripped, std::nullopt) << c.line;
    } else {
      EXPECT_EQ(stripped, c.stripped) << c.line;
    }
  }
}

}  // namespace
}  // namespace kestrow
