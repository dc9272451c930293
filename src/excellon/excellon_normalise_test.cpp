/*
 * Tests for excellon_normalise, excellon_unit and scan_coordinates. Each case builds a LayerFile
 * in the fixture's store, either with make_drill and a header count or line by line with
 * append_line. It then runs excellon_normalise, with a DrillBoard when the format is to be decided
 * from pads, and compares the line texts, header_count and the captured report text. Messages
 * gather across calls, so a test clears them before the call whose output it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "excellon/drill_format_guess.h"
#include "excellon/excellon_coordinates.h"
#include "excellon/excellon_file.h"
#include "excellon/excellon_test_files.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {
namespace {

// capture is declared after messages, so it is built after the string it writes into and destroyed
// before it.
struct NormaliseTest : ::testing::Test {
  LayerStore store;
  std::string messages;
  ReportCapture capture{messages};
};

// Copies each line's text into an owned string, so a whole file can be compared with an expected
// vector in one check.
std::vector<std::string> texts(const LayerFile& file) {
  std::vector<std::string> out;
  for (const LayerLine& line : file.lines) out.emplace_back(line.text);
  return out;
}

// With 3:3 and LZ the digits are read from the left: "0123" becomes 012.3, so 12.300. With TZ they
// are aligned to the right: "123" becomes 000123, so 0.123; "45" becomes 0.045.
TEST_F(NormaliseTest, ConvertsCoordinatesByZeroModeAndFormat) {
  struct Case {
    std::string_view unit_line;  // the header's unit statement
    std::string_view body;
    std::string_view converted;
  } cases[] = {
      {"METRIC,LZ,000.000", "X0123Y-0456", "X12.300Y-45.600"},
      {"METRIC,TZ,000.000", "X123Y-45", "X0.123Y-0.045"},
      {"INCH,TZ,00.0000", "G01X1234Y56", "G01X0.1234Y0.0056"},
      {"INCH,LZ,00.0000", "X01Y-0000", "X1.0000Y-0.0000"},
      {"METRIC,LZ,000.000", "X0100Y1.500", "X0100Y1.500"},  // a decimal word: passes through as read
      {"METRIC,LZ,000.000", "X1000Y2000G85X3000Y2000", "X100.000Y200.000G85X300.000Y200.000"},
      {"METRIC,LZ,000.000", "X1000G85Y3000T1", "X100.000G85Y300.000"},
      {"METRIC,LZ,000.000", "X1000Y2000G85X3.0Y2.0", "X1000Y2000G85X3.0Y2.0"},
      {"METRIC,LZ,000.000", "X1000Y2000G85", "X100.000Y200.000G85"},
      {"METRIC,LZ,000.000", "G85X1000", "G85X100.000"},
      {"METRIC,LZ,000.000", "Y0123T2", "Y12.300"},  // text after the last word is dropped
      {"METRIC,LZ,000.000", "G00", "G00"},
      {"METRIC,LZ,000.000", "G850", "G850"},
      {"METRIC,LZ,000.000", "M15", "M15"},
      {"METRIC,LZ,000.000", "X-", "X-"},                        // no digits: nothing to convert
      {"METRIC,LZ,000.000", "X--12Y5", "X--12Y5"},              // two signs
      {"METRIC,LZ,000.000", "X1234567Y1", "X123.457Y100.000"},  // too many digits: point after i
  };
  for (const Case& c : cases) {
    // The fixed hit "X0001Y0001" without a point makes the scan see an undecimal file. Without it,
    // bodies such as "G00" or "M15" would leave the scan decimal and skip conversion, so the case
    // line would never reach rewrite_body.
    LayerFile& drill = make_drill(store, {"M48", c.unit_line, "T1C0.5", "%", "X0001Y0001", c.body}, 4);
    ASSERT_TRUE(excellon_normalise(drill)) << c.body;
    EXPECT_EQ(drill.lines.back().text, c.converted) << c.body;
  }
}

// ";FILE_FORMAT=2:4" with no zero mode. In "fits" the first word has 6 digits, which equals 2+4,
// so no warning is given and short later words are read from the left.
TEST_F(NormaliseTest, UnspecifiedZeroModeWithVaryingWidthsTakesLeadingZerosAsOmitted) {
  LayerFile& fits =
      make_drill(store, {"M48", "INCH", ";FILE_FORMAT=2:4", "T1C0.02", "%", "X012345Y001000", "X12Y5"}, 5, "fits.drl");
  ASSERT_TRUE(excellon_normalise(fits));
  EXPECT_EQ(fits.lines[4].text, "X1.2345Y0.1000");
  EXPECT_EQ(fits.lines[5].text, "X12.0000Y5.0000");  // later words are not checked; short ones end at the point
  // The first word "X1234" has 4 digits, not 6, so settle_format warns and takes trailing mode.
  // "1234" then aligns right to 0.1234 and "123456" to 12.3456.
  LayerFile& varies =
      make_drill(store, {"M48", "INCH", ";FILE_FORMAT=2:4", "T1C0.02", "%", "X1234Y123456"}, 5, "varies.drl");
  messages.clear();
  // Without a board to decide from, the leading zeros are taken as omitted.
  EXPECT_TRUE(excellon_normalise(varies));
  EXPECT_EQ(messages,
            "WARNING: Drill file coordinate format is variable width, but neither leading-zero nor trailing-zero "
            "omission is specified, file 'varies.drl'.\n"
            "INFO: Converted drill file to decimal mode, file 'varies.drl'.\n");
  EXPECT_EQ(varies.lines.back().text, "X0.1234Y12.3456");
}

// 7:6 has 13 digits, over the limit of 12. -2:4 fails the positive check. 2147483647:2147483647 is
// summed as long long, so the sum does not wrap. A file with neither a unit nor a format gets inch
// and then 2:4. The ";TYPE=PLATED" comment together with the NonPlated file function gives the
// both-kinds message.
TEST_F(NormaliseTest, FormatSettlementMessages) {
  struct Case {
    std::vector<std::string_view> header;
    bool result;
    std::string messages;
  } cases[] = {
      {{"M48", "INCH,LZ", "T1C0.02", "%"},
       true,
       "WARNING: Drill file coordinate format assumed to be 2:4, file 'board.drl'.\n"
       "INFO: Converted drill file to decimal mode, file 'board.drl'.\n"},
      {{"M48", "METRIC,TZ", "T1C0.5", "%"},
       true,
       "WARNING: Drill file coordinate format assumed to be 3:3, file 'board.drl'.\n"
       "INFO: Converted drill file to decimal mode, file 'board.drl'.\n"},
      {{"M48", ";FILE_FORMAT=7:6", "METRIC,LZ", "T1C0.5", "%"},
       false,
       "ERROR: Drill file coordinate format of 7:6 is invalid, file 'board.drl'.\n"},
      {{"M48", ";FILE_FORMAT=-2:4", "METRIC,LZ", "T1C0.5", "%"},
       false,
       "ERROR: Drill file coordinate format of -2:4 is invalid, file 'board.drl'.\n"},
      {{"M48", ";FILE_FORMAT=2147483647:2147483647", "METRIC,LZ", "%"},
       false,
       "ERROR: Drill file coordinate format of 2147483647:2147483647 is invalid, file 'board.drl'.\n"},
      {{"M48", "LZ", "T1C0.5", "%"},
       true,
       "WARNING: No unit set in Excellon file 'board.drl' (assuming 'inch').\n"
       "WARNING: Drill file coordinate format assumed to be 2:4, file 'board.drl'.\n"
       "INFO: Converted drill file to decimal mode, file 'board.drl'.\n"},
      {{"M48", "METRIC,LZ,000.000", ";TYPE=PLATED", "; #@! TF.FileFunction,NonPlated,1,2,NPTH", "%"},
       true,
       "INFO: Drill files contains both plated and non-plated holes, file 'board.drl'.\n"
       "INFO: Converted drill file to decimal mode, file 'board.drl'.\n"},
  };
  for (const Case& c : cases) {
    // header_count is set before the single hit is appended, so "X0100Y0200" is the whole body. It
    // has no point, so every case goes through settle_format.
    LayerFile* drill = store.create("board.drl", FileType::Drill);
    for (std::string_view line : c.header) append_line(*drill, line);
    drill->header_count = drill->lines.size();
    append_line(*drill, "X0100Y0200");
    messages.clear();
    EXPECT_EQ(excellon_normalise(*drill), c.result) << c.header[1];
    EXPECT_EQ(messages, c.messages) << c.header[1];
  }
}

// Feed and speed go from the first tool. ";FILE_FORMAT" and "INCH,LZ" are dropped, and one "INCH"
// goes in front of the first tool, so the header shrinks from 6 lines to 5. With LZ and 2:5,
// "0150000" reads as 01.50000.
TEST_F(NormaliseTest, HeaderRewriteKeepsOneUnitInFrontOfTheTools) {
  LayerFile& drill = make_drill(
      store, {"M48", ";FILE_FORMAT=2:5", "INCH,LZ", "T1F00S00C0.0138", "T2C0.04", "%", "T1", "X0150000Y0250000", "M30"},
      6);
  ASSERT_TRUE(excellon_normalise(drill));
  std::vector<std::string> expected = {"M48", "INCH", "T1C0.0138", "T2C0.04", "%", "T1", "X1.50000Y2.50000", "M30"};
  EXPECT_EQ(texts(drill), expected);
  EXPECT_EQ(drill.header_count, 5u);
  EXPECT_EQ(excellon_unit(drill), Unit::Inch);
}

TEST_F(NormaliseTest, HeaderWithoutToolsKeepsItsUnit) {
  // Without a tool definition the unit goes in front of the end of the header, so that a metric file does
  // not turn into inch.
  LayerFile& drill = make_drill(store, {"M48", "METRIC,LZ,000.000", "M95", "X001000Y002000"}, 3);
  // "M95" is the last header line and ends the header, so "METRIC" is put in front of it.
  ASSERT_TRUE(excellon_normalise(drill));
  std::vector<std::string> expected = {"M48", "METRIC", "M95", "X1.000Y2.000"};
  EXPECT_EQ(texts(drill), expected);
  EXPECT_EQ(drill.header_count, 3u);
  EXPECT_EQ(excellon_unit(drill), Unit::MM);
}

// move_body_tools runs before read_header, so the moved "T2F00S00C0.0400" loses its feed and speed
// in the header. Each body line keeps "T1" or "T2". The header grows from 3 to 5 lines, with the
// tools inserted before "%". The hits carry points and the unit is already in the header, so
// nothing is converted or reported.
TEST_F(NormaliseTest, ToolsDefinedInTheBodyMoveIntoTheHeader) {
  // M72 gives the unit of older files; the body keeps the selection its definitions made.
  LayerFile& drill =
      make_drill(store, {"M48", "M72", "%", "T1C0.0320", "X1.0Y1.0", "T2F00S00C0.0400", "X2.0Y2.0", "M30"}, 3);
  ASSERT_TRUE(excellon_normalise(drill));
  std::vector<std::string> expected = {"M48", "M72",      "T1C0.0320", "T2C0.0400", "%",
                                       "T1",  "X1.0Y1.0", "T2",        "X2.0Y2.0",  "M30"};
  EXPECT_EQ(texts(drill), expected);
  EXPECT_EQ(drill.header_count, 5u);
  EXPECT_EQ(excellon_unit(drill), Unit::Inch);
  EXPECT_EQ(messages, "");
}

// board.find_pads is left unset, so find_pads returns at once and the pads are used as given. They
// are sorted here because guessing relies on that order.
TEST_F(NormaliseTest, UndeclaredFormatIsDecidedFromPadsAndOutline) {
  // A 60 x 40 mm board with pads at (10.16, 5.08) and (20.32, 10.16) mm: 0.4 x 0.2 and 0.8 x 0.4 inch.
  DrillBoard board;
  board.known = true;
  board.xmax = 60.0;
  board.ymax = 40.0;
  board.pads = {{20.32, 10.16}, {10.16, 5.08}};
  sort_pads(board);
  struct Case {
    std::vector<std::string_view> lines;
    std::vector<std::string> body;
    const char* message;
  };
  // The second case, read as 3:3 TZ, aligns "010160" right to 010.160, that is 10.16 mm, the first
  // pad's X.
  const Case cases[] = {
      // No format and no zero mode, widths vary: leading zeros omitted, 2:4 inch; 2:5 would also fall inside
      // the outline, but only 2:4 puts the holes on the pads.
      {{"M48", "M72", "T1C0.0320", "%", "T1", "X4000Y2000", "X8000Y4000"},
       {"T1", "X0.4000Y0.2000", "X0.8000Y0.4000"},
       "WARNING: Drill file coordinate format decided from its holes: inch 2:4 TZ, file 'board.drl'.\n"},
      // No unit at all: the metric reading lands on the pads.
      {{"M48", "T1C0.8", "%", "T1", "X010160Y005080", "X020320Y010160"},
       {"T1", "X10.160Y5.080", "X20.320Y10.160"},
       "WARNING: Drill file coordinate format decided from its holes: metric 3:3 TZ, file 'board.drl'.\n"},
      // Trailing zeros omitted.
      {{"M48", "INCH,LZ", "T1C0.032", "%", "T1", "X004Y002", "X008Y004"},
       {"T1", "X0.4000Y0.2000", "X0.8000Y0.4000"},
       "WARNING: Drill file coordinate format decided from its holes: inch 2:4 LZ, file 'board.drl'.\n"},
  };
  for (const Case& c : cases) {
    messages.clear();
    LayerFile& drill = make_drill(store, {}, 0);
    for (std::string_view line : c.lines) append_line(drill, line);
    // Files with a unit line have "%" fourth; the second case has no unit line, so its header ends
    // one line earlier.
    drill.header_count = 4;
    if (c.lines[2] == "%") drill.header_count = 3;
    ASSERT_TRUE(excellon_normalise(drill, &board));
    std::vector<std::string> all = texts(drill);
    std::vector<std::string> body(all.begin() + static_cast<std::ptrdiff_t>(drill.header_count), all.end());
    EXPECT_EQ(body, c.body) << c.message;
    EXPECT_EQ(messages, std::string(c.message) + "INFO: Converted drill file to decimal mode, file 'board.drl'.\n");
  }
}

// The body is decimal and the unit is already in the header, so no rewrite, conversion or Info
// message happens. Only the header's tool lines change: "T1F200S3C0.8" loses F and S, while
// "T2C1.0F300" stays as written.
TEST_F(NormaliseTest, DecimalFileOnlyLosesFeedAndSpeed) {
  LayerFile& drill = make_drill(store,
                                {"M48", "METRIC,TZ", ";FILE_FORMAT=3:3", "T1F200S3C0.8", "T2C1.0F300", "%", "G05", "T1",
                                 "X1.5Y-2.25", "G85X1.Y2.", "M30"},
                                6);
  ASSERT_TRUE(excellon_normalise(drill));
  std::vector<std::string> expected = {"M48", "METRIC,TZ", ";FILE_FORMAT=3:3", "T1C0.8",    "T2C1.0F300", "%",
                                       "G05", "T1",        "X1.5Y-2.25",       "G85X1.Y2.", "M30"};
  EXPECT_EQ(texts(drill), expected);
  EXPECT_EQ(drill.header_count, 6u);
  EXPECT_EQ(messages, "");
}

// Both 40-digit statements are too long and stay unchanged, but the warning comes once, for the
// first. It shows 40 characters: "X" and 39 ones. The last line still converts, "0100" under LZ
// 3:3 giving 10.000.
TEST_F(NormaliseTest, OverlongNumberStaysAsItIsWithAWarning) {
  std::string digits(40, '1');
  std::string line = "X" + digits + "Y0100";
  LayerFile& drill =
      make_drill(store, {"M48", "METRIC,LZ,000.000", "%", line, "X" + digits, "X0100Y0200"}, 3, "long.drl");
  ASSERT_TRUE(excellon_normalise(drill));
  EXPECT_EQ(drill.lines[3].text, line);
  EXPECT_EQ(drill.lines[4].text, "X" + digits);
  EXPECT_EQ(drill.lines[5].text, "X10.000Y20.000");
  EXPECT_EQ(messages,
            "WARNING: Drill coordinate too long to convert, statement 'X111111111111111111111111111111111111111' "
            "left unchanged, file 'long.drl'.\n"
            "INFO: Converted drill file to decimal mode, file 'long.drl'.\n");
}

TEST_F(NormaliseTest, FixtureFilesConvert) {
  struct Case {
    const char* name;
    size_t header_count;
    std::vector<std::string> body;
  } cases[] = {
      {"inch_tz_plated.drl", 7, {"G90", "T01", "X0.1234Y0.0056", "X-0.0005Y1.2340", "T02", "G01X0.1234Y0.0056", "M30"}},
      {"lz_metric_npth.drl",
       5,
       {"T1", "X12.300Y-45.600", "X0100Y1.500", "T2", "X100.000Y200.000G85X300.000Y200.000", "M30"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(excellon_load(store, drill_fixture(c.name), std::nullopt));
    LayerFile& drill = *store.at(store.size() - 1);
    ASSERT_TRUE(excellon_normalise(drill)) << c.name;
    EXPECT_EQ(drill.header_count, c.header_count) << c.name;
    std::vector<std::string> all = texts(drill);
    // The header counts are those after normalising; the first 5 fixture lines checked below also
    // prove the rewritten header of the first file.
    std::vector<std::string> body(all.begin() + static_cast<long>(drill.header_count), all.end());
    EXPECT_EQ(body, c.body) << c.name;
  }
  std::vector<std::string> inch_header = {
      "M48", ";GenerationSoftware,boardmaker,CAM,9.6", ";TYPE=PLATED", "INCH", "T01C0.0236", "T02C0.0400", "%"};
  // store.at(0) is the first file loaded in this test, "inch_tz_plated.drl".
  std::vector<std::string> all = texts(*store.at(0));
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 7), inch_header);
}

// excellon_unit looks at the first header_count+1 lines. "INCH,LZ" at index 2 is just inside a
// 2-line header, while "METRIC" at index 3 is beyond it. "INCHES" and "METRICAL" are not unit
// statements. An empty file gives min(1, 0), that is 0 lines.
TEST_F(NormaliseTest, UnitLooksAtTheHeaderAndOneStatementMore) {
  EXPECT_EQ(excellon_unit(make_drill(store, {"M48", "METRIC,TZ", "%"}, 3)), Unit::MM);
  EXPECT_EQ(excellon_unit(make_drill(store, {"M48", "%", "INCH,LZ"}, 2)), Unit::Inch);
  EXPECT_EQ(excellon_unit(make_drill(store, {"M48", "%", "X1.0Y1.0", "METRIC"}, 2)), Unit::None);
  EXPECT_EQ(excellon_unit(make_drill(store, {"M48", "INCHES", "METRICAL", "%"}, 4)), Unit::None);
  EXPECT_EQ(excellon_unit(make_drill(store, {}, 0)), Unit::None);
}

// Hits the panel writers would not move, and incremental hits, would put every copy's holes wrong.
TEST_F(NormaliseTest, BodiesThatCannotBeMovedAreRefused) {
  struct Case {
    std::string_view line;
    bool converted;  // the statement is in a file that needs converting (refused before it is converted)
    std::string message;
  } cases[] = {
      {"N10X1.0Y1.0", false,
       "ERROR: Drill statement 'N10X1.0Y1.0' holds coordinates the panel cannot move, file 'board.drl'.\n"},
      {"G81X0100Y0100", true,
       "ERROR: Drill statement 'G81X0100Y0100' holds coordinates the panel cannot move, file 'board.drl'.\n"},
      {"G91", false,
       "ERROR: Drill file coordinates are incremental ('G91'), which cannot be panelized, file 'board.drl'.\n"},
      {"G93X1.0Y1.0", false, ""},
      {";moved X1.0 to the left", false, ""},
      {"M47,CHECK X1", false, ""},
  };
  for (const Case& c : cases) {
    messages.clear();
    LayerFile& drill = make_drill(
        store,
        {"M48", "METRIC,LZ,000.000", "T1C0.5", "%", "T1", c.converted ? "X0100Y0200" : "X1.0Y2.0", c.line, "M30"}, 4);
    // A case passes normalising exactly when it expects no message. Comments, "M" statements and
    // "G93" are skipped even though they hold an X word.
    EXPECT_EQ(excellon_normalise(drill), c.message.empty()) << c.line;
    EXPECT_EQ(messages, c.message) << c.line;
  }
}

// decimal stays true when the scan meets no word without a point, including a body with no
// coordinates at all, such as "M30".
TEST(CoordinateScan, DecimalWidthAndVariableWidth) {
  struct Case {
    std::vector<std::string_view> body;
    bool decimal;
    int width;
  } cases[] = {
      {{"T1", "X1.5Y2.0", "G01X-3.25Y4.0"}, true, 0},
      {{"X012345Y001000"}, false, 6},
      {{"X12.5Y12.25", "X1234"}, false, 0},  // the words before differ from each other
      {{"X12.5", "Y-34"}, false, 2},
      {{"G85X12", "X1"}, false, 2},  // the scan stops at the first word without a point
      {{"M30"}, true, 0},
  };
  for (const Case& c : cases) {
    LayerLines lines;
    for (std::string_view text : c.body) lines.push_back(LayerLine{text});
    CoordinateScan scan = scan_coordinates(lines, 0);
    EXPECT_EQ(scan.decimal, c.decimal) << c.body[0];
    // width is only checked for non-decimal cases.
    if (!c.decimal) {
      EXPECT_EQ(scan.width, c.width) << c.body[0];
    }
  }
}

}  // namespace
}  // namespace kestrow
