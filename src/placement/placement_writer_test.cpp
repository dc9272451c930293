/*
 * Checks the panel placement writer by reading sample files with read_placement, writing them with
 * write_placement or turn_placement, and comparing the whole output byte for byte. The helpers
 * read_ok and written report a failed read or write as a gtest failure but still return something,
 * so one bad case does not stop the others. Several tests also read the output back, to show that
 * what was written still parses as a placement file.
 */
#include "placement/placement_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "placement/placement_reader.h"
#include "placement/placement_test_files.h"

namespace kestrow {
namespace {

using namespace placement_test;

// The format is chosen from the bytes and the name together. On failure this records the reader's
// reason, or "not recognised" when it gives none, and returns an empty PlacementFile so the caller
// can go on.
PlacementFile read_ok(const std::string& bytes, const char* name) {
  PlacementRead read = read_placement(bytes, name);
  EXPECT_TRUE(read.file) << (read.error ? read.error->reason : "not recognised");
  return read.file.value_or(PlacementFile{});
}

// Uses the default "{ref}_{n}" pattern unless one is given. The bytes are returned even when
// writing failed, so the comparison that follows still runs.
std::string written(const std::string& bytes, const char* name, const std::vector<PlacementOffset>& copies,
                    const std::vector<PlacementFiducial>& fiducials,
                    std::string_view pattern = kDefaultDesignatorPattern) {
  PlacementOutput out = write_placement(read_ok(bytes, name), copies, fiducials, pattern);
  // gtest evaluates the streamed message only when the expectation fails, so out.error is
  // dereferenced only when it is set.
  EXPECT_FALSE(out.error) << out.error->reason;
  return out.bytes;
}

// Each format, two copies and fiducials: the whole output, byte for byte.
TEST(PlacementWriter, WritesEveryPartOncePerCopyInTheFilesOwnFormat) {
  // The name matters as much as the bytes: read_placement uses it to pick the format, and with it
  // the header, separators and side rules that the output must keep.
  struct Case {
    const char* name;
    const char* bytes;
    std::vector<PlacementOffset> copies;
    std::vector<PlacementFiducial> fiducials;
    std::string expected;
  } cases[] = {
      // Bottom X is mirrored here: R1 moves the other way, and so is the bottom fiducial written.
      {"board-all-pos.csv",
       kKicadCsv,
       {{0.0, 0.0}, {25.4, 10.0}},
       {{"", 5.0, -90.0, PlacementSide::Top}, {"", 5.0, -90.0, PlacementSide::Bottom}},
       "Ref,Val,Package,PosX,PosY,Rot,Side\n"
       "\"C1_1\",\"100n\",\"C_0603_1608Metric\",110.500000,-80.250000,90.000000,top\n"
       "\"R1_1\",\"10k\",\"R_0603_1608Metric\",-120.000000,-85.000000,180.000000,bottom\n"
       "\"C1_2\",\"100n\",\"C_0603_1608Metric\",135.900000,-70.250000,90.000000,top\n"
       "\"R1_2\",\"10k\",\"R_0603_1608Metric\",-145.400000,-75.000000,180.000000,bottom\n"
       "\"FID_PANEL1\",\"Fiducial\",\"Fiducial\",5.000000,-90.000000,0.000000,top\n"
       "\"FID_PANEL2\",\"Fiducial\",\"Fiducial\",-5.000000,-90.000000,0.000000,bottom\n"},
      // An aligned table stays aligned: grown fields take their padding, shrunk ones give it back.
      {"board-all.pos",
       kKicadPos,
       {{0.0, 0.0}, {900.0, -20.0}},
       {{"", 3.5, -1.0, PlacementSide::Top}},
       "### Footprint positions - created on 2026-12-16 12:00:00 ###\n"
       "### Printed by KiCad version 7.0.10\n"
       "## Unit = mm, Angle = deg.\n"
       "## Side : All\n"
       "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
       "C1_1      100n      C_0603_1608Metric  110.5000   -80.2500   90.0000  top\n"
       "R12_1     10k       R_0603_1608Metric  120.0000   -85.0000  180.0000  bottom\n"
       "C1_2      100n      C_0603_1608Metric 1010.5000  -100.2500   90.0000  top\n"
       "R12_2     10k       R_0603_1608Metric 1020.0000  -105.0000  180.0000  bottom\n"
       "FID_PANEL1 Fiducial  Fiducial             3.5000    -1.0000    0.0000  top\n"
       "## End\n"},
      {"Pick Place for board.csv",
       kAltiumCsv,
       {{0.0, 0.0}, {10.0, 0.0}},
       {{"FID_B", 1.0, 2.0, PlacementSide::Bottom}},
       "Altium Designer Pick and Place Locations\r\n"
       "C:\\work\\board\\board.PcbDoc\r\n"
       "\r\n"
       "========================================================================\r\n"
       "File Design Information:\r\n"
       "\r\n"
       "Date:       16/12/26\r\n"
       "Units used: mm\r\n"
       "\r\n"
       "\"Designator\",\"Comment\",\"Layer\",\"Footprint\",\"Center-X(mm)\",\"Center-Y(mm)\",\"Rotation\","
       "\"Description\"\r\n"
       "\"C1_1\",\"100nF\",\"TopLayer\",\"C0603\",\"10.5000\",\"20.2500\",\"90\",\"Capacitor\"\r\n"
       "\"U1_1\",\"MCU\",\"BottomLayer\",\"QFN32\",\"30.0000\",\"15.0000\",\"270\",\"Micro, 32 pins\"\r\n"
       "\"C1_2\",\"100nF\",\"TopLayer\",\"C0603\",\"20.5000\",\"20.2500\",\"90\",\"Capacitor\"\r\n"
       "\"U1_2\",\"MCU\",\"BottomLayer\",\"QFN32\",\"40.0000\",\"15.0000\",\"270\",\"Micro, 32 pins\"\r\n"
       "\"FID_B\",\"Fiducial\",\"BottomLayer\",\"Fiducial\",\"1.0000\",\"2.0000\",\"0\",\"Fiducial\"\r\n"},
      // Every coordinate pair moves; 25.4 mm is 1000 mil. The columns of this table keep their left edges.
      {"Pick Place for board.txt",
       kAltiumText,
       {{25.4, 2.54}},
       {},
       "Altium Designer Pick and Place Locations\n"
       "board.PcbDoc\n"
       "Units used: mil\n"
       "\n"
       "Designator Footprint Mid X     Mid Y     Ref X     Ref Y     Pad X     Pad Y     TB Rotation Comment\n"
       "C1_1       0603      2000mil   2100mil   2000mil   2100mil   1970mil   2100mil   T  90.00    100nF\n"
       "U1_1       QFN32     2500mil   600mil    2500mil   600mil    2400mil   500mil    B  270.00   MCU 32 pins\n"},
      // Coordinates written with fewer than two decimals in millimetres gain them; the last line keeps having
      // no line end.
      {"cpl.csv",
       kAssemblyCsv,
       {{0.0, 0.0}, {25.4, 10.0}},
       {{"", 5.0, 5.0, PlacementSide::Top}},
       "Designator,Mid X,Mid Y,Layer,Rotation\r\n"
       "C1_1,10.5mm,20.25mm,T,90\r\n"
       "R1_1,30mm,15mm,B,180\r\n"
       "C1_2,35.90mm,30.25mm,T,90\r\n"
       "R1_2,55.40mm,25.00mm,B,180\r\n"
       "FID_PANEL1,5.00mm,5.00mm,T,0"},
      // A .mnb holds bottom parts only: the bottom fiducial is written, the top one is not.
      {"board.mnb",
       kEagle,
       {{0.0, 0.0}, {100.0, 0.0}},
       {{"", 1.0, 1.0, PlacementSide::Top}, {"", 1.0, 1.0, PlacementSide::Bottom}},
       "C1_1 10.16 20.32  90 100n C0603\n"
       "R1_1 5.08  2.54 180 10k R0603\n"
       "C1_2 110.16 20.32  90 100n C0603\n"
       "R1_2 105.08  2.54 180 10k R0603\n"
       "FID_PANEL2 1.00  1.00   0 Fiducial Fiducial\n"},
      {"board.xy",
       kGeda,
       {{0.0, 0.0}, {25.4, 2.54}},
       {{"", 2.54, 5.08, PlacementSide::Top}},
       "# $Id$\n"
       "# PcbXY Version 1.0\n"
       "# Date: Wed Dec 16 12:00:00 2026 GMT\n"
       "# Author: maker\n"
       "# Title: board - PCB X-Y\n"
       "# RefDes, Description, Value, X, Y, rotation, top/bottom\n"
       "# X,Y in mils.  rotation in degrees.\n"
       "# --------------------------------------------\n"
       "R1_1,\"resistor\",\"10k\",1000.00,2000.00,0,top\n"
       "C1_1,\"capacitor\",\"100n\",1500.00,500.00,90,bottom\n"
       "R1_2,\"resistor\",\"10k\",2000.00,2100.00,0,top\n"
       "C1_2,\"capacitor\",\"100n\",2500.00,600.00,90,bottom\n"
       "FID_PANEL1,\"Fiducial\",\"Fiducial\",100.00,200.00,0,top\n"},
  };
  // Worked example for the first case, copy 2 at (25.4, 10): C1 goes from 110.5 to 135.9 and from
  // -80.25 to -70.25. R1 is a bottom part with mirrored X, so it goes from -120 to -145.4. The
  // bottom fiducial at x 5 is written as -5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written(c.bytes, c.name, c.copies, c.fiducials), c.expected);
  }
}

// The blank line and the "# bottom" line between C1 and C2 are written with copy 1 only. The blank
// line after C2 comes after the last part, so it is tail and is written once, after every copy.
TEST(PlacementWriter, OtherLinesAmongThePartsGoWithTheFirstCopyOnly) {
  std::string bytes =
      "Designator,Mid X,Mid Y,Layer\n"
      "C1,1.00,2.00,Top\n"
      "\n"
      "# bottom\n"
      "C2,3.00,4.00,Bottom\n"
      "\n";
  // Copy 2 moves by (1, 1): C1's 1.00 and 2.00 become 2.00 and 3.00. Each field keeps its two
  // decimals.
  EXPECT_EQ(written(bytes, "cpl.csv", {{0, 0}, {1, 1}}, {}),
            "Designator,Mid X,Mid Y,Layer\n"
            "C1_1,1.00,2.00,Top\n"
            "\n"
            "# bottom\n"
            "C2_1,3.00,4.00,Bottom\n"
            "C1_2,2.00,3.00,Top\n"
            "C2_2,4.00,5.00,Bottom\n"
            "\n");
}

// The fiducial row is copied from U1's row. Its 0.0254 mm is written in that row's mil style as
// "1mil". Reading the output back finds exactly two rows, U1_1 and FID_PANEL1, so the replaced
// comment column did not spill into new fields.
TEST(PlacementWriter, TheLastColumnOfABlankSeparatedTableHoldsEveryWordLeft) {
  // The comment, quotes and all, is replaced as one field: the fiducial row reads back.
  std::string bytes = "Designator Mid X Mid Y TB Comment\nU1 10mil 20mil T \"MCU\" 32 pins\n";
  std::string out = written(bytes, "a.txt", {{0, 0}}, {{"", 0.0254, 0.0254, PlacementSide::Top}});
  EXPECT_EQ(out,
            "Designator Mid X Mid Y TB Comment\nU1_1 10mil 20mil T \"MCU\" 32 pins\nFID_PANEL1 1mil 1mil T Fiducial\n");
  PlacementRead again = read_placement(out, "a.txt");
  ASSERT_TRUE(again.file);
  EXPECT_EQ(again.file->rows.size(), 2u);
}

TEST(PlacementWriter, MovesWithTheFilesPrecisionAndKeepsSignsAndSuffixes) {
  // 1 mm in inch at 4 decimals is 0.03937 -> 0.0394; -0.5 + 0.5 is written without a sign; '+' stays.
  EXPECT_EQ(written("Designator,X,Y\nC1,+0.0000in,-0.5000in\n", "a.csv", {{1.0, 12.7}}, {}),
            "Designator,X,Y\nC1_1,+0.0394in,0.0000in\n");
  EXPECT_EQ(written("Designator,X,Y\nC1,1.5,-0.50\n", "a.csv", {{0.004, 0.5}}, {}),
            "Designator,X,Y\nC1_1,1.5,0.00\n");  // 0.004 mm is below the precision: X keeps its text
}

// "{ref}" may appear more than once, and every occurrence is replaced. A pattern is rejected when
// it lacks either placeholder, or when it holds a blank, tab, comma, semicolon or quote. The last
// check shows that a custom pattern is applied and that the missing final line end of the input is
// kept.
TEST(PlacementWriter, DesignatorPatternsAreCheckedAndApplied) {
  EXPECT_EQ(copy_designator(kDefaultDesignatorPattern, "R1", 3), "R1_3");
  EXPECT_EQ(copy_designator("P{n}-{ref}", "U12", 10), "P10-U12");
  EXPECT_EQ(copy_designator("{ref}{ref}_{n}", "C", 2), "CC_2");
  EXPECT_FALSE(designator_pattern_problem("{ref}_{n}"));
  EXPECT_FALSE(designator_pattern_problem("B{n}.{ref}"));
  for (const char* bad : {"{ref}", "{n}", "", "{ref} {n}", "{ref},{n}", "{ref};{n}", "\"{ref}{n}", "{ref}\t{n}"}) {
    EXPECT_TRUE(designator_pattern_problem(bad)) << bad;
  }
  EXPECT_EQ(written(kAssemblyCsv, "cpl.csv", {{0, 0}}, {}, "{n}.{ref}"),
            "Designator,Mid X,Mid Y,Layer,Rotation\r\n1.C1,10.5mm,20.25mm,T,90\r\n1.R1,30mm,15mm,B,180");
}

// The byte order mark is part of the prefix and comes out ahead of the header. A file with only a
// header has no part rows, so nothing is copied. It also has no side with parts, so the fiducial
// is dropped and the file comes out unchanged.
TEST(PlacementWriter, KeepsTheByteOrderMarkAndWritesAFileWithoutPartsUnchanged) {
  EXPECT_EQ(written(std::string("\xEF\xBB\xBF") + "Designator,X,Y\nC1,1.00,2.00\n", "a.csv", {{1, 0}}, {}),
            "\xEF\xBB\xBF"
            "Designator,X,Y\nC1_1,2.00,2.00\n");
  EXPECT_EQ(written("Designator,X,Y\r\n", "a.csv", {{1, 0}, {2, 0}}, {{"", 1, 1, PlacementSide::Top}}),
            "Designator,X,Y\r\n");
}

// A moved coordinate too large to write is an error that carries the line of the failing row. A
// fiducial at 1e300 mm fails the same way even though every part row is fine. A field written with
// nine decimals fails at a 1e9 mm offset.
TEST(PlacementWriter, ACoordinateTooLargeToWriteIsAnErrorOnItsLine) {
  PlacementFile f = read_ok("Designator,X,Y\nC1,1.00,2.00\nC2,999999999.00,2.00\n", "a.csv");
  PlacementOutput out = write_placement(f, {{1e12, 0}}, {});
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->line, 2u);
  out = write_placement(f, {{0, 0}}, {{"", 1e300, 0, PlacementSide::Top}});
  ASSERT_TRUE(out.error);
  out = write_placement(read_ok("Designator,X,Y\nC1,1.000000000,2.00\n", "a.csv"), {{1e9, 0}}, {});
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->line, 2u);
}

}  // namespace
}  // namespace kestrow

