// Turned panels of the example board (40 x 30 mm at the origin, 2 mm spacing, 5 mm rails): every copy is
// the board turned counterclockwise about its origin, the first copy where the turned board lies, the next
// one pitch further on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"
#include "support/png_image.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The example board, its non-plated drill file with a G85 slot and a routed slot added, and a placement file.
void add_board(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / "examples/board")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (entry.path().filename() == "board.gtl") {
      // An obround, a polygon, a macro of several primitives with rotations, and a region with an arc.
      text =
          replaced(text, "%LPD*%\n",
                   "%ADD50O,2.0X1.0*%\n%ADD51P,2.4X5X10*%\n"
                   "%AMTEST*21,1,2.0,0.6,0,0,30*1,1,0.8,1.5,0*4,1,3,0,0,1,0,1,0.5,0,0,15*20,1,0.3,0,-1,1.5,-1.2,10*%\n"
                   "%ADD52TEST*%\n%LPD*%\n");
      text = replaced(text, "M02*",
                      "D50*\nX8000000Y20000000D03*\nD51*\nX12000000Y20000000D03*\nD52*\nX16000000Y20000000D03*\n"
                      "G36*\nX20000000Y16000000D02*\nG01*\nX26000000Y16000000D01*\nX26000000Y20000000D01*\nG75*\n"
                      "G03*\nX20000000Y20000000I-3000000J0D01*\nG01*\nX20000000Y16000000D01*\nG37*\nM02*");
    }
    if (entry.path().filename() == "board-NPTH.drl") {
      text = replaced(text, "T1C3.200\n", "T1C3.200\nT2C1.000\n");
      text = replaced(text, "T0\nM30",
                      "T2\nX10.000Y5.000G85X14.000Y5.000\nG00X20.000Y5.000\nM15\nG01X24.000Y5.000\nM16\nG05\nT0\nM30");
    }
    dir.write(entry.path().filename().string(), text);
  }
  dir.write("board-pos.csv",
            "Ref,Val,Package,PosX,PosY,Rot,Side\n"
            "\"C1\",\"100n\",\"C_0603_1608Metric\",10.500000,20.250000,90.000000,top\n");
}

struct Turned {
  double x, y;
};

Turned turned(double x, double y, int degrees) {
  switch (degrees) {
    case 90: return {-y, x};
    case 180: return {-x, -y};
    default: return {y, -x};
  }
}

std::string fixed3(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v == 0 ? 0.0 : v);
  return text;
}

