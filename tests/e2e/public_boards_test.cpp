// The public board sets of the npm package @tracespace/fixtures (Eagle, older KiCad and Protel-style
// tools), run by hand: the test is skipped where the package is not installed. Point
// KESTROW_PUBLIC_BOARDS at its boards/ folder when it is installed elsewhere.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

std::string boards_folder() {
  const char* set = std::getenv("KESTROW_PUBLIC_BOARDS");
  return set != nullptr ? set : "/work/fixtures/node_modules/@tracespace/fixtures/boards";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines that place a hole: coordinates, with or without a motion code in front.
size_t hole_lines(const std::string& text) {
  size_t n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    size_t p = line.rfind("G0", 0) == 0 ? 3 : 0;
    if (p < line.size() && (line[p] == 'X' || line[p] == 'Y')) ++n;
  }
  return n;
}

bool is_drill_text(const std::string& text) {
  return text.find('*') == std::string::npos && text.find("M48") != std::string::npos;
}

TEST(PublicBoards, EverySetPanelizesTwoByTwo) {
  const fs::path root = boards_folder();
  if (!fs::is_directory(root)) GTEST_SKIP() << "no public board sets at " << root;
  for (const auto& set : fs::directory_iterator(root)) {
    if (!set.is_directory()) continue;
    SCOPED_TRACE(set.path().filename().string());
    ScratchDir dir;
    std::vector<std::string> args = {"-grid", "2:2"};
    bool has_outline = false;
    for (const auto& file : fs::directory_iterator(set.path())) {
      std::string name = file.path().filename().string();
      if (name.rfind("LICENSE", 0) == 0 || name == "manifest.json") continue;
      dir.write(name, read_file(file.path()));
      args.push_back(name);
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const char* outline : {".gko", ".gml", ".mil", "edge_cuts", ".gm1"}) {
        if (lower.find(outline) != std::string::npos) has_outline = true;
      }
    }
    RunResult r = dir.run(args);
    if (!has_outline) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_NE(r.err.find("ERROR: No Gerber file for the profile (PCB contour) detected.\n"), std::string::npos)
          << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Every drill output holds four copies of its input's holes, plus the panel's own holes.
    for (size_t i = 2; i < args.size(); ++i) {
      std::string input = dir.read(args[i]);
      if (!is_drill_text(input)) continue;
      size_t in = hole_lines(input);
      size_t out = hole_lines(dir.read("panel_" + args[i]));
      EXPECT_GE(out, 4 * in) << args[i];
      // A plated drill file gets no holes of the panel: it holds exactly the copies of its own.
      const size_t row = r.out.find("\n" + args[i] + "  ");
      const std::string line = row == std::string::npos ? "" : r.out.substr(row, r.out.find('\n', row + 1) - row);
      if (line.find("  plated drill  ") != std::string::npos) {
        EXPECT_EQ(out, 4 * in) << args[i];
      }
    }
  }
}

}  // namespace
}  // namespace kestrow_e2e
