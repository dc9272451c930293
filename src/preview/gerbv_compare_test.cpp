// Each layer of the example board drawn by the preview (through a real SVG renderer) against gerbv's PNG
// export of the same file at the same scale and window: the dark pixels must agree. Skipped when gerbv or
// rsvg-convert is not installed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "preview/drill_holes.h"
#include "preview/gerber_render.h"
#include "support/png_image.h"
#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

namespace fs = std::filesystem;

// Runs the shell's "command -v" with its output discarded; only an exit status of 0 counts as
// installed.
bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads the whole file in binary; a file that cannot be opened yields an empty string, which the
// test's emptiness assertion catches.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// The window both pictures show, in millimetres, and the resolution.
struct Window {
  // The window's lower-left corner is at (-1, -1) mm, so it spans -1 to 41 in x and -1 to 31 in y.
  double x = -1;
  double y = -1;
  double width = 42;
  double height = 32;
  int dpi = 1000;
};

/// An SVG page showing `layer` black on white in `window`, at the window's resolution.
std::string page(const RenderedLayer& layer, const Window& w) {
  // Pixels are mm / 25.4 × dpi: 42 mm at 1000 dpi is about 1653.5 px, and 32 mm is about 1259.8
  // px.
  std::string px_w = number_text(w.width / 25.4 * w.dpi);
  std::string px_h = number_text(w.height / 25.4 * w.dpi);
  // The matrix flips y so that board up is page up: board (X, Y) maps to (X + 1, 31 - Y), putting
  // the window's corner (-1, -1) at the bottom-left (0, 32).
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px_w + "\" height=\"" + px_h + "\" viewBox=\"0 0 " +
         number_text(w.width) + ' ' + number_text(w.height) +
         "\"><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>" + "<g color=\"#000\" transform=\"matrix(1 0 0 -1 " +
         number_text(-w.x) + ' ' + number_text(w.y + w.height) + ")\">" + layer.svg + "</g></svg>";
}

TEST(GerbvComparison, ExampleBoardLayersLookAsGerbvDrawsThem) {
  // A missing tool skips the test instead of failing it.
  if (!installed("gerbv") || !installed("rsvg-convert")) GTEST_SKIP() << "gerbv or rsvg-convert is not installed";
  const char* source = std::getenv("KESTROW_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  fs::path board = fs::path(source) / "examples" / "board";
  // The process id keeps concurrent runs from sharing files.
  fs::path scratch = fs::temp_directory_path() / ("kestrow-preview-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  Window window;
  for (const char* name : {"board.gtl", "board.gbl", "board.gts", "board.gbs", "board.gto", "board.gtp", "board.gm1",
                           "board-PTH.drl", "board-NPTH.drl"}) {
    SCOPED_TRACE(name);
    std::string bytes = read_file(board / name);
    ASSERT_FALSE(bytes.empty());
    // Drill files are drawn as holes, every other file as Gerber.
    bool drill = std::string(name).ends_with(".drl");
    RenderedLayer layer = drill ? render_holes(read_drill_holes(bytes).holes, "L") : render_gerber(bytes, "L");
    fs::path svg = scratch / (std::string(name) + ".svg");
    fs::path ours = scratch / (std::string(name) + ".ours.png");
    fs::path theirs = scratch / (std::string(name) + ".gerbv.png");
    std::ofstream(svg, std::ios::binary) << page(layer, window);
    std::ostringstream gerbv;
    // gerbv is given the same window divided by 25.4, i.e. in inches (origin about -0.0394), with
    // a white background and opaque black drawing to match the SVG page.
    gerbv << "gerbv -x png -D " << window.dpi << " -O " << number_text(window.x / 25.4) << 'x'
          << number_text(window.y / 25.4) << " -W " << number_text(window.width / 25.4) << 'x'
          << number_text(window.height / 25.4) << " -B 0 -b '#ffffff' -f '#000000ff' -o '" << theirs.string() << "' '"
          << (board / name).string() << "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(gerbv.str().c_str()), 0);
    ASSERT_EQ(std::system(("rsvg-convert -o '" + ours.string() + "' '" + svg.string() + "'").c_str()), 0);
    auto a = decode_png(read_file(ours));
    auto b = decode_png(read_file(theirs));
    ASSERT_TRUE(a && b);
    // The two pixel sizes may differ by up to 2 px.
    EXPECT_LE(std::abs(a->width - b->width), 2);
    EXPECT_LE(std::abs(a->height - b->height), 2);
    double agreement = dark_pixel_agreement(*a, *b, 2);
    // At least 95 % agreement is required per layer; the score is also printed.
    EXPECT_GE(agreement, 0.95);
    std::printf("%-16s %.4f\n", name, agreement);
  }
  // After a failure the scratch files are kept, so the pictures can be inspected.
  if (!HasFailure()) fs::remove_all(scratch);
}

}  // namespace
}  // namespace kestrow::preview
