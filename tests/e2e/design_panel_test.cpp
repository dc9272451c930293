// A panel of two designs read back: every copy of every design at its place on every layer, every hole of
// every copy in the drill files, and every board held by tabs on each of its sides.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A layer file's grid as its format and unit statements give it.
struct FileGrid {
  bool inch = false;
  int decimals = 0;
};

FileGrid grid_of(const std::string& text) {
  FileGrid g;
  const size_t fs = text.find("%FSLAX");
  if (fs != std::string::npos) g.decimals = text[fs + 7] - '0';
  g.inch = text.find("%MOIN*%") != std::string::npos;
  return g;
}

// One design of the panel: its folder, copies, and its files by extension.
struct DesignFiles {
  std::string folder;
  int copies = 1;
  std::map<std::string, std::string> files;  // name -> bytes
  // The file whose name ends in `suffix`, or nothing.
  const std::string* find(const std::string& suffix) const {
    for (const auto& [name, bytes] : files) {
      if (name.ends_with(suffix)) return &bytes;
    }
    return nullptr;
  }
  double min_x = 0, min_y = 0, width = 0, height = 0;  // the profile's envelope (mm)
};

DesignFiles read_design(const fs::path& folder, int copies) {
  DesignFiles d;
  d.folder = folder.filename().string();
  d.copies = copies;
  for (const auto& entry : fs::directory_iterator(folder)) {
    d.files[entry.path().filename().string()] = slurp(entry.path());
  }
  const std::string& profile = *d.find(".gm1");
  const FileGrid g = grid_of(profile);
  const double unit = (g.inch ? 25.4 : 1.0) / std::pow(10.0, g.decimals);
  double lx = 1e18, ly = 1e18, hx = -1e18, hy = -1e18;
  for (const PlotObject& o : plot_gerber(profile)) {
    for (auto [x, y] : {std::pair{o.x1, o.y1}, std::pair{o.x2, o.y2}}) {
      lx = std::min(lx, x * unit), ly = std::min(ly, y * unit);
      hx = std::max(hx, x * unit), hy = std::max(hy, y * unit);
    }
  }
  d.min_x = lx, d.min_y = ly, d.width = hx - lx, d.height = hy - ly;
  return d;
}

// Where each copy's envelope lies in the panel (mm): one row, each design's copies in a block, a bar of
// the side rails' width between blocks, the default 5 mm rails and 2 mm spacing.
std::vector<std::vector<std::pair<double, double>>> expected_places(const std::vector<DesignFiles>& designs) {
  std::vector<std::vector<std::pair<double, double>>> places;
  double x = 7;
  for (const DesignFiles& d : designs) {
    if (!places.empty()) x += 7;
    places.emplace_back();
    for (int k = 0; k < d.copies; ++k) {
      places.back().emplace_back(x, 7.0);
      x += d.width + 2;
    }
  }
  return places;
}

// The objects with their aperture numbers dropped (the merge renumbers them), an arc's turn kept.
std::vector<PlotObject> without_apertures(std::vector<PlotObject> objects) {
  for (PlotObject& o : objects) o.aperture = o.aperture / 1000 * 1000;
  return objects;
}

// A monochrome picture of the profile's strokes, to tell which areas the routing leaves joined.
struct Raster {
  double step = 0.05;  // mm
  int width = 0, height = 0;
  std::vector<char> wall;
  bool in(int i, int j) const { return i >= 0 && j >= 0 && i < width && j < height; }
  char& at(int i, int j) { return wall[static_cast<size_t>(j) * width + i]; }
  void mark(double x, double y) {
    const int i = static_cast<int>(std::floor(x / step)), j = static_cast<int>(std::floor(y / step));
    if (in(i, j)) at(i, j) = 1;
  }
  void line(double x1, double y1, double x2, double y2) {
    const int n = static_cast<int>(std::hypot(x2 - x1, y2 - y1) / (step / 8)) + 1;
    for (int k = 0; k <= n; ++k) mark(x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n);
  }
};

