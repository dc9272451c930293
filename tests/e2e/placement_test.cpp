// The panel's placement files: the example board (40 x 30 mm, top and bottom copper) as a 3 x 2 panel with
// the default 2 mm spacing, so copy n lies (column * 42, row * 32) mm from the board, with a small placement
// file of each format read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

void add_example_board(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / "examples/board")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    dir.write(entry.path().filename().string(), bytes.str());
  }
}

// The lines of a text whatever its line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A line with every run of blanks made one: an aligned table's columns give and take padding.
std::string words_of(const std::string& line) {
  std::string words;
  for (char c : line) {
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  }
  return words;
}

// The first field of a line: every fixture writes the designator first.
std::string first_field(const std::string& line) {
  size_t start = line.find_first_not_of(" \"");
  size_t end = line.find_first_of(" \t\",", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

/// One placement file of the example board and what the panel's copy of it must hold.
struct PlacementCase {
  const char* name;
  const char* input;
  size_t header_lines;  // lines before the first part
  size_t parts;
  size_t fiducials;                    // 3 per side the file has parts on
  std::vector<std::string> last_copy;  // the part rows of copy 6 (offset 84, 32 mm), exactly
};

const PlacementCase kCases[] = {
    {"board-pos.csv",
     "Ref,Val,Package,PosX,PosY,Rot,Side\n"
     "\"C1\",\"100n\",\"C_0603_1608Metric\",10.500000,20.250000,90.000000,top\n"
     "\"R1\",\"10k\",\"R_0603_1608Metric\",30.000000,5.000000,180.000000,bottom\n",
     1,
     2,
     6,
     {"\"C1_6\",\"100n\",\"C_0603_1608Metric\",94.500000,52.250000,90.000000,top",
      "\"R1_6\",\"10k\",\"R_0603_1608Metric\",114.000000,37.000000,180.000000,bottom"}},
    {"board-all.pos",
     "### Footprint positions - created on 2026-12-16 12:00:00 ###\n"
     "### Printed by KiCad version 7.0.10\n"
     "## Unit = mm, Angle = deg.\n"
     "## Side : All\n"
     "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
     "C1        100n      C_0603_1608Metric   10.5000    20.2500   90.0000  top\n"
     "R12       10k       R_0603_1608Metric    3.0000     5.0000  180.0000  top\n"
     "## End\n",
     5,
     2,
     3,
     {"C1_6      100n      C_0603_1608Metric   94.5000    52.2500   90.0000  top",
      "R12_6     10k       R_0603_1608Metric   87.0000    37.0000  180.0000  top"}},
    {"board-pick-place.csv",
     "Altium Designer Pick and Place Locations\r\n"
     "C:\\work\\board\\board.PcbDoc\r\n"
     "\r\n"
     "Units used: mm\r\n"
     "\r\n"
     "\"Designator\",\"Comment\",\"Layer\",\"Footprint\",\"Center-X(mm)\",\"Center-Y(mm)\",\"Rotation\","
     "\"Description\"\r\n"
     "\"C1\",\"100nF\",\"TopLayer\",\"C0603\",\"10.5000\",\"20.2500\",\"90\",\"Capacitor\"\r\n"
     "\"U1\",\"MCU\",\"BottomLayer\",\"QFN32\",\"30.0000\",\"15.0000\",\"270\",\"Micro, 32 pins\"\r\n",
     6,
     2,
     6,
     {"\"C1_6\",\"100nF\",\"TopLayer\",\"C0603\",\"94.5000\",\"52.2500\",\"90\",\"Capacitor\"",
      "\"U1_6\",\"MCU\",\"BottomLayer\",\"QFN32\",\"114.0000\",\"47.0000\",\"270\",\"Micro, 32 pins\""}},
    {"board-pick-place.txt",
     "Altium Designer Pick and Place Locations\n"
     "board.PcbDoc\n"
     "Units used: mil\n"
     "\n"
     "Designator Footprint Mid X     Mid Y     Ref X     Ref Y     Pad X     Pad Y     TB Rotation Comment\n"
     "C1         0603      1000mil   500mil    1000mil   500mil    970mil    500mil    T  90.00    100nF\n"
     "U1         QFN32     1500mil   800mil    1500mil   800mil    1400mil   700mil    T  270.00   MCU 32 pins\n",
     5,
     2,
     3,
     // 84 mm = 3307.09 mil, 32 mm = 1259.84 mil: whole mils as the file writes them.
     {"C1_6       0603      4307mil   1760mil   4307mil   1760mil   4277mil   1760mil   T  90.00    100nF",
      "U1_6       QFN32     4807mil   2060mil   4807mil   2060mil   4707mil   1960mil   T  270.00   MCU 32 pins"}},
    {"board-cpl.csv",
     "Designator,Mid X,Mid Y,Layer,Rotation\r\n"
     "C1,10.5mm,20.25mm,T,90\r\n"
     "R1,30mm,15mm,B,180",
     1,
     2,
     6,
     {"C1_6,94.50mm,52.25mm,T,90", "R1_6,114.00mm,47.00mm,B,180"}},
    {"board.mnt",
     "C1 10.16 20.32  90 100n C0603\n"
     "R1  5.08  2.54 180 10k R0603\n",
     0,
     2,
     3,
     {"C1_6 94.16 52.32  90 100n C0603", "R1_6 89.08 34.54 180 10k R0603"}},
    {"board.xy",
     "# $Id$\n"
     "# PcbXY Version 1.0\n"
     "# Date: Wed Dec 16 12:00:00 2026 GMT\n"
     "# Author: maker\n"
     "# Title: board - PCB X-Y\n"
     "# RefDes, Description, Value, X, Y, rotation, top/bottom\n"
     "# X,Y in mils.  rotation in degrees.\n"
     "# --------------------------------------------\n"
     "R1,\"resistor\",\"10k\",1000.00,500.00,0,top\n"
     "C1,\"capacitor\",\"100n\",1500.00,500.00,90,bottom\n",
     8,
     2,
     6,
     {"R1_6,\"resistor\",\"10k\",4307.09,1759.84,0,top", "C1_6,\"capacitor\",\"100n\",4807.09,1759.84,90,bottom"}},
};

TEST(Placement, EveryFormatGetsEveryCopyAndTheFiducials) {
  for (const PlacementCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    add_example_board(dir);
    dir.write(c.name, c.input);
    RunResult r = dir.run({"-grid", "3:2", "board.gbrjob", c.name});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;

    const std::vector<std::string> in = lines_of(c.input);
    const std::vector<std::string> out = lines_of(dir.read(std::string("panel_") + c.name));
    const size_t rows = 6 * c.parts + c.fiducials;
    ASSERT_EQ(out.size(), in.size() + rows - c.parts);
    // The header and the lines after the parts as they were; copy 1 keeps its numbers verbatim.
    for (size_t i = 0; i < c.header_lines; ++i) EXPECT_EQ(out[i], in[i]);
    for (size_t i = c.header_lines + rows; i < out.size(); ++i) EXPECT_EQ(out[i], in[i - rows + c.parts]);
    for (size_t i = 0; i < c.parts; ++i) {
      const std::string& row = in[c.header_lines + i];
      const std::string ref = first_field(row);
      EXPECT_EQ(words_of(out[c.header_lines + i]),
                words_of(std::string(row).replace(row.find(ref), ref.size(), ref + "_1")));
    }
    for (size_t i = 0; i < c.parts; ++i) EXPECT_EQ(out[c.header_lines + 5 * c.parts + i], c.last_copy[i]);

    // Every designator unique: the parts' six copies and the fiducials.
    std::set<std::string> designators;
    for (size_t i = c.header_lines; i < c.header_lines + rows; ++i) designators.insert(first_field(out[i]));
    EXPECT_EQ(designators.size(), rows);
    for (size_t k = 1; k <= c.fiducials; ++k) {
      EXPECT_TRUE(designators.count("FID_PANEL" + std::to_string(k))) << k;
    }
  }
}

TEST(Placement, FiducialsLieWhereTheCopperFlashesThem) {
  ScratchDir dir;
  add_example_board(dir);
  dir.write("board-cpl.csv", "Designator,Mid X,Mid Y,Layer,Rotation\r\nC1,10.5,20.25,T,90\r\n");
  RunResult r = dir.run({"-grid", "3:2", "board.gbrjob", "board-cpl.csv"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The panel is 3 * 40 + 2 * 2 + 2 * (5 + 2) mm wide and 2 * 30 + 2 + 2 * 7 high, its corner at (-7, -7);
  // the fiducials sit on the bottom and top rails' centre lines, 7 mm in from the side.
  const std::vector<std::string> out = lines_of(dir.read("panel_board-cpl.csv"));
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[7], "FID_PANEL1,0.00,-4.50,T,0");
  EXPECT_EQ(out[8], "FID_PANEL2,0.00,66.50,T,0");
  EXPECT_EQ(out[9], "FID_PANEL3,124.00,66.50,T,0");
  // The same points in the Gerber frame of the top copper (which rounds the panel's corner to the nanometre).
  const std::string copper = dir.read("panel_board.gtl");
  for (const char* flash : {"X1Y-4499999D03*", "X1Y66500000D03*", "X124000000Y66500000D03*"}) {
    EXPECT_NE(copper.find(flash), std::string::npos) << flash;
  }
}

TEST(Placement, AnotherOriginIsReported) {
  ScratchDir dir;
  add_example_board(dir);
  // Positions in the drawing sheet's frame, as a tool writes them without the drill/place origin set.
  dir.write("board-all.pos",
            "## Unit = mm, Angle = deg.\n"
            "# Ref     Val       Package                PosX       PosY       Rot  Side\n"
            "C1        100n      C_0603_1608Metric  110.5000   -80.2500   90.0000  top\n"
            "R12       10k       R_0603_1608Metric  120.0000   -85.0000  180.0000  top\n"
            "R13       10k       R_0603_1608Metric    3.0000     5.0000  180.0000  top\n");
  RunResult r = dir.run({"-grid", "3:2", "board.gbrjob", "board-all.pos"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: Placement file 'board-all.pos': 2 of 3 parts lie outside the board outline "
                       "(up to 116.7 mm, R12): it may use another origin than the Gerber files.\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(dir.exists("panel_board-all.pos"));
}

TEST(Placement, PatternAndUnreadableFiles) {
  ScratchDir dir;
  add_example_board(dir);
  dir.write("board-cpl.csv", "Designator,Mid X,Mid Y,Layer,Rotation\nC1,10.5,20.25,T,90\n");
  RunResult r =
      dir.run({"-grid", "2:1", "-designator", "P{n}.{ref}", "-fiducial", "0", "board.gbrjob", "board-cpl.csv"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.read("panel_board-cpl.csv"),
            "Designator,Mid X,Mid Y,Layer,Rotation\nP1.C1,10.5,20.25,T,90\nP2.C1,52.50,20.25,T,90\n");

  // A file that is a placement file but cannot be read ends the run before anything is written.
  ScratchDir broken;
  add_example_board(broken);
  broken.write("board-cpl.csv", "Designator,Mid X,Mid Y,Layer,Rotation\nC1,10.5,20.25,T,90\nR1,ten,5,T,0\n");
  r = broken.run({"-grid", "3:2", "board.gbrjob", "board-cpl.csv"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: Placement file 'board-cpl.csv', line 3: "), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with("Processing aborted\n")) << r.err;
  for (const std::string& name : broken.files()) EXPECT_NE(name.rfind("panel_", 0), 0u) << name;
}

}  // namespace
}  // namespace kestrow_e2e
