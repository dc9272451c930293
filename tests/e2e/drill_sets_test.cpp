// End-to-end runs on board sets whose drill files are not the usual pair of Excellon files: no non-plated
// file at all, or drill layers written as Gerber files.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/gerber_plot.h"
#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string job_file(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string job = "{\"FilesAttributes\": [";
  for (size_t i = 0; i < files.size(); ++i) {
    job += (i ? ", " : "") + std::string("{\"Path\": \"") + files[i].first + "\", \"FileFunction\": \"" +
           files[i].second + "\"}";
  }
  return job + "]}\n";
}

// The holes of a drill file by tool diameter, so files that number their tools differently compare.
std::map<int, int> holes_per_tool(const std::string& drill) {
  std::map<int, int> count;
  for (const DrillHole& hole : read_drill_holes(drill)) ++count[hole.tool];
  return count;
}

// Without a non-plated drill file the panel's mouse-bites and tooling holes go into one of its own, named
// after the board, in the plated file's unit (metric without one), listed in the panel job file. It holds
// exactly what the panel writes into an empty non-plated file the board set could have brought.
TEST(DrillSets, ABoardSetWithoutNonPlatedFileGetsOneForThePanelHoles) {
  struct Case {
    const char* name;
    std::string plated;    // the plated drill file, or none
    std::string unit;      // the unit statement the added file is written in
    std::string function;  // its file function
  };
  const Case cases[] = {
      {"inch plated file", "M48\n;TYPE=PLATED\nINCH,TZ\nT1C0.0236\n%\nG90\nT1\nX2000Y2000\nX18000Y10000\nM30\n",
       "INCH", "NonPlated,1,2,NPTH"},
      {"metric plated file of four layers",
       "M48\n; #@! TF.FileFunction,Plated,1,4,PTH\nMETRIC\nT1C0.600\n%\nT1\nX5.0Y5.0\nM30\n", "METRIC",
       "NonPlated,1,4,NPTH"},
      {"no drill file at all", "", "METRIC", "NonPlated,1,1,NPTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, std::string>> listed = {{"board.gm1", "Profile,NP"},
                                                               {"board.gtl", "Copper,L1,Top"}};
    ScratchDir dir;
    ScratchDir reference;
    for (const ScratchDir* d : {&dir, &reference}) {
      d->copy_fixture("board50x30/board.gm1", "board.gm1");
      d->copy_fixture("board50x30/board.gtl", "board.gtl");
      if (!c.plated.empty()) d->write("board-PTH.drl", c.plated);
    }
    if (!c.plated.empty()) listed.emplace_back("board-PTH.drl", "Plated,1,2,PTH");
    dir.write("board.gbrjob", job_file(listed));
    const std::string empty_non_plated =
        "M48\n; #@! TF.FileFunction," + c.function + "\nFMAT,2\n" + c.unit + "\n%\nM30\n";
    reference.write("board-NPTH.drl", empty_non_plated);
    listed.emplace_back("board-NPTH.drl", c.function);
    reference.write("board.gbrjob", job_file(listed));

    const std::vector<std::string> args = {"-grid", "2:2", "-fix", "eC", "board.gbrjob"};
    RunResult r = dir.run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "No drill file for non-plated holes: the panel's holes go into "
                                "'panel_board-NPTH.drl'.\n"))
        << r.out;
    EXPECT_FALSE(contains(r.err, "Non-Plated")) << r.err;
    RunResult ref = reference.run(args);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;

    const std::string added = dir.read("panel_board-NPTH.drl");
    EXPECT_EQ(added, reference.read("panel_board-NPTH.drl"));
    EXPECT_TRUE(contains(added, "\r\n" + c.unit + "\r\n")) << added;
    EXPECT_TRUE(contains(added, "\r\n; #@! TF.FileFunction," + c.function + "\r\n")) << added;
    // Tool 1 the mouse-bites: 5 per tab edge, 4 boards with 2 tab edges on each axis, and 4 rows of 6 across
    // the side rails; tool 2 (3 mm) the four tooling holes and the two eC registration holes.
    EXPECT_EQ(holes_per_tool(added), (std::map<int, int>{{1, 4 * 4 * 5 + 4 * 6}, {2, 4 + 2}})) << added;
    // The plated file keeps its own holes only.
    if (!c.plated.empty()) {
      EXPECT_FALSE(contains(dir.read("panel_board-PTH.drl"), "C0.0197")) << c.name;
    }

    const std::string job = dir.read("panel_board.gbrjob");
    EXPECT_TRUE(contains(job, "\"Path\": \"panel_board-NPTH.drl\"")) << job;
    EXPECT_TRUE(contains(job, "\"FileFunction\": \"" + c.function + "\"")) << job;
  }
}

}  // namespace
}  // namespace kestrow_e2e