namespace kestrow {
namespace {

using namespace placement_test;

// Turned files read back with their parts at the turned places and angles, in the fields' own styles.
TEST(PlacementWriter, TurnsPositionsAndAngles) {
  // `degrees` goes straight to turn_placement, which takes 90, 180 or 270.
  struct Case {
    const char* name;
    const char* bytes;
    int degrees;
    std::string expected;
  } cases[] = {
      // R1 is a bottom part written with mirrored X: seen from the bottom it turns the other way.
      {"board-all-pos.csv", kKicadCsv, 90,
       "Ref,Val,Package,PosX,PosY,Rot,Side\n"
       "\"C1\",\"100n\",\"C_0603_1608Metric\",80.250000,110.500000,180.000000,top\n"
       "\"R1\",\"10k\",\"R_0603_1608Metric\",-85.000000,120.000000,90.000000,bottom\n"},
      {"board-all.pos", kKicadPos, 180,
       "### Footprint positions - created on 2026-12-16 12:00:00 ###\n"
       "### Printed by KiCad version 7.0.10\n"
       "## Unit = mm, Angle = deg.\n"
       "## Side : All\n"
       "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
       "C1        100n      C_0603_1608Metric -110.5000    80.2500  270.0000  top\n"
       "R12       10k       R_0603_1608Metric -120.0000    85.0000    0.0000  bottom\n"
       "## End\n"},
  };
  // Worked example at 90°: C1 at (110.5, -80.25) turns to (80.25, 110.5) and its rotation grows
  // from 90 to 180. R1 is a bottom part with mirrored X, so it turns the other way: (-120, -85)
  // becomes (-85, 120) and its rotation shrinks from 180 to 90. At 180°, 180 + 180 wraps to 0 by
  // the modulo.
  for (const Case& c : cases) {
    PlacementOutput out = turn_placement(read_ok(c.bytes, c.name), c.degrees);
    ASSERT_FALSE(out.error) << c.name;
    EXPECT_EQ(out.bytes, c.expected) << c.name;
    PlacementRead again = read_placement(out.bytes, c.name);
    EXPECT_TRUE(again.file) << c.name << ": the turned file reads back";
  }
}

}  // namespace
}  // namespace kestrow