Raster draw_profile(const std::string& text, double panel_w, double panel_h) {
  const FileGrid g = grid_of(text);
  const double unit = (g.inch ? 25.4 : 1.0) / std::pow(10.0, g.decimals);
  Raster r;
  r.width = static_cast<int>(panel_w / r.step) + 2;
  r.height = static_cast<int>(panel_h / r.step) + 2;
  r.wall.assign(static_cast<size_t>(r.width) * r.height, 0);
  for (const PlotObject& o : plot_gerber(text)) {
    const double x1 = o.x1 * unit, y1 = o.y1 * unit, x2 = o.x2 * unit, y2 = o.y2 * unit;
    if (o.kind == 'D') r.line(x1, y1, x2, y2);
    if (o.kind != 'A') continue;
    const double cx = x1 + o.i * unit, cy = y1 + o.j * unit;
    const double radius = std::hypot(x1 - cx, y1 - cy);
    double a = std::atan2(y1 - cy, x1 - cx), b = std::atan2(y2 - cy, x2 - cx);
    const bool ccw = o.aperture / 1000 == 3;
    double sweep = ccw ? b - a : a - b;
    while (sweep <= 1e-9) sweep += 2 * M_PI;
    const int n = static_cast<int>(sweep * radius / (r.step / 8)) + 1;
    double px = x1, py = y1;
    for (int k = 1; k <= n; ++k) {
      const double t = a + (ccw ? 1 : -1) * sweep * k / n;
      const double qx = cx + radius * std::cos(t), qy = cy + radius * std::sin(t);
      r.line(px, py, qx, qy);
      px = qx, py = qy;
    }
  }
  return r;
}

// The cells reached from (x, y) without crossing a stroke.
std::vector<char> flood(Raster& r, double x, double y) {
  std::vector<char> seen(r.wall.size(), 0);
  std::vector<std::pair<int, int>> todo = {{static_cast<int>(x / r.step), static_cast<int>(y / r.step)}};
  while (!todo.empty()) {
    auto [i, j] = todo.back();
    todo.pop_back();
    if (!r.in(i, j) || r.at(i, j)) continue;
    char& s = seen[static_cast<size_t>(j) * r.width + i];
    if (s) continue;
    s = 1;
    todo.insert(todo.end(), {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}});
  }
  return seen;
}

