// The panel picture of "-preview": where it lands, which names are refused, and whether it shows what the
// panel files hold — each side's layers drawn through a real SVG renderer against gerbv's picture of the
// written panel file (skipped when either program is missing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e/kestrow_runner.h"
#include "support/png_image.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(KESTROW_SOURCE_DIR) / "examples" / "board";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void add_example(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(kExample)) {
    dir.write(entry.path().filename().string(), read_file(entry.path()));
  }
}

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(Preview, LandsInTheWorkingDirectoryWithTheOtherOutputs) {
  ScratchDir dir;
  add_example(dir);
  RunResult r = dir.run({"-grid", "3:2", "-label", "top:kestrow_example", "-preview=my panel.svg", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string svg = dir.read("my panel.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<title>board \xe2\x80\x94 3 \xc3\x97 2 \xe2\x80\x94 panel 138 \xc3\x97 76 mm</title>"),
            std::string::npos)
      << svg.substr(0, 400);
  // Each board layer is drawn once: six copies are six <use>s of one drawing, not six drawings.
  EXPECT_EQ(svg.find("id=\"b0\"", svg.find("id=\"b0\"") + 1), std::string::npos);
  EXPECT_EQ(svg.find("p-top-paste"), std::string::npos);  // only with -preview-paste
  EXPECT_TRUE(dir.exists("panel_board.gtl"));
}

// A name with a folder is a wrong command line: nothing is written.
TEST(Preview, ANameWithAFolderIsAWrongCommandLine) {
  ScratchDir dir;
  add_example(dir);
  fs::create_directory(fs::path(dir.path()) / "out");
  const std::vector<std::string> before = dir.files();
  RunResult r = dir.run({"-grid", "2:1", "-preview", "out/panel.svg", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "ERROR: Option '-preview' takes a file name without a folder (the picture lands in the working "
            "directory), not 'out/panel.svg'.\n");
  EXPECT_EQ(dir.files(), before);
  EXPECT_FALSE(dir.exists("out/panel.svg"));
}

TEST(Preview, RefusedNamesEndTheRunWithoutWritingAnything) {
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {"board.gtl", "ERROR: The picture 'board.gtl' would overwrite the input file 'board.gtl'; it is not written.\n"},
      {"panel_board.gbl",
       "ERROR: The picture 'panel_board.gbl' would overwrite the output file 'panel_board.gbl'; it is not written.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    add_example(dir);
    fs::create_directory(fs::path(dir.path()) / "out");
    RunResult r = dir.run({"-grid", "2:1", "-preview", c.name, "board.gbrjob"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.message + "Processing aborted\n");
    EXPECT_EQ(dir.read("board.gtl"), read_file(kExample / "board.gtl"));
    EXPECT_FALSE(dir.exists("out/panel.svg"));
    EXPECT_FALSE(dir.exists("panel_board.gbl"));
  }
}

// A V-cut panel: every cut line is drawn on both sides from outer edge to outer edge, and the board corners
// routed up to the cut lines are gaps, and no reason for a warning about the picture.
TEST(Preview, VcutLinesAreDrawnOnBothSides) {
  ScratchDir dir;
  add_example(dir);
  RunResult r = dir.run({"-grid", "3:2", "-vcut", "xy", "-preview", "panel.svg", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("picture"), std::string::npos) << r.err;
  const std::string svg = dir.read("panel.svg");
  std::multiset<std::string> drawn;
  const std::string dashed = "stroke-dasharray=\"2 1\" d=\"";
  for (size_t at = svg.find(dashed); at != std::string::npos; at = svg.find(dashed, at + 1)) {
    size_t begin = at + dashed.size();
    drawn.insert(svg.substr(begin, svg.find('"', begin) - begin));
  }
  // The same seven lines as in the V-cut file: four between and beside the columns, three between and beside
  // the rows, each across the whole 130 x 70 mm panel; once per side.
  std::multiset<std::string> expected;
  for (const char* line : {"M0 -5L0 65", "M40 -5L40 65", "M80 -5L80 65", "M120 -5L120 65", "M-5 0L125 0",
                           "M-5 30L125 30", "M-5 60L125 60"}) {
    expected.insert(line);
    expected.insert(line);
  }
  EXPECT_EQ(drawn, expected);
  // The corners routed up to the cut lines are gaps in the board: a corner pocket closed through the cut
  // lines' crossing, and a notch where two boards meet at the panel's edge, closed along its cut line.
  EXPECT_NE(svg.find("M0 2A2 2 0 0 1 2 0L0 0Z"), std::string::npos);
  EXPECT_NE(svg.find("M38 0A2 2 0 0 1 40 2A2 2 0 0 1 42 0Z"), std::string::npos);
}

// The picture is one of the outputs: a run that fails while writing them leaves the older picture as it was.
TEST(Preview, ARunThatFailsWhileWritingLeavesTheOlderPicture) {
  ScratchDir dir;
  add_example(dir);
  dir.write("panel.svg", "an older picture\n");
  const std::vector<std::string> before = dir.files();
  RunResult r = dir.run_after("ulimit -f 8; trap '' XFSZ", {"-grid", "6:6", "-preview", "panel.svg", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(dir.files(), before);
  EXPECT_EQ(dir.read("panel.svg"), "an older picture\n");
}

/// The window both renderers draw, in millimetres, and its resolution.
struct Window {
  double x, y, width, height;
  int dpi;
};

std::string mm(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

/// A page showing the document group `group` of the picture `svg` black on white in the window: the
/// picture's own definitions, one group of them drawn. The tiles that draw the grid's copies carry their
/// colour with them; here every colour is black.
std::string group_page(const std::string& svg, const std::string& group, const Window& w) {
  size_t begin = svg.find("<defs>");
  size_t end = svg.find("</defs>\n<rect");
  if (begin == std::string::npos || end == std::string::npos) return {};
  std::string defs = svg.substr(begin, end + 7 - begin);
  const std::string colour = " color=\"#";
  for (size_t at = defs.find(colour); at != std::string::npos; at = defs.find(colour, at + 1))
    defs.replace(at, defs.find('"', at + colour.size()) - at, " color=\"#000");
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + mm(w.width / 25.4 * w.dpi) + "\" height=\"" +
         mm(w.height / 25.4 * w.dpi) + "\" viewBox=\"0 0 " + mm(w.width) + ' ' + mm(w.height) + "\">" + defs +
         "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" + "<g transform=\"matrix(1 0 0 -1 " + mm(-w.x) + ' ' +
         mm(w.y + w.height) + ")\"><use href=\"#" + group + "\" color=\"#000\"/></g></svg>";
}

TEST(Preview, EachLayerOfThePictureLooksAsGerbvDrawsThePanelFile) {
  if (!installed("gerbv") || !installed("rsvg-convert")) GTEST_SKIP() << "gerbv or rsvg-convert is not installed";
  ScratchDir dir;
  add_example(dir);
  // The README's example, with the paste shown.
  RunResult r = dir.run(
      {"-grid", "3:2", "-label", "top:kestrow_example", "-preview", "panel.svg", "-preview-paste", "board.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The window below is this panel's: 3 × 2 boards of 40 × 30 mm at the origin, 2 mm gaps, 5 mm rails.
  ASSERT_NE(r.out.find("Panel size: 138.00 x 76.00 mm."), std::string::npos) << r.out;
  const Window window{-8, -8, 140, 78, 600};
  const std::string svg = dir.read("panel.svg");
  struct Layer {
    const char* group;
    std::vector<std::string> files;
  };
  const Layer layers[] = {
      {"p-top-copper", {"panel_board.gtl"}}, {"p-bottom-copper", {"panel_board.gbl"}},
      {"p-top-mask", {"panel_board.gts"}},   {"p-bottom-mask", {"panel_board.gbs"}},
      {"p-top-legend", {"panel_board.gto"}}, {"p-top-holes", {"panel_board-PTH.drl", "panel_board-NPTH.drl"}},
      {"p-top-paste", {"panel_board.gtp"}},
  };
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.group);
    const std::string page = group_page(svg, layer.group, window);
    ASSERT_NE(page.find(std::string("id=\"") + layer.group + '"'), std::string::npos);
    dir.write(std::string(layer.group) + ".svg", page);
    std::string gerbv = "cd '" + dir.path() + "' && gerbv -x png -D " + std::to_string(window.dpi) + " -O " +
                        mm(window.x / 25.4) + 'x' + mm(window.y / 25.4) + " -W " + mm(window.width / 25.4) + 'x' +
                        mm(window.height / 25.4) + " -B 0 -b '#ffffff' -o gerbv.png";
    for (const std::string& file : layer.files) gerbv += " -f '#000000ff' '" + file + "'";
    ASSERT_EQ(std::system((gerbv + " >/dev/null 2>&1").c_str()), 0);
    ASSERT_EQ(std::system(("cd '" + dir.path() + "' && rsvg-convert -o ours.png " + layer.group + ".svg").c_str()), 0);
    auto ours = kestrow::decode_png(dir.read("ours.png"));
    auto theirs = kestrow::decode_png(dir.read("gerbv.png"));
    ASSERT_TRUE(ours && theirs);
    EXPECT_LE(std::abs(ours->width - theirs->width), 2);
    EXPECT_LE(std::abs(ours->height - theirs->height), 2);
    double agreement = kestrow::dark_pixel_agreement(*ours, *theirs, 2);
    EXPECT_GE(agreement, 0.95);
    std::printf("%-16s %.4f\n", layer.group, agreement);
  }
}

}  // namespace
}  // namespace kestrow_e2e
