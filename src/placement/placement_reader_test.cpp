/*
 * Tests reading placement files from their bytes. It covers each format's fixture, where the unit
 * and file side come from, the line and reason given for rows that fail, lines of empty fields,
 * files that must not be recognised, the header search limit, and a read file keeping its own
 * bytes.
 */
#include "placement/placement_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "placement/placement_test_files.h"
#include "placement/placement_writer.h"

namespace kestrow {
namespace {

using namespace placement_test;

TEST(PlacementReader, ReadsEveryFormatWithItsUnitSidesAndCoordinates) {
  struct Case {
    const char* bytes;
    const char* name;
    PlacementFormat format;
    PlacementUnit unit;
    size_t coordinate_pairs;
    const char* second_designator;
    // Values are compared as written: the KiCad CSV bottom part reads -120 although
    // bottom_x_mirrored is set, because placement_row_values does not negate X.
    double second_x_mm;  // as written
    double second_y_mm;
    PlacementSide second_side;
    bool mirrored;
  } cases[] = {
      {kKicadCsv, "board-all-pos.csv", PlacementFormat::KicadCsv, PlacementUnit::Mm, 1, "R1", -120.0, -85.0,
       PlacementSide::Bottom, true},
      {kKicadPos, "board-all.pos", PlacementFormat::KicadPos, PlacementUnit::Mm, 1, "R12", 120.0, -85.0,
       PlacementSide::Bottom, false},
      {kAltiumCsv, "Pick Place for board.csv", PlacementFormat::AltiumCsv, PlacementUnit::Mm, 1, "U1", 30.0, 15.0,
       PlacementSide::Bottom, false},
      {kAltiumText, "Pick Place for board.txt", PlacementFormat::AltiumText, PlacementUnit::Mil, 3, "U1", 1500 * 0.0254,
       500 * 0.0254, PlacementSide::Bottom, false},
      {kAssemblyCsv, "cpl.csv", PlacementFormat::AssemblyCsv, PlacementUnit::Mm, 1, "R1", 30.0, 15.0,
       PlacementSide::Bottom, false},
      {kEagle, "board.mnb", PlacementFormat::Eagle, PlacementUnit::Mm, 1, "R1", 5.08, 2.54, PlacementSide::Bottom,
       false},
      {kEagle, "parts", PlacementFormat::Eagle, PlacementUnit::Mm, 1, "R1", 5.08, 2.54, PlacementSide::Top, false},
      {kGeda, "board.xy", PlacementFormat::Geda, PlacementUnit::Mil, 1, "C1", 1500 * 0.0254, 500 * 0.0254,
       PlacementSide::Bottom, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Eagle files take their side from the name alone, so the same bytes read as bottom when named
    // .mnb and as top otherwise. "parts" is still read as Eagle because its first line parses as
    // name, x, y and rotation.
    PlacementRead read = read_placement(c.bytes, c.name);
    ASSERT_TRUE(read.file) << (read.error ? read.error->reason : "not recognised");
    const PlacementFile& f = *read.file;
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(f.unit, c.unit);
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.columns.x.size(), c.coordinate_pairs);
    EXPECT_EQ(f.columns.y.size(), c.coordinate_pairs);
    const PlacementRow& row = f.rows[1];
    const PlacementRowValues values = placement_row_values(f, row);
    EXPECT_EQ(values.designator, c.second_designator);
    EXPECT_EQ(row.side, c.second_side);
    EXPECT_EQ(f.bottom_x_mirrored, c.mirrored);
    EXPECT_NEAR(placement_number_mm(values.x[0], f.unit), c.second_x_mm, 1e-9);
    EXPECT_NEAR(placement_number_mm(values.y[0], f.unit), c.second_y_mm, 1e-9);
  }
}

TEST(PlacementReader, TakesTheUnitFromColumnNamesValuesOrUnitLines) {
  // The mil case takes its unit from the column names and the semicolon case from the "in" suffix
  // on values. The "# X,Y in mm." case takes it from its preamble line, which also makes the
  // format gEDA, whose default would be mil. The tab case falls back to millimetres.
  struct Case {
    std::string bytes;
    PlacementUnit unit;
  } cases[] = {
      {kKicadPosInch, PlacementUnit::Inch},
      {"Designator,Mid X(mil),Mid Y(mil),Layer\nC1,100,200,Top\n", PlacementUnit::Mil},
      {"Designator;Mid X;Mid Y;Layer\nC1;0.5in;0.25in;Top\n", PlacementUnit::Inch},
      {"# X,Y in mm.\n# RefDes, Description, Value, X, Y, rotation, top/bottom\nR1,\"r\",\"1k\",1.00,2.00,0,top\n",
       PlacementUnit::Mm},
      {"Designator\tMid X\tMid Y\tLayer\nC1\t1.5\t2.5\tTop\n", PlacementUnit::Mm},
  };
  for (const Case& c : cases) {
    PlacementRead read = read_placement(c.bytes, "x");
    ASSERT_TRUE(read.file) << c.bytes;
    EXPECT_EQ(read.file->unit, c.unit) << c.bytes;
  }
}

TEST(PlacementReader, KeepsTheFileSideOfAOneSidedTableAndTheByteOrderMark) {
  // Table formats never read the side from the name: Top comes from a '#' preamble line that names
  // the side as top and not bottom.
  PlacementRead pos = read_placement(kKicadPosInch, "board-top.pos");
  ASSERT_TRUE(pos.file);
  EXPECT_EQ(pos.file->file_side, PlacementSide::Top);
  // The byte order mark is stripped before reading and kept in prefix, ahead of the lines.
  PlacementRead bom = read_placement(std::string("\xEF\xBB\xBF") + kAssemblyCsv, "cpl.csv");
  ASSERT_TRUE(bom.file);
  EXPECT_EQ(bom.file->prefix, "\xEF\xBB\xBF");
  EXPECT_EQ(bom.file->rows.size(), 2u);
}

TEST(PlacementReader, NamesTheLineAndReasonOfAFileItCannotRead) {
  struct Case {
    std::string bytes;
    const char* name;
    PlacementFormat format;
    size_t line;
    const char* reason;
  } cases[] = {
      {"Ref,Val,Package,PosX,PosY,Rot,Side\n\"C1\",\"1\",\"P\",1.0,2.0,0,top\n\"C2\",\"1\",\"P\",abc,2.0,0,top\n",
       "a.csv", PlacementFormat::KicadCsv, 3, "'abc' is not a number"},
      {"Designator,Mid X,Mid Y,Layer\nC1,1,2,middle\n", "a.csv", PlacementFormat::AssemblyCsv, 2,
       "'middle' is neither top nor bottom"},
      {"Designator,Mid X,Mid Y,Layer\n\"C1,1,2,Top\n", "a.csv", PlacementFormat::AssemblyCsv, 2, "quote"},
      {"Designator,Mid X,Mid Y,Layer\nC1,1,2\n", "a.csv", PlacementFormat::AssemblyCsv, 2, "3 fields"},
      {"Designator,Mid X,Mid Y,Layer\n,1,2,Top\n", "a.csv", PlacementFormat::AssemblyCsv, 2, "designator"},
      {"Designator,Mid X,Mid Y\nC1,12345678901.5,2\n", "a.csv", PlacementFormat::AssemblyCsv, 2, "out of range"},
      {"Designator,Mid X,Mid Y\nC1,10mm,20mm\nC2,10mil,20mil\n", "a.csv", PlacementFormat::AssemblyCsv, 0,
       "another unit"},
      {"Designator,Mid X(mm),Mid Y(mm)\nC1,10mil,20mil\n", "a.csv", PlacementFormat::AssemblyCsv, 0, "another unit"},
      {"C1 1.0 2.0 90 1k R0603\nC2 1.0 two 90 1k R0603\n", "board.mnt", PlacementFormat::Eagle, 2, "rotation, value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    PlacementRead read = read_placement(c.bytes, c.name);
    // The format is reported even when reading fails. The .mnt case fails eagle_row on "two" in
    // its second row, and its name makes that an error rather than no match.
    EXPECT_EQ(read.format, c.format);
    EXPECT_FALSE(read.file);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->line, c.line);
    EXPECT_NE(read.error->reason.find(c.reason), std::string::npos) << read.error->reason;
  }
}

// Lines of nothing but empty fields (a "" some CAD tools write after the header, or ",,,") hold no part and
// are kept as they are; a row with a designator and no coordinates is still an error.
TEST(PlacementReader, LinesOfEmptyFieldsAreNoRows) {
  // Lines count from 0: the header is 0, the lone "" is 1, C1 is 2, the blank fields are 3 and C2
  // is 4.
  const std::string kicad =
      "Ref,Val,Package,PosX,PosY,Rot,Side\n\"\"\n\"C1\",\"1\",\"P\",1.0,2.0,0,top\n , , ,,,,\n"
      "\"C2\",\"1\",\"P\",3.0,4.0,0,bottom\n\"\",\"\"\n";
  PlacementRead read = read_placement(kicad, "board-pos.csv");
  ASSERT_TRUE(read.file) << (read.error ? read.error->reason : "not recognised");
  EXPECT_EQ(read.format, PlacementFormat::KicadCsv);
  ASSERT_EQ(read.file->rows.size(), 2u);
  EXPECT_EQ(read.file->rows[0].line, 2u);
  EXPECT_EQ(read.file->rows[1].line, 4u);
  // Writing with one zero offset appends _1 to each designator and copies the empty-field lines
  // unchanged.
  EXPECT_EQ(write_placement(*read.file, {{0.0, 0.0}}, {}).bytes,
            "Ref,Val,Package,PosX,PosY,Rot,Side\n\"\"\n\"C1_1\",\"1\",\"P\",1.0,2.0,0,top\n , , ,,,,\n"
            "\"C2_1\",\"1\",\"P\",3.0,4.0,0,bottom\n\"\",\"\"\n");

  PlacementRead broken = read_placement("Ref,Val,Package,PosX,PosY,Rot,Side\n\"\"\n\"C1\",\"\",\"\"\n", "a.csv");
  ASSERT_TRUE(broken.error);
  EXPECT_EQ(broken.error->line, 3u);
}

TEST(PlacementReader, OtherFilesAreNotPlacementFiles) {
  // No case has a designator column with X and Y columns among its first 64 lines, and none is
  // named .mnt or .mnb. The last case looks like Eagle but fails on "two".
  const char* cases[] = {
      "",
      "\n\n",
      "%FSLAX46Y46*%\n%MOMM*%\nG04 Ref X Y*\nX1000Y2000D02*\nM02*\n",
      "M48\nMETRIC,TZ\nT1C0.800\n%\nT1\nX10.0Y20.0\nM30\n",
      "Designator,Quantity,Comment,Footprint\nC1,1,100n,C0603\n",
      "Just some notes about the board.\nRev 2 2024 10 12\n",
      "C1 1.0 two 90 1k R0603\n",  // Eagle-like, but neither readable nor named so
  };
  for (const char* c : cases) EXPECT_FALSE(recognise_placement(c, "file.txt")) << c;
  // A zero byte: not text.
  EXPECT_FALSE(recognise_placement(std::string("C1\0 1.0 2.0 90\n", 15), "file.txt"));
}

TEST(PlacementReader, FindsAHeaderAfterSixtyLinesOfPreambleButNoLater) {
  std::string preamble;
  for (int i = 0; i < 63; ++i) preamble += "Line " + std::to_string(i) + "\r\n";
  std::string rows = "Designator,Mid X,Mid Y\r\nC1,1,2\r\n";
  EXPECT_EQ(recognise_placement(preamble + rows, "a.csv"), PlacementFormat::AssemblyCsv);
  EXPECT_FALSE(recognise_placement(preamble + "one more\r\n" + rows, "a.csv"));
}

// Rows are read again from the lines whenever they are needed, so the lines must be the file's own: the
// text it was read from may change or go, and a copy of the file must read as the original.
TEST(PlacementReader, TheFileKeepsItsOwnBytes) {
  std::optional<PlacementFile> copy;
  {
    // The string_view overload copies the bytes into a shared string the file owns, so overwriting
    // text changes nothing, and the copy shares that owner.
    std::string text = std::string("\xEF\xBB\xBF") + kAssemblyCsv;
    PlacementRead read = read_placement(text, "cpl.csv");
    ASSERT_TRUE(read.file);
    std::fill(text.begin(), text.end(), 'x');
    copy = *read.file;
  }
  ASSERT_EQ(copy->rows.size(), 2u);
  EXPECT_EQ(copy->lines.front().text.substr(0, 10), "Designator");
  EXPECT_EQ(placement_row_values(*copy, copy->rows[0]).designator, "C1");
  EXPECT_EQ(write_placement(*copy, {{0.0, 0.0}}, {}).bytes.substr(0, 13),
            "\xEF\xBB\xBF"
            "Designator");
}

TEST(PlacementReader, AnEmptyEagleFileByNameIsAFileWithoutParts) {
  // Empty bytes pass recognition only because of the .mnb name, and with no lines the Eagle reader
  // returns a file without rows.
  PlacementRead read = read_placement("", "board.mnb");
  ASSERT_TRUE(read.file);
  EXPECT_TRUE(read.file->rows.empty());
}

}  // namespace
}  // namespace kestrow
