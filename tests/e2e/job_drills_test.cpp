// End-to-end runs on a job file that lists the Gerber layers only, as KiCad writes it: the board's drill
// files lie beside it, unlisted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<std::string> kGerbers = {"board-F_Cu.gbr", "board-B_Cu.gbr", "board-Edge_Cuts.gbr"};

// The job file and its Gerber layers in `folder` ("" for the working directory), with `drills` beside them.
void add_board(const ScratchDir& dir, const std::string& folder, const std::vector<std::string>& drills) {
  std::vector<std::string> files = kGerbers;
  files.push_back("board-job.gbrjob");
  files.insert(files.end(), drills.begin(), drills.end());
  for (const std::string& f : files) dir.copy_fixture("kicad_job/" + f, folder + f);
}

// The files the runs wrote, by name, with their bytes.
std::vector<std::pair<std::string, std::string>> outputs(const ScratchDir& dir) {
  std::vector<std::pair<std::string, std::string>> written;
  for (const std::string& name : dir.files()) {
    if (name.starts_with("panel_")) written.emplace_back(name, dir.read(name));
  }
  return written;
}

// The drill files found beside the job file give the very panel that naming them gives, in the job file's
// own folder or another; the panel job file lists them as it lists named ones.
TEST(JobDrills, DrillFilesBesideTheJobFileAreTaken) {
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> drills;
    std::vector<std::string> kinds;  // what each is taken as, in load order
  };
  const Case cases[] = {
      {"Excellon files", "", {"board-PTH.drl", "board-NPTH.drl"}, {"plated", "non-plated"}},
      {"Gerber drill layers", "", {"board-PTH-drl.gbr", "board-NPTH-drl.gbr"}, {"plated", "non-plated"}},
      {"job file in a folder", "plot/", {"board-PTH.drl", "board-NPTH.drl"}, {"plated", "non-plated"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir found;
    ScratchDir named;
    ScratchDir without_job;
    for (const ScratchDir* d : {&found, &named, &without_job}) add_board(*d, c.folder, c.drills);
    const std::vector<std::string> options = {"-grid", "2:2", "-fix", "eC"};
    std::vector<std::string> args = options;
    args.push_back(c.folder + "board-job.gbrjob");
    RunResult r = found.run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (size_t i = 0; i < c.drills.size(); ++i) {
      EXPECT_TRUE(contains(r.out, "Job file '" + c.folder + "board-job.gbrjob' lists no drill file: taking '" +
                                      c.folder + c.drills[i] + "' from beside it, named as the board's " + c.kinds[i] +
                                      " drill file.\n"))
          << r.out;
    }
    for (const std::string& d : c.drills) args.push_back(c.folder + d);
    RunResult n = named.run(args);
    ASSERT_EQ(n.exit_code, 0) << n.err;
    const auto panel = outputs(found);
    EXPECT_EQ(panel, outputs(named));
    ASSERT_EQ(panel.size(), kGerbers.size() + c.drills.size() + 1);  // the panel job file too
    const std::string job = found.read("panel_board-job.gbrjob");
    for (const std::string& d : c.drills) EXPECT_TRUE(contains(job, "\"Path\": \"panel_" + d + "\"")) << job;

    // Named one by one without the job file, every layer's panel file is the same too.
    args = options;
    for (const std::string& f : kGerbers) args.push_back(c.folder + f);
    for (const std::string& d : c.drills) args.push_back(c.folder + d);
    RunResult w = without_job.run(args);
    ASSERT_EQ(w.exit_code, 0) << w.err;
    auto layers = panel;
    layers.erase(
        std::remove_if(layers.begin(), layers.end(), [](const auto& f) { return f.first.ends_with("gbrjob"); }),
        layers.end());
    EXPECT_EQ(layers, outputs(without_job));
  }
}

// "-layer" sets the function of a file taken from beside the job file as it does for a file named.
TEST(JobDrills, LayerOptionsReachTheFilesTaken) {
  ScratchDir dir;
  add_board(dir, "", {"board-PTH.drl", "board-NPTH.drl"});
  RunResult r =
      dir.run({"-grid", "2:2", "-layer", "board-PTH.drl=npth", "-layer", "board-NPTH.drl=pth", "board-job.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The layer table's row of the file: its function set by the option.
  const size_t row = r.out.find("\nboard-PTH.drl ");
  ASSERT_NE(row, std::string::npos) << r.out;
  const std::string line = r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1);
  EXPECT_TRUE(contains(line, " NonPlated,*,NPTH ") && line.ends_with(" -layer")) << line;
  // The panel's tooling holes go into the file set as the non-plated one.
  EXPECT_TRUE(contains(dir.read("panel_board-PTH.drl"), "C3.0000\r\n"));
  EXPECT_FALSE(contains(dir.read("panel_board-NPTH.drl"), "C3.0000\r\n"));
}

// Without the board's drill files nothing is taken; a board with through-hole pads and vias is then not
// written at all, nor when the drill files beside the job file cannot be told apart.
TEST(JobDrills, NoDrillDataForABoardWithHoles) {
  struct Case {
    const char* name;
    std::vector<std::string> beside;
    std::vector<std::string> named;
    std::string error;
  };
  const Case cases[] = {
      {"no drill file beside the job file",
       {},
       {},
       "ERROR: Job file 'board-job.gbrjob' lists no drill file, and folder '.' holds none of board 'board', but the "
       "board has through-hole pads or vias (file 'board-"},
      {"another board's drill files beside it",
       {"other-PTH.drl"},
       {},
       "ERROR: Job file 'board-job.gbrjob' lists no drill file, and folder '.' holds none of board 'board'"},
      {"only the non-plated file named",
       {},
       {"board-NPTH.drl"},
       "ERROR: The board has through-hole pads or vias (file 'board-"},
      {"Excellon and Gerber drill data side by side",
       {"board-PTH.drl", "board-NPTH.drl", "board-PTH-drl.gbr", "board-NPTH-drl.gbr"},
       {},
       "ERROR: Job file 'board-job.gbrjob' lists no drill file, and folder '.' holds more than one set of the "
       "board's drill files ('board-PTH-drl.gbr', 'board-PTH.drl', 'board-NPTH-drl.gbr', 'board-NPTH.drl'): name "
       "the drill files on the command line.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    add_board(dir, "", {});
    for (const std::string& f : c.beside) {
      dir.copy_fixture("kicad_job/" + (f.starts_with("other") ? std::string("board-PTH.drl") : f), f);
    }
    for (const std::string& f : c.named) dir.copy_fixture("kicad_job/" + f, f);
    const std::vector<std::string> before = dir.files();
    std::vector<std::string> args = {"-grid", "2:2", "board-job.gbrjob"};
    args.insert(args.end(), c.named.begin(), c.named.end());
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(contains(r.err, c.error)) << r.err;
    EXPECT_TRUE(r.err.ends_with("Processing aborted\n")) << r.err;
    EXPECT_EQ(dir.files(), before);
  }
}

// A board without pads on holes may do without drill data: the panel is written, with a warning naming the
// folder searched, and its own holes go into a file of their own whose name no file of the board has.
TEST(JobDrills, NoDrillDataForABoardWithoutHoles) {
  ScratchDir dir;
  dir.copy_fixture("board50x30/board.gm1", "plot/board-Edge_Cuts.gbr");
  dir.copy_fixture("board50x30/board.gtl", "plot/board-F_Cu.gbr");
  dir.copy_fixture("kicad_job/board-NPTH.drl", "plot/other-NPTH.drl");
  dir.write("plot/board-job.gbrjob",
            "{\"FilesAttributes\": [{\"Path\": \"board-F_Cu.gbr\", \"FileFunction\": \"Copper,L1,Top\"}, "
            "{\"Path\": \"board-Edge_Cuts.gbr\", \"FileFunction\": \"Profile\"}]}\n");
  RunResult r = dir.run({"-grid", "2:2", "plot/board-job.gbrjob"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "WARNING: Job file 'plot/board-job.gbrjob' lists no drill file, and folder 'plot' holds none of board "
            "'board': the panel has no drill data.\n");
  EXPECT_TRUE(contains(r.out, "the panel's holes go into 'panel_board-panel-NPTH.drl'.\n")) << r.out;
  EXPECT_TRUE(dir.exists("panel_board-panel-NPTH.drl"));
  EXPECT_FALSE(dir.exists("panel_board-NPTH.drl"));
  EXPECT_FALSE(dir.exists("panel_other-NPTH.drl"));
}

}  // namespace
}  // namespace kestrow_e2e
