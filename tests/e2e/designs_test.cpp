// Designs named with "-design" groups or a panel file: one design is exactly the panel of one board, and
// a panel file gives the bytes its command line gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/kestrow_runner.h"
#include "support/zip_fixture.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

// The example board (40 x 30 mm, with its job file) into `folder` of the scratch directory.
void add_example(const ScratchDir& dir, const std::string& folder) {
  fs::create_directories(fs::path(dir.path()) / folder);
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / "examples/board")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    dir.write(folder + "/" + entry.path().filename().string(), bytes.str());
  }
}

// Every file the run wrote, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> outputs(const ScratchDir& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : dir.files()) {
    if (name.starts_with("panel_") || name.ends_with(".svg")) files.emplace_back(name, dir.read(name));
  }
  return files;
}

TEST(Designs, OneDesignIsThePanelOfOneBoard) {
  ScratchDir plain;
  add_example(plain, "board");
  RunResult a = plain.run({"-grid", "3:1", "-rotate", "90", "-preview", "p.svg", "board/board.gbrjob"});
  ASSERT_EQ(a.exit_code, 0) << a.err;
  // The same board as a folder, as the design's one job file, and through a panel file.
  const std::vector<std::vector<std::string>> ways = {
      {"-preview", "p.svg", "-design", "board", "-copies", "3", "-rotate", "90"},
      {"-rotate", "90", "-preview", "p.svg", "-design", "board/board.gbrjob", "-copies", "3"},
      {"-preview", "p.svg", "-panel-file", "order.json"},
  };
  for (const auto& args : ways) {
    ScratchDir dir;
    add_example(dir, "board");
    dir.write("order.json", "{\"designs\": [{\"files\": [\"board\"], \"copies\": 3, \"rotate\": 90}]}\n");
    RunResult b = dir.run(args);
    ASSERT_EQ(b.exit_code, 0) << b.err;
    EXPECT_EQ(b.out, a.out) << args[2];
    EXPECT_EQ(outputs(dir), outputs(plain)) << args[2];
  }
}

// The last line of standard error: what ended the run.
std::string last_error(const RunResult& r) {
  const size_t end = r.err.rfind("\nProcessing aborted\n");
  if (end == std::string::npos) return r.err;
  return r.err.substr(r.err.rfind('\n', end - 1) + 1, end - r.err.rfind('\n', end - 1) - 1);
}

TEST(Designs, APanelFileGivesTheBytesOfItsCommandLine) {
  const std::vector<std::vector<std::string>> ways = {
      {"-preview", "p.svg", "-design", "a", "-copies", "2", "-design", "b/board.gbrjob", "-copies", "2", "-rotate",
       "90"},
      {"-preview", "p.svg", "-panel-file", "order.json"},
  };
  std::vector<std::pair<std::string, std::string>> first;
  for (const auto& args : ways) {
    ScratchDir dir;
    add_example(dir, "a");
    add_example(dir, "b");
    dir.write("order.json",
              "{\"designs\": [{\"files\": \"a\", \"copies\": 2}, {\"files\": [\"b/board.gbrjob\"], \"copies\": 2, "
              "\"rotate\": 90}]}");
    RunResult r = dir.run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::pair<std::string, std::string>> files = outputs(dir);
    // One file per layer function, named after the first design's files, and the picture.
    ASSERT_EQ(files.size(), 11u);
    EXPECT_EQ(files.front().first, "p.svg");
    if (first.empty()) {
      first = std::move(files);
    } else {
      EXPECT_EQ(files, first);
    }
  }
}

