// End-to-end runs on board sets whose drill files are not the usual pair of Excellon files: no non-plated
// file at all, or drill layers written as Gerber files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <tuple>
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
// after the board ("panel_<board>-panel-NPTH.drl"), in the plated file's unit (metric without one), listed
// in the panel job file. It holds exactly what the panel writes into an empty non-plated file the board set
// could have brought.
TEST(DrillSets, ABoardSetWithoutNonPlatedFileGetsOneForThePanelHoles) {
  struct Case {
    const char* name;
    std::string plated;    // the plated drill file, or none
    std::string unit;      // the unit statement the added file is written in
    std::string function;  // its file function
  };
  const Case cases[] = {
      {"inch plated file", "M48\n;TYPE=PLATED\nINCH,TZ\nT1C0.0236\n%\nG90\nT1\nX2000Y2000\nX18000Y10000\nM30\n", "INCH",
       "NonPlated,1,2,NPTH"},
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
    EXPECT_TRUE(contains(r.out,
                         "No drill file for non-plated holes: the panel's holes go into "
                         "'panel_board-panel-NPTH.drl'.\n"))
        << r.out;
    EXPECT_FALSE(contains(r.err, "Non-Plated")) << r.err;
    RunResult ref = reference.run(args);
    ASSERT_EQ(ref.exit_code, 0) << ref.err;

    const std::string added = dir.read("panel_board-panel-NPTH.drl");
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
    EXPECT_TRUE(contains(job, "\"Path\": \"panel_board-panel-NPTH.drl\"")) << job;
    EXPECT_TRUE(contains(job, "\"FileFunction\": \"" + c.function + "\"")) << job;
  }
}

// A drill layer as KiCad plots it into a Gerber file: its function, circle apertures, one flash a hole.
std::string gerber_drill(const std::string& function, const std::string& flashes) {
  return "%TF.GenerationSoftware,KiCad,Pcbnew,7.0.0*%\n%TF.FileFunction," + function +
         ",Drill*%\n%TF.FilePolarity,Positive*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\nG01*\n"
         "%TA.AperFunction,ComponentDrill*%\n%ADD10C,0.800000*%\n%TD*%\n"
         "%TA.AperFunction,OtherDrill*%\n%ADD11C,3.000000*%\n%TD*%\n" +
         flashes + "M02*\n";
}

// The circle apertures of a Gerber file's header: D code to diameter in micrometres.
std::map<int, long> circle_apertures(const std::string& gerber) {
  std::map<int, long> sizes;
  const std::regex definition("%ADD([0-9]+)C,([0-9.]+)\\*%");
  for (auto m = std::sregex_iterator(gerber.begin(), gerber.end(), definition); m != std::sregex_iterator(); ++m) {
    sizes[std::stoi((*m)[1])] = std::lround(std::stod((*m)[2]) * 1000);
  }
  return sizes;
}

// A hole by its diameter and place, in micrometres.
using Hole = std::tuple<long, long, long>;

// Gerber drill layers: the plated one is copied as any layer; the non-plated one is copied and gets the
// panel's mouse-bites, tooling and eC holes as flashes, exactly where an Excellon file would have them.
TEST(DrillSets, DrillLayersWrittenAsGerberFiles) {
  const std::string plated = gerber_drill("Plated,1,2,PTH", "D10*\nX5000000Y5000000D03*\nX45000000Y25000000D03*\n");
  const std::string non_plated = gerber_drill("NonPlated,1,2,NPTH", "D11*\nX25000000Y15000000D03*\n");
  ScratchDir dir;
  ScratchDir reference;  // the same board with an Excellon non-plated file without holes of its own
  for (const ScratchDir* d : {&dir, &reference}) {
    d->copy_fixture("board50x30/board.gm1", "board.gm1");
    d->copy_fixture("board50x30/board.gtl", "board.gtl");
    d->write("board-PTH-drl.gbr", plated);
  }
  dir.write("board-NPTH-drl.gbr", non_plated);
  reference.write("board-NPTH.drl", "M48\n; #@! TF.FileFunction,NonPlated,1,2,NPTH\nMETRIC\n%\nM30\n");
  const std::vector<std::string> options = {"-grid", "2:2", "-fix", "eC"};
  std::vector<std::string> args = options;
  for (const char* f : {"board.gm1", "board.gtl", "board-PTH-drl.gbr", "board-NPTH-drl.gbr"}) args.push_back(f);
  RunResult r = dir.run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(dir.exists("panel_board-panel-NPTH.drl"));  // the board set has its non-plated layer
  args = options;
  for (const char* f : {"board.gm1", "board.gtl", "board-PTH-drl.gbr", "board-NPTH.drl"}) args.push_back(f);
  RunResult ref = reference.run(args);
  ASSERT_EQ(ref.exit_code, 0) << ref.err;

  // Pitch 52 x 32 mm.
  const std::vector<std::pair<int64_t, int64_t>> offsets = {{0, 0}, {52000000, 0}, {0, 32000000}, {52000000, 32000000}};
  EXPECT_EQ(sorted(plot_gerber(dir.read("panel_board-PTH-drl.gbr"))), repeated(plot_gerber(plated), offsets));

  const std::string panel = dir.read("panel_board-NPTH-drl.gbr");
  std::vector<PlotObject> rest = sorted(plot_gerber(panel));
  for (const PlotObject& copy : repeated(plot_gerber(non_plated), offsets)) {
    auto at = std::find(rest.begin(), rest.end(), copy);
    if (at == rest.end()) {
      ADD_FAILURE() << "board hole missing: " << describe(copy);
    } else {
      rest.erase(at);
    }
  }
  const std::map<int, long> apertures = circle_apertures(panel);
  std::vector<Hole> flashed;
  for (const PlotObject& o : rest) {
    EXPECT_EQ(o.kind, 'F') << describe(o);
    flashed.emplace_back(apertures.count(o.aperture) ? apertures.at(o.aperture) : -1, std::lround(o.x1 / 1000.0),
                         std::lround(o.y1 / 1000.0));
  }
  const std::string excellon = reference.read("panel_board-NPTH.drl");
  const std::map<int, long> tools = {{1, 500}, {2, 3000}};  // as the reference's header defines them
  ASSERT_TRUE(excellon.find("T1C0.5000\r\nT2C3.0000\r\n") != std::string::npos) << excellon;
  std::vector<Hole> drilled;
  for (const DrillHole& h : read_drill_holes(excellon)) {
    drilled.emplace_back(tools.at(h.tool), std::lround(h.x * 1000), std::lround(h.y * 1000));
  }
  std::sort(flashed.begin(), flashed.end());
  std::sort(drilled.begin(), drilled.end());
  EXPECT_EQ(drilled.size(), 4u * 4 * 5 + 4 * 6 + 4 + 2);  // bites at the tabs and rails, tooling, eC
  EXPECT_EQ(flashed, drilled);
  // The bites' aperture is marked as a mechanical drill.
  EXPECT_TRUE(panel.find("%TA.AperFunction,MechanicalDrill*%\r\n%ADD12C,0.5000*%\r\n%TD*%\r\n") != std::string::npos)
      << panel;
}

}  // namespace
}  // namespace kestrow_e2e