TEST(DesignPanel, EveryCopyOfEveryDesignIsReadBackAtItsPlace) {
  ScratchDir dir;
  const fs::path second = fs::path(KESTROW_FIXTURES) / "inch_board";
  for (const auto& [folder, from] :
       {std::pair<std::string, fs::path>{"board", fs::path(KESTROW_SOURCE_DIR) / "examples/board"},
        {"inch_board", second}}) {
    fs::create_directories(fs::path(dir.path()) / folder);
    for (const auto& entry : fs::directory_iterator(from)) {
      std::string bytes = slurp(entry.path());
      // The example board gets a macro of the name the inch board's uses, and a pad drawn with it.
      if (entry.path().filename() == "board.gtl") {
        bytes.insert(bytes.find("%LPD*%"), "%AMRECT1*21,1,$1,$2,0,0,0*%\n%ADD16RECT1,2.000000X1.000000*%\n");
        bytes.insert(bytes.rfind("M02*"), "D16*\nX20000000Y25000000D03*\n");
      }
      dir.write(folder + "/" + entry.path().filename().string(), bytes);
    }
  }
  const std::vector<DesignFiles> designs = {read_design(fs::path(dir.path()) / "board", 2),
                                            read_design(fs::path(dir.path()) / "inch_board", 3)};
  RunResult r = dir.run({"-design", "board", "-copies", "2", "-design", "inch_board/probe.gbrjob",
                         "inch_board/probe-all-pos.csv", "-copies", "3", "-preview", "p.svg"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Both macros are in the copper file, the second under a name of its own, its flashes following it.
  const std::string copper = dir.read("panel_board.gtl");
  EXPECT_NE(copper.find("%AMRECT1*21,1,$1,$2,0,0,0*%"), std::string::npos);
  EXPECT_EQ(copper.find("%AMRECT1*", copper.find("%AMRECT1*") + 1), std::string::npos) << "one RECT1 only";
  // The panel job file lists every panel file written, and nothing else.
  std::vector<std::string> listed;
  const std::string job = dir.read("panel_board.gbrjob");
  for (size_t at = job.find("\"Path\": \""); at != std::string::npos; at = job.find("\"Path\": \"", at + 1)) {
    const size_t from = at + 9;
    listed.push_back(job.substr(from, job.find('"', from) - from));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> written;
  for (const std::string& name : dir.files()) {
    if (name.starts_with("panel_") && !name.ends_with(".gbrjob") && !name.ends_with(".csv")) written.push_back(name);
  }
  EXPECT_EQ(listed, written);
  // The placement file: each of the inch board's 5 parts once per copy, numbered across the panel (its
  // copies are the panel's 3rd to 5th), then the fiducials of both sides.
  const std::string parts = dir.read("panel_probe-all-pos.csv");
  EXPECT_NE(parts.find("\"C1_3\""), std::string::npos);
  EXPECT_NE(parts.find("\"R3_5\""), std::string::npos);
  EXPECT_EQ(parts.find("\"C1_1\""), std::string::npos);
  EXPECT_EQ(std::count(parts.begin(), parts.end(), '\n'), 1 + 5 * 3 + 6);
  const auto places = expected_places(designs);
  const double panel_w = places.back().back().first + designs.back().width + 7;
  const double panel_h = 7 + std::max(designs[0].height, designs[1].height) + 7;
  EXPECT_NE(r.out.find("Panel size: "), std::string::npos);

  // Every Gerber layer but the profile: each design's drawing, converted exactly, at each copy.
  for (const char* ext : {".gtl", ".gbl", ".gts", ".gbs", ".gto", ".gtp"}) {
    const std::string output = dir.read(std::string("panel_board") + ext);
    ASSERT_FALSE(output.empty()) << ext;
    const FileGrid out_grid = grid_of(output);
    std::vector<PlotObject> expected;
    for (size_t d = 0; d < designs.size(); ++d) {
      const std::string* layer = designs[d].find(ext);
      if (layer == nullptr) continue;
      const FileGrid in = grid_of(*layer);
      const double factor = (in.inch ? 25.4 : 1.0) * std::pow(10.0, out_grid.decimals - in.decimals);
      ASSERT_EQ(factor, std::round(factor)) << ext;
      const auto f = static_cast<int64_t>(std::round(factor));
      std::vector<PlotObject> board = plot_gerber(*layer);
      for (PlotObject& o : board) {
        o.x1 *= f, o.y1 *= f, o.x2 *= f, o.y2 *= f, o.i *= f, o.j *= f;
      }
      const double units = std::pow(10.0, out_grid.decimals);
      std::vector<std::pair<int64_t, int64_t>> offsets;
      for (auto [x, y] : places[d]) {
        offsets.emplace_back(std::llround((x - designs[d].min_x) * units),
                             std::llround((y - designs[d].min_y) * units));
      }
      for (const PlotObject& o : repeated(board, offsets)) expected.push_back(o);
    }
    std::vector<PlotObject> got = sorted(without_apertures(plot_gerber(output)));
    expected = sorted(without_apertures(expected));
    // What the panel adds (fiducials, rail copper, the label) lies on the rails, beside the boards.
    std::vector<PlotObject> missing;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
    EXPECT_TRUE(missing.empty()) << ext << ": " << missing.size() << " objects missing, first "
                                 << (missing.empty() ? "" : describe(missing.front()));
  }

  // Every hole of every copy, converted to the merged unit.
  for (const char* name : {"-PTH.drl", "-NPTH.drl"}) {
    const std::string output = dir.read(std::string("panel_board") + name);
    ASSERT_FALSE(output.empty()) << name;
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const DrillHole& h : read_drill_holes(output))
      got.emplace_back(std::llround(h.x * 1000), std::llround(h.y * 1000));
    std::sort(got.begin(), got.end());
    size_t expected_count = 0;
    for (size_t d = 0; d < designs.size(); ++d) {
      ASSERT_TRUE(designs[d].find(name)) << designs[d].folder << name;
      const std::string& input = *designs[d].find(name);
      const double scale = input.find("INCH") != std::string::npos ? 25.4 : 1.0;
      for (auto [x, y] : places[d]) {
        for (const DrillHole& h : read_drill_holes(input)) {
          const std::pair<int64_t, int64_t> at = {std::llround((h.x * scale + x - designs[d].min_x) * 1000),
                                                  std::llround((h.y * scale + y - designs[d].min_y) * 1000)};
          EXPECT_TRUE(std::binary_search(got.begin(), got.end(), at))
              << designs[d].folder << name << " hole at " << at.first << ", " << at.second;
          ++expected_count;
        }
      }
    }
    // Plated holes are the boards' alone; the non-plated file adds the mouse-bites and four tooling holes.
    if (std::string(name) == "-PTH.drl") {
      EXPECT_EQ(got.size(), expected_count);
    } else {
      EXPECT_GT(got.size(), expected_count + 4);
    }
  }

  // Every board is held: from its middle the substrate is reached through its tabs, and across the middle
  // of the channel along each side the bridges of at least one tab are met.
  Raster raster = draw_profile(dir.read("panel_board.gm1"), panel_w, panel_h);
  std::vector<char> rail = flood(raster, 2.5, panel_h / 2);
  for (size_t d = 0; d < designs.size(); ++d) {
    for (auto [x, y] : places[d]) {
      const double w = designs[d].width, h = designs[d].height;
      const int i = static_cast<int>((x + w / 2) / raster.step), j = static_cast<int>((y + h / 2) / raster.step);
      EXPECT_TRUE(rail[static_cast<size_t>(j) * raster.width + i]) << designs[d].folder << " copy at " << x;
      auto crossings = [&](double ax, double ay, double bx, double by) {
        int walls = 0;
        bool before = false;
        const int n = static_cast<int>(std::hypot(bx - ax, by - ay) / raster.step);
        for (int k = 0; k <= n; ++k) {
          const int ci = static_cast<int>((ax + (bx - ax) * k / n) / raster.step);
          const int cj = static_cast<int>((ay + (by - ay) * k / n) / raster.step);
          const bool wall = raster.at(ci, cj) != 0;
          walls += wall && !before;
          before = wall;
        }
        return walls;
      };
      const double m = 3.0;  // clear of the rounded corners
      EXPECT_GE(crossings(x + m, y - 1, x + w - m, y - 1), 2) << designs[d].folder << " bottom at " << x;
      EXPECT_GE(crossings(x + m, y + h + 1, x + w - m, y + h + 1), 2) << designs[d].folder << " top at " << x;
      EXPECT_GE(crossings(x - 1, y + m, x - 1, y + h - m), 2) << designs[d].folder << " left at " << x;
      EXPECT_GE(crossings(x + w + 1, y + m, x + w + 1, y + h - m), 2) << designs[d].folder << " right at " << x;
    }
  }

  // gerbv reads every output with no complaint it does not make about the inputs.
  if (std::system("command -v gerbv >/dev/null 2>&1") != 0) GTEST_SKIP() << "gerbv is not installed";
  auto complaints = [&](const std::string& name) {
    const std::string command = "cd '" + dir.path() + "' && gerbv -x rs274x -o /dev/null '" + name +
                                "' 2>&1 >/dev/null | grep -v '^[[:space:]]*$' | sed -E 's/^.*\\): //; s/^[A-Z]+ "
                                "\\*\\*: [0-9:.]+: //; s/ at line [0-9]+//; s/ in file .*//' | sort -u";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
      pclose(pipe);
    }
    return text;
  };
  std::string inputs;
  for (const DesignFiles& d : designs) {
    for (const auto& entry : fs::directory_iterator(fs::path(dir.path()) / d.folder)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".gbrjob")) inputs += complaints(d.folder + "/" + name);
    }
  }
  for (const std::string& name : dir.files()) {
    if (!name.starts_with("panel_") || name.ends_with(".gbrjob")) continue;
    std::istringstream lines(complaints(name));
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(inputs.find(line), std::string::npos) << name << ": gerbv: " << line;
    }
  }
}

}  // namespace
}  // namespace kestrow_e2e
