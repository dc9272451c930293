#include "driver/input_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "layers/input_files.h"
#include "layers/member_files.h"
#include "layers/output_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

// What the load pass keeps of a run's inputs.
struct Loaded {
  LayerStore layers;
  PanelJob job;
  std::vector<std::string> job_paths;
  std::vector<PlacementInput> placements;
  std::vector<InputRow> inputs;
  std::vector<std::string> input_paths;
  std::vector<std::string> archives;
  InputTargets targets() { return {layers, job, job_paths, placements, inputs, input_paths, archives}; }
};

class InputLoadingTest : public testing::Test {
 protected:
  fs::path dir = fs::path(testing::TempDir()) / ("input_loading_test_" + std::to_string(std::random_device()()));

  // The example board, a placement file, a drawing, and the board zipped with a read-me.
  void SetUp() override {
    const char* root = std::getenv("KESTROW_SOURCE_DIR");
    const std::string here = __FILE__;
    const fs::path source = root != nullptr ? fs::path(root) : fs::path(here).parent_path() / "../..";
    fs::create_directories(dir);
    std::vector<ArchiveEntry> entries;
    for (const fs::directory_entry& file : fs::directory_iterator(source / "examples/board")) {
      fs::copy_file(file.path(), dir / file.path().filename());
      entries.push_back({file.path().filename().string(), file.path().string()});
    }
    std::ofstream(dir / "board-pos.csv", std::ios::binary)
        << "Ref,Val,Package,PosX,PosY,Rot,Side\n\"R1\",\"10k\",\"R_0603\",12.000000,-8.500000,90.000000,top\n";
    std::ofstream(dir / "drawing.pdf", std::ios::binary) << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::ofstream(dir / "readme.txt", std::ios::binary) << "Made by hand.\n";
    entries.push_back({"readme.txt", (dir / "readme.txt").string()});
    OutputFile out;
    ASSERT_TRUE(out.open(at("set.zip")));
    ASSERT_TRUE(write_zip_archive(entries, out));
    ASSERT_TRUE(out.close());
    forget_input_files();
  }
  void TearDown() override {
    release_member_files();
    forget_input_files();
    fs::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
};

// However many tests ask what an input is (a job file, a placement file, a document, a drill file), it is
// opened once, and so is each file a job file lists; an archive's members are never looked for on disk.
TEST_F(InputLoadingTest, EachInputIsOpenedOnce) {
  const std::vector<std::string> board = {"board.gbrjob", "board.gtl", "board.gbl",     "board.gts",      "board.gbs",
                                          "board.gto",    "board.gtp", "board-PTH.drl", "board-NPTH.drl", "board.gm1"};
  struct Case {
    std::vector<std::string> named;   // the inputs given
    std::vector<std::string> opened;  // the files read, each once; no other file is opened
    size_t layers;
    size_t drills;
    size_t placements;
    std::vector<std::string> rows;  // the inputs that are no layer, as the layer table shows them
  } cases[] = {
      {{"board.gbrjob"}, board, 9, 2, 0, {"job file"}},
      {{"board.gtl", "board-PTH.drl", "board-pos.csv", "drawing.pdf"},
       {"board.gtl", "board-PTH.drl", "board-pos.csv", "drawing.pdf"},
       2,
       1,
       1,
       {"placement", "left out"}},
      {{"set.zip"}, {"set.zip"}, 9, 2, 0, {"job file", "left out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.front());
    Loaded loaded;
    std::string messages;
    {
      ReportCapture capture(messages);
      for (const std::string& name : c.named) EXPECT_TRUE(load_input(at(name), PanelSettings{}, loaded.targets()));
    }
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    EXPECT_EQ(loaded.layers.size(), c.layers);
    size_t drills = 0;
    for (size_t i = 0; const LayerFile* file = loaded.layers.at(i); ++i) drills += file->type == FileType::Drill;
    EXPECT_EQ(drills, c.drills);
    EXPECT_EQ(loaded.placements.size(), c.placements);
    std::vector<std::string> rows;
    for (const InputRow& row : loaded.inputs) rows.push_back(row.kind);
    EXPECT_EQ(rows, c.rows);
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
      const std::string name = file.path().filename().string();
      const bool read = std::find(c.opened.begin(), c.opened.end(), name) != c.opened.end();
      EXPECT_EQ(input_openings(file.path().string()), read ? 1u : 0u) << name;
    }
    release_member_files();
    forget_input_files();
  }
}

// A file set by hand with -layer is read once too, and loaded as what the option says.
TEST_F(InputLoadingTest, AFileSetByHandIsOpenedOnce) {
  PanelSettings settings;
  settings.layer_overrides.push_back({"board-PTH.drl", "Plated,1,2,PTH", true});
  settings.layer_overrides.push_back({"board.gto", "Legend,Top", false});
  Loaded loaded;
  EXPECT_TRUE(load_input(at("board-PTH.drl"), settings, loaded.targets()));
  EXPECT_TRUE(load_input(at("board.gto"), settings, loaded.targets()));
  ASSERT_EQ(loaded.layers.size(), 2u);
  EXPECT_EQ(loaded.layers.find(at("board-PTH.drl"))->type, FileType::Drill);
  EXPECT_EQ(loaded.layers.find(at("board.gto"))->type, FileType::Gerber);
  EXPECT_EQ(input_openings(at("board-PTH.drl")), 1u);
  EXPECT_EQ(input_openings(at("board.gto")), 1u);
}

}  // namespace
}  // namespace kestrow