// Holes as sortable text, in millimetres to the micrometre.
std::vector<std::string> hole_texts(const std::vector<DrillHole>& holes) {
  std::vector<std::string> texts;
  for (const DrillHole& h : holes)
    texts.push_back("T" + std::to_string(h.tool) + " " + fixed3(h.x) + " " + fixed3(h.y));
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(Rotate, DrillHitsSlotsAndPartsLieWhereTheTurnPutsThem) {
  for (int degrees : {90, 180, 270}) {
    ScratchDir dir;
    add_board(dir);
    RunResult r = dir.run({"-grid", "2:1", "-rotate", std::to_string(degrees), "board.gbrjob", "board-pos.csv"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const double pitch = degrees == 180 ? 42.0 : 32.0;  // the turned board's width and the spacing
    const bool quarter = degrees != 180;
    EXPECT_NE(r.out.find(quarter ? "Detected PCB size (envelope): 30.00 x 40.00 mm." : "40.00 x 30.00 mm."),
              std::string::npos)
        << r.out;

    // Every plated hole of the board, turned, once per copy.
    std::vector<DrillHole> expected;
    for (const DrillHole& h : read_drill_holes(dir.read("board-PTH.drl"))) {
      Turned t = turned(h.x, h.y, degrees);
      for (double dx : {0.0, pitch}) expected.push_back({h.tool, t.x + dx, t.y});
    }
    EXPECT_EQ(hole_texts(read_drill_holes(dir.read("panel_board-PTH.drl"))), hole_texts(expected)) << degrees;

    // The slots of the second copy, both ends turned.
    std::string npth = dir.read("panel_board-NPTH.drl");
    auto at = [&](double x, double y) {
      Turned t = turned(x, y, degrees);
      return "X" + fixed3(t.x + pitch) + "Y" + fixed3(t.y);
    };
    for (std::string line : {at(10, 5) + "G85" + at(14, 5), "G00" + at(20, 5), "G01" + at(24, 5)}) {
      EXPECT_NE(npth.find(line + "\r\n"), std::string::npos) << degrees << ": " << line << "\n" << npth;
    }

    // The part, turned with its angle, in each copy.
    std::string pos = dir.read("panel_board-pos.csv");
    Turned c1 = turned(10.5, 20.25, degrees);
    for (int copy : {1, 2}) {
      char row[160];
      std::snprintf(row, sizeof row, "\"C1_%d\",\"100n\",\"C_0603_1608Metric\",%.6f,%.6f,%.6f,top", copy,
                    c1.x + (copy - 1) * pitch, c1.y, static_cast<double>((90 + degrees) % 360));
      EXPECT_NE(pos.find(row), std::string::npos) << degrees << ": " << row << "\n" << pos;
    }
  }
}

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// gerbv's picture of `file` in the window (millimetres) at `dpi`, black on white.
std::optional<kestrow::PngImage> gerbv_picture(const ScratchDir& dir, const std::string& file, double x, double y,
                                               double width, double height, int dpi) {
  char command[1024];
  std::snprintf(command, sizeof command,
                "cd '%s' && gerbv -x png -D %d -O %.6fx%.6f -W %.6fx%.6f -B 0 -b '#ffffff' -f '#000000ff' -o '%s.png' "
                "'%s' >/dev/null 2>&1",
                dir.path().c_str(), dpi, x / 25.4, y / 25.4, width / 25.4, height / 25.4, file.c_str(), file.c_str());
  if (std::system(command) != 0) return std::nullopt;
  return kestrow::decode_png(dir.read(file + ".png"));
}

// The picture turned a quarter counterclockwise.
kestrow::PngImage quarter_turned(const kestrow::PngImage& a) {
  kestrow::PngImage b;
  b.width = a.height;
  b.height = a.width;
  b.rgba.resize(a.rgba.size());
  for (int r = 0; r < a.height; ++r) {
    for (int c = 0; c < a.width; ++c) {
      size_t from = (static_cast<size_t>(r) * a.width + c) * 4;
      size_t to = (static_cast<size_t>(a.width - 1 - c) * b.width + r) * 4;
      std::copy_n(a.rgba.begin() + static_cast<long>(from), 4, b.rgba.begin() + static_cast<long>(to));
    }
  }
  return b;
}

// One copy of each turned layer looks as the board's layer turned by the same angle, pixel for pixel within
// two pixels' rounding. The profile (its tab gaps) and the drill files (the mouse-bites on the board edges)
// hold what the panel adds and are left to the tests above.
TEST(Rotate, ACopyLooksAsTheBoardTurned) {
  if (!installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  const int dpi = 400;
  for (int degrees : {90, 180, 270}) {
    ScratchDir dir;
    add_board(dir);
    RunResult r = dir.run({"-grid", "2:1", "-rotate", std::to_string(degrees), "board.gbrjob"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The board is 40 x 30 mm at the origin; its first turned copy lies where the turn puts it.
    const double x = degrees == 270 ? 0 : degrees == 90 ? -30 : -40;
    const double y = degrees == 90 ? 0 : degrees == 180 ? -30 : -40;
    const double w = degrees == 180 ? 40 : 30;
    for (const char* name : {"board.gtl", "board.gbl", "board.gts", "board.gbs", "board.gto", "board.gtp"}) {
      auto board = gerbv_picture(dir, name, 0, 0, 40, 30, dpi);
      auto copy = gerbv_picture(dir, std::string("panel_") + name, x, y, w, 70 - w, dpi);
      ASSERT_TRUE(board && copy) << name;
      for (int turn = 0; turn < degrees; turn += 90) *board = quarter_turned(*board);
      EXPECT_LE(std::abs(board->width - copy->width), 2) << name;
      EXPECT_LE(std::abs(board->height - copy->height), 2) << name;
      double agreement = kestrow::dark_pixel_agreement(*board, *copy, 2);
      EXPECT_GE(agreement, 0.99) << name << " turned by " << degrees;
    }
  }
}

TEST(Rotate, TabOffsetsReferToTheTurnedBoard) {
  ScratchDir dir;
  add_board(dir);
  // The turned board is 30 mm wide: a tab 35 mm along its bottom edge, which the board as drawn would take,
  // is off the board.
  RunResult r = dir.run({"-grid", "1:2", "-rotate", "90", "-tab", "x:35", "board.gbrjob"});
  EXPECT_NE(r.err.find("is (partially) outside the PCB"), std::string::npos) << r.err;
  r = dir.run({"-grid", "1:2", "-tab", "x:35", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = dir.run({"-grid", "1:2", "-rotate", "90", "-tab", "x:10", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(Rotate, FitChoosesTheGridAndTurn) {
  // An unturned panel of c x r copies is 42c + 12 by 32r + 12 mm, a turned one 32c + 12 by 42r + 12.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // a line of standard output, or of standard error on an error
  };
  const Case cases[] = {
      // Fits only turned.
      {{"-fit", "50x100"}, 0, "Fit: 1 \u00d7 2, turned by 90\u00b0, panel 44.00 \u00d7 96.00 mm\n"},
      // Both fit; turned holds more (3 x 3 against 2 x 4).
      {{"-fit", "110x150"}, 0, "Fit: 3 \u00d7 3, turned by 90\u00b0, panel 108.00 \u00d7 138.00 mm\n"},
      {{"-fit", "200x50"}, 0, "Fit: 4 \u00d7 1, not turned, panel 180.00 \u00d7 44.00 mm\n"},
      // A turn given is kept.
      {{"-fit", "200x50", "-rotate", "180"}, 0, "Fit: 4 \u00d7 1, turned by 180\u00b0, panel 180.00 \u00d7 44.00 mm\n"},
      {{"-fit", "110x150", "-grid", "3:3"}, 0, "Fit: 3 \u00d7 3, turned by 90\u00b0, panel 108.00 \u00d7 138.00 mm\n"},
      // Fits in neither way; a grid that does not fit.
      {{"-fit", "40x40"},
       1,
       "ERROR: No panel fits in 40.00 \u00d7 40.00 mm: one board needs a panel of 54.00 \u00d7 44.00 mm (not "
       "turned).\n"},
      {{"-fit", "110x130", "-grid", "3:3"},
       1,
       "ERROR: No panel fits in 110.00 \u00d7 130.00 mm: a 3 \u00d7 3 grid needs a panel of 138.00 \u00d7 108.00 mm "
       "(not "
       "turned).\n"},
      {{"-fit", "200x50", "-rotate", "90"},
       1,
       "ERROR: No panel fits in 200.00 \u00d7 50.00 mm: one board needs a panel of 44.00 \u00d7 54.00 mm (turned by "
       "90\u00b0).\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    add_board(dir);
    std::vector<std::string> args = c.args;
    args.push_back("board.gbrjob");
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1] << r.err;
    EXPECT_NE((c.exit_code == 0 ? r.out : r.err).find(c.out), std::string::npos) << c.args[1] << "\n" << r.out << r.err;
    if (c.exit_code == 0) {
      // The panel laid out is the one reported.
      std::string size = c.out.substr(c.out.find("panel ") + 6);
      size = size.substr(0, size.find(" mm"));
      size.replace(size.find("\u00d7"), std::string("\u00d7").size(), "x");
      EXPECT_NE(r.out.find("Panel size: " + size + " mm."), std::string::npos) << r.out;
    } else {
      EXPECT_FALSE(dir.exists("panel_board.gtl")) << "nothing is written";
    }
  }
}

TEST(Rotate, WrongValuesEndTheRunAsAWrongCommandLine) {
  ScratchDir dir;
  add_board(dir);
  for (std::vector<std::string> args :
       {std::vector<std::string>{"-rotate", "45"}, {"-fit", "100"}, {"-fit", "0x100"}}) {
    args.push_back("board.gbrjob");
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 2) << args[1];
  }
}

}  // namespace
}  // namespace kestrow_e2e
