// Designs named with "-design" groups or a panel file: one design is exactly the panel of one board, and
// a panel file gives the bytes its command line gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/kestrow_runner.h"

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

TEST(Designs, WhatIsNotBuiltIsRefusedAndNothingIsWritten) {
  ScratchDir dir;
  add_example(dir, "a");
  add_example(dir, "b");
  dir.write("order.json", "{\"designs\": [{\"files\": \"a\"}, {\"files\": \"b\", \"copies\": 2}]}");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-design", "a", "-design", "b"},
                                               std::vector<std::string>{"-panel-file", "order.json"}}) {
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "ERROR: Several designs in one panel (2 designs) are not supported yet.\nProcessing aborted\n");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"order.json"}));
  }
}

}  // namespace
}  // namespace kestrow_e2e