TEST(Designs, SeveralDesignsAreCheckedTogetherAndNothingIsWritten) {
  ScratchDir dir;
  add_example(dir, "a");
  add_example(dir, "b");
  // A second copy of the board with two inner layers: four copper layers.
  for (const char* inner : {"L2", "L3"}) {
    dir.write(std::string("b/inner") + inner + ".gbr", std::string("%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Copper,") +
                                                           inner +
                                                           ",Inr*%\n%ADD10C,0.5*%\nD10*\nX1000000Y1000000D03*\nM02*\n");
  }
  const std::vector<std::string> before = dir.files();
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      // Each design alone is within the bounds; all of them together are not.
      {{"-maxcopies", "4", "-design", "a", "-copies", "3", "-design", "b/board.gbrjob", "-copies", "2"},
       "ERROR: The panel of 2 designs has 5 copies, more than the limit of 4; raise it with -maxcopies <n> if so many "
       "are meant."},
      {{"-vcut", "x", "-spacing", "0", "-design", "a", "-design", "b/board.gbrjob"},
       "ERROR: Option '-vcut' does not apply to several designs: a cut line would cross the other designs' boards."},
      {{"-design", "a", "-design", "b/board.gbrjob", "b/innerL2.gbr", "b/innerL3.gbr"},
       "ERROR: Designs 'a' (2 copper layers) and 'b/board.gbrjob' (4 copper layers) cannot share a panel: every "
       "design needs the same number of copper layers."},
      {{"-grid", "2:1", "-design", "a", "-design", "b"},
       "ERROR: Option '-grid' does not apply to several designs: give each design its '-copies'."},
      {{"-tab", "x:10", "-design", "a", "-design", "b"},
       "ERROR: Option '-tab' does not apply to several designs: its offsets are those of one board."},
      {{"-fit", "60x100", "-design", "a", "-copies", "2", "-design", "b"},
       "ERROR: The 3 boards of the designs need a panel of 54.00 x 122.00 mm, more than the 60.00 x 100.00 mm of "
       "'-fit'."},
  };
  for (const Case& c : cases) {
    RunResult r = dir.run(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.args[1];
    EXPECT_EQ(last_error(r), c.error) << r.err;
    EXPECT_EQ(dir.files(), before);
  }
}

// The designs are analysed side by side, yet they speak in their order up to the first that fails: a slow
// first design's messages come before those of a quick second one that fails, and a third that would fail
// too says nothing. So also when a design is read from an archive, which is analysed one after the other.
TEST(Designs, DesignsSpeakInTheirOrderUpToTheFirstThatFails) {
  ScratchDir dir;
  add_example(dir, "a");
  add_example(dir, "b");
  // A bottom legend of many flashes keeps the first design busy for a while.
  std::string big = "%TF.FileFunction,Legend,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n";
  for (int k = 0; k < 200000; ++k) {
    big += "X" + std::to_string(2000000 + k % 36000000) + "Y" + std::to_string(2000000 + k % 26000000) + "D03*\n";
  }
  dir.write("a/big.gbo", big + "M02*\n");
  // A bottom legend drawn for another origin: every object off the board.
  const std::string far =
      "%TF.FileFunction,Legend,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\n"
      "X500000000Y500000000D03*\nM02*\n";
  dir.write("b/far.gbo", far);
  fs::create_directories(fs::path(dir.path()) / "c");
  std::vector<kestrow::FixtureMember> members = {{"far.gbo", far}};
  for (const auto& entry : fs::directory_iterator(fs::path(KESTROW_SOURCE_DIR) / "examples/board")) {
    members.push_back({entry.path().filename().string(), dir.read("b/" + entry.path().filename().string())});
  }
  dir.write("b.zip", kestrow::make_zip(members));
  const std::vector<std::string> before = dir.files();
  for (const char* b : {"b", "b.zip"}) {
    SCOPED_TRACE(b);
    std::vector<std::string> args = {"-design", "a/board.gbrjob", "a/big.gbo", "-design"};
    if (std::string(b) == "b") {
      args.insert(args.end(), {"b/board.gbrjob", "b/far.gbo"});
    } else {
      args.push_back("b.zip");  // the whole archive: the job file and the file beside it
    }
    args.insert(args.end(), {"-design", "c"});
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "ERROR: Every object of file '" + std::string(b) + (std::string(b) == "b" ? "/" : ":") +
                         "far.gbo' lies off the board (from 499.95, 499.95 to 500.05, 500.05 mm): the layer does not "
                         "line up with the board's outline.\nProcessing aborted\n");
    // Each design's table and board in turn, the first design's first.
    const size_t first = r.out.find("a/big.gbo");
    const size_t second = r.out.find("far.gbo");
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_LT(first, second);
    EXPECT_LT(r.out.find("Detected PCB size"), second);
    EXPECT_EQ(dir.files(), before);
  }
}

}  // namespace
}  // namespace kestrow_e2e
