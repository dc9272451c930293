// Golden panels: the bundled example board panelized under a few option sets, every output compared byte for
// byte with the files kept in tests/golden/<case>/expected. They pin the output bytes while the code behind
// them changes; tools/golden/update.sh rewrites them when a change of bytes is meant.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = KESTROW_SOURCE_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// One golden case: the folder of the board's files (relative to the source tree) and the arguments.
struct GoldenCase {
  std::string name;
  fs::path board;
  std::vector<std::string> args;
};

GoldenCase read_case(const fs::path& dir) {
  std::istringstream text(read_file(dir / "case"));
  GoldenCase c;
  c.name = dir.filename().string();
  std::string line;
  std::getline(text, line);
  c.board = kSource / line;
  std::getline(text, line);
  std::istringstream words(line);
  for (std::string word; words >> word;) c.args.push_back(word);
  return c;
}

std::vector<fs::path> case_dirs() {
  std::vector<fs::path> dirs;
  for (const auto& entry : fs::directory_iterator(kSource / "tests/golden")) dirs.push_back(entry.path());
  std::sort(dirs.begin(), dirs.end());
  return dirs;
}

// Runs one golden case with `extra` arguments in front of its own and compares every panel output with its
// golden copy; the scratch directory is left to the caller.
void check_case(const fs::path& dir, const std::vector<std::string>& extra, const ScratchDir& scratch) {
  const GoldenCase c = read_case(dir);
  SCOPED_TRACE(c.name);
  for (const auto& entry : fs::directory_iterator(c.board)) {
    scratch.write(entry.path().filename().string(), read_file(entry.path()));
  }
  std::vector<std::string> args = extra;
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult r = scratch.run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  std::set<std::string> expected;
  for (const auto& entry : fs::directory_iterator(dir / "expected")) {
    const std::string name = entry.path().filename().string();
    expected.insert(name);
    EXPECT_TRUE(scratch.read(name) == read_file(entry.path())) << name << " differs from its golden copy";
  }
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("panel_", 0) == 0) {
      EXPECT_TRUE(expected.count(name)) << "unexpected output " << name;
    }
  }
}

TEST(Golden, EveryOutputKeepsItsBytes) {
  const std::vector<fs::path> dirs = case_dirs();
  ASSERT_FALSE(dirs.empty());
  for (const fs::path& dir : dirs) {
    ScratchDir scratch;
    check_case(dir, {}, scratch);
  }
}

// The picture only reads the panel: with it, every other output keeps its golden bytes.
TEST(Golden, ThePanelPictureChangesNoByteOfTheOtherOutputs) {
  for (const fs::path& dir : case_dirs()) {
    ScratchDir scratch;
    check_case(dir, {"-preview", "picture.svg"}, scratch);
    const std::string svg = scratch.read("picture.svg");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << dir.filename();
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << dir.filename();
  }
}

}  // namespace
}  // namespace kestrow_e2e
