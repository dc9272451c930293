// Layers of two designs merged into one file: the example board (millimetres, 4.6) and a small board made
// here (inches, 2.5, aperture numbers the first already uses, a macro, a polygon, an arc region). What the
// merged file draws is read back copy by copy: each design's drawing, converted exactly, at each offset.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"
#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "gerber/merge_convert.h"
#include "gerber/merged_layer.h"

namespace kestrow_e2e {
namespace {

using kestrow::LayerFile;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A drawing in another grid and with its apertures renamed: coordinates times `factor`.
std::vector<PlotObject> rescaled(std::vector<PlotObject> objects, int64_t factor, const std::map<int, int>& renamed) {
  for (PlotObject& o : objects) {
    o.x1 *= factor;
    o.y1 *= factor;
    o.x2 *= factor;
    o.y2 *= factor;
    o.i *= factor;
    o.j *= factor;
    if (auto it = renamed.find(o.aperture); it != renamed.end()) o.aperture = it->second;
  }
  return objects;
}

TEST(MergedLayers, EveryCopyOfEveryDesignIsReadBackAtItsPlace) {
  const std::string big_text = slurp(std::string(KESTROW_SOURCE_DIR) + "/examples/board/board.gtl");
  const std::string small_text = slurp(std::string(KESTROW_FIXTURES) + "/small_inch/small.gtl");
  LayerFile big;
  big.name = "board.gtl";
  kestrow::read_gerber_statements(big, big_text);
  LayerFile small;
  small.name = "small.gtl";
  kestrow::read_gerber_statements(small, small_text);
  std::string error;
  std::optional<kestrow::MergeGrid> grid =
      kestrow::finest_grid({kestrow::gerber_grid(big), kestrow::gerber_grid(small)}, error);
  ASSERT_TRUE(grid) << error;
  EXPECT_EQ(grid->grid.unit, kestrow::Unit::MM);
  EXPECT_EQ(grid->grid.decimals, 6);
  kestrow::MergeNames names;
  ASSERT_TRUE(kestrow::convert_for_merge(big, *grid, names));
  ASSERT_TRUE(kestrow::convert_for_merge(small, *grid, names));
  std::string merged;
  {
    kestrow::OutputFile out(&merged);
    // 2 + 3 copies, as a panel of the two would place them (mm).
    ASSERT_TRUE(
        kestrow::write_merged_layer(out, {{&big, {{7, 7}, {49, 7}}}, {&small, {{91, 7}, {118.4, 7}, {145.8, 7}}}}));
    kestrow::write_end_of_file(out);
    out.close();
  }
  // The small board's apertures 10, 11 and 12 were taken by the example board: they follow its last one.
  const std::map<int, int> renamed = {{10, 16}, {11, 17}, {12, 18}};
  std::vector<PlotObject> expected = repeated(plot_gerber(big_text), {{7000000, 7000000}, {49000000, 7000000}});
  // An inch of 5 decimals is 254 units of a millimetre of 6.
  for (const PlotObject& o : repeated(rescaled(plot_gerber(small_text), 254, renamed),
                                      {{91000000, 7000000}, {118400000, 7000000}, {145800000, 7000000}})) {
    expected.push_back(o);
  }
  expected = sorted(expected);
  const std::vector<PlotObject> got = sorted(plot_gerber(merged));
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != expected[i]) {
      ADD_FAILURE() << "first difference at " << i << ": got " << describe(got[i]) << ", expected "
                    << describe(expected[i]);
      break;
    }
  }
  // The macro of the small board is in millimetres now, and its aperture names it.
  EXPECT_NE(merged.find("%AMRECT1*0 rounded pad*21,1,25.4x($1),25.4x($2),0,0,0*"), std::string::npos);
  EXPECT_NE(merged.find("%ADD16RECT1,0.08X0.04*%"), std::string::npos);
  EXPECT_NE(merged.find("%ADD17C,0.254*%"), std::string::npos);
  // gerbv reads it with no complaint it does not make about the inputs (the X2 attributes it does not know).
  if (std::system("command -v gerbv >/dev/null 2>&1") != 0) GTEST_SKIP() << "gerbv is not installed";
  ScratchDir dir;
  dir.write("board.gtl", big_text);
  dir.write("small.gtl", small_text);
  dir.write("merged.gtl", merged);
  auto complaints = [&](const std::string& name) {
    const std::string command = "cd '" + dir.path() + "' && gerbv -x rs274x -o /dev/null " + name +
                                " 2>&1 >/dev/null | grep -v '^[[:space:]]*$' | sed -E 's/^.*\\): //; s/^[A-Z]+ "
                                "\\*\\*: [0-9:.]+: //; s/ at line [0-9]+//; s/ in file .*//' | sort -u > " +
                                name + ".txt";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return dir.read(name + ".txt");
  };
  const std::string inputs = complaints("board.gtl") + complaints("small.gtl");
  std::istringstream lines(complaints("merged.gtl"));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(inputs.find(line), std::string::npos) << "gerbv: " << line;
  }
}

}  // namespace
}  // namespace kestrow_e2e
