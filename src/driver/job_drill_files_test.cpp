/*
 * Tests the drill file search from name recognition up to loading from a real folder. Table-driven
 * tests cover drill_output_name, job_board_names and choose_drill_files without touching the disk.
 * The JobFolder fixture builds a temporary folder in SetUp and removes it in TearDown; its tests
 * write files there, call take_drill_files_beside, and check the store, the out-parameters and the
 * messages that ReportCapture gathers.
 */
#include "driver/job_drill_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// The names the CAD tools write their drill output under, and names that only look alike.
TEST(JobDrillFiles, DrillOutputNames) {
  // A case with no expected value is a name that must be rejected.
  struct Case {
    const char* name;
    std::optional<DrillOutputName> what;
  };
  using F = DrillForm;
  using P = DrillPart;
  // Every case is checked against the board "pic". The accepted names cover letter case
  // ("PIC-npth.DRL") and layer pairs. The rejected ones show prefixes shared with other boards
  // ("pic2", "pic-v2"), a bad pair part ("pth", "in", "in12345"), and "pic", which has no rest at
  // all.
  const Case cases[] = {
      {"pic-PTH.drl", DrillOutputName{F::KicadExcellon, P::Plated}},
      {"pic-NPTH.drl", DrillOutputName{F::KicadExcellon, P::NonPlated}},
      {"PIC-npth.DRL", DrillOutputName{F::KicadExcellon, P::NonPlated}},
      {"pic.drl", DrillOutputName{F::KicadExcellon, P::Both}},
      {"pic-front-in1.drl", DrillOutputName{F::KicadExcellon, P::LayerPair}},
      {"pic-in2-back.drl", DrillOutputName{F::KicadExcellon, P::LayerPair}},
      {"pic-PTH-drl.gbr", DrillOutputName{F::KicadGerber, P::Plated}},
      {"pic-NPTH-drl.gbr", DrillOutputName{F::KicadGerber, P::NonPlated}},
      {"pic-in1-in2-drl.gbr", DrillOutputName{F::KicadGerber, P::LayerPair}},
      {"pic-Plated.TXT", DrillOutputName{F::AltiumText, P::Plated}},
      {"pic-NonPlated.TXT", DrillOutputName{F::AltiumText, P::NonPlated}},
      {"pic.TXT", DrillOutputName{F::AltiumText, P::Both}},
      {"pic.drd", DrillOutputName{F::EagleExcellon, P::Both}},
      {"pic.xln", DrillOutputName{F::EagleExcellon, P::Both}},
      // Drill maps and reports, other layers, other boards that share the start of the name.
      {"pic-PTH-drl_map.gbr", std::nullopt},
      {"pic-NPTH-drl_map.pdf", std::nullopt},
      {"pic-drl.rpt", std::nullopt},
      {"pic-F_Cu.gbr", std::nullopt},
      {"pic-v2-PTH.drl", std::nullopt},
      {"pic2-PTH.drl", std::nullopt},
      {"pic-front-pth.drl", std::nullopt},
      {"pic-in-back.drl", std::nullopt},
      {"pic-in12345-back.drl", std::nullopt},
      {"pic", std::nullopt},
      {"other-PTH.drl", std::nullopt},
  };
  for (const Case& c : cases) {
    auto what = drill_output_name(c.name, "pic");
    // ASSERT stops the case before `what` is dereferenced when presence differs; streaming the
    // name labels the failing case.
    ASSERT_EQ(what.has_value(), c.what.has_value()) << c.name;
    if (!what) continue;
    EXPECT_EQ(what->form, c.what->form) << c.name;
    EXPECT_EQ(what->part, c.what->part) << c.name;
  }
  // An empty board matches nothing, even a name that is only a known suffix.
  EXPECT_FALSE(drill_output_name("-PTH.drl", ""));
}

TEST(JobDrillFiles, BoardNamesFromTheFilesAndTheJobFile) {
  LayerStore kicad;
  for (const char* name : {"out/pic_programmer-F_Cu.gbr", "out/pic_programmer-Edge_Cuts.gbr"}) {
    kicad.create(name, FileType::Gerber);
  }
  // The files' shared start and the job file's stripped name give the same board, which is listed
  // once.
  EXPECT_EQ(job_board_names(kicad, "out/pic_programmer-job.gbrjob"), std::vector<std::string>{"pic_programmer"});
  // Files with nothing in common give no name ("board" is only the fallback); the job file still names one.
  LayerStore mixed;
  for (const char* name : {"copper_top.gbr", "profile.gbr"}) mixed.create(name, FileType::Gerber);
  // The fallback common name is not a prefix of these files, so only the job file's name remains.
  EXPECT_EQ(job_board_names(mixed, "sensor.GBRJOB"), std::vector<std::string>{"sensor"});
  LayerStore front_only;
  for (const char* name : {"board-F_Cu.gbr", "board-F_Mask.gbr"}) front_only.create(name, FileType::Gerber);
  // Both files start with "board-F", which is added first; the job file's "board" follows as a
  // second name.
  EXPECT_EQ(job_board_names(front_only, "board-job.gbrjob"), (std::vector<std::string>{"board-F", "board"}));
}

// One set of one form is taken, plated files first; two sets, or a merged file beside separate ones, are
// ambiguous.
TEST(JobDrillFiles, ChoosingTheBoardsDrillFiles) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> files;
    bool ambiguous;
  };
  // "pic-job" is a board name too, yet "pic-job.gbrjob" still matches no drill suffix under either
  // board.
  const std::vector<std::string> boards = {"pic", "pic-job"};
  // The cases show: non-drill names ignored and plated sorted before non-plated; a layer pair
  // placed between them; single files alone; no match at all; mixed forms, listed in load order
  // yet ambiguous; a merged file beside a separate one; and two merged files of one form.
  const Case cases[] = {
      {{"pic-F_Cu.gbr", "pic-NPTH.drl", "pic-PTH.drl", "pic-PTH-drl_map.gbr", "pic-job.gbrjob"},
       {"pic-PTH.drl", "pic-NPTH.drl"},
       false},
      {{"pic-NPTH-drl.gbr", "pic-PTH-drl.gbr"}, {"pic-PTH-drl.gbr", "pic-NPTH-drl.gbr"}, false},
      {{"pic-NPTH.drl", "pic-front-in1.drl", "pic-PTH.drl"},
       {"pic-PTH.drl", "pic-front-in1.drl", "pic-NPTH.drl"},
       false},
      {{"pic.drl"}, {"pic.drl"}, false},
      {{"pic-NPTH.drl"}, {"pic-NPTH.drl"}, false},
      {{"other-PTH.drl", "readme.txt"}, {}, false},
      {{"pic-NPTH.drl", "pic-PTH.drl", "pic-PTH-drl.gbr"}, {"pic-PTH.drl", "pic-PTH-drl.gbr", "pic-NPTH.drl"}, true},
      {{"pic.drl", "pic-PTH.drl"}, {"pic.drl", "pic-PTH.drl"}, true},
      {{"pic.drd", "pic.xln"}, {"pic.drd", "pic.xln"}, true},
  };
  for (const Case& c : cases) {
    DrillChoice choice = choose_drill_files(c.names, boards);
    // Each failure is labelled with the case's first name.
    EXPECT_EQ(choice.files, c.files) << c.names[0];
    EXPECT_EQ(choice.ambiguous, c.ambiguous) << c.names[0];
  }
}

class JobFolder : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // test goes on.
  void write(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name) << bytes; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The process ID in the folder name keeps concurrent runs of the test binary apart.
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("kestrow-job-drills-" + std::to_string(::getpid()));
};

// A short drill program that passes the Excellon content test; the Gerber below carries a
// non-plated drill file function.
const char* const kExcellon = "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y1.0\nM30\n";
const char* const kGerberDrill =
    "%TF.FileFunction,NonPlated,1,2,NPTH,Drill*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,3.0*%\nD10*\nX0Y0D03*\nM02*\n";

// Found files are loaded as named on the command line; links and files that are not what their names say
// are not taken.
TEST_F(JobFolder, TakesTheBoardsDrillFilesFromBesideTheJobFile) {
  // Only pic-PTH.drl should be taken. The copper file is already in the store, "pic.txt" fails the
  // Excellon test, "elsewhere.drl" has no board name, and "pic-NPTH.drl" is a link.
  write("pic-F_Cu.gbr", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  write("pic-PTH.drl", kExcellon);
  write("pic.txt", "notes\n");  // no drill file, though named as a merged one
  write("elsewhere.drl", kExcellon);
  std::filesystem::create_symlink(dir_ / "elsewhere.drl", dir_ / "pic-NPTH.drl");
  LayerStore store;
  store.create(path("pic-F_Cu.gbr"), FileType::Gerber);
  std::string messages;
  ReportCapture capture(messages);
  std::string folder;
  std::vector<std::string> boards;
  // The job file itself is never written; only its folder and name are used.
  EXPECT_EQ(take_drill_files_beside(store, path("pic-job.gbrjob"), folder, boards), DrillSearch::Taken);
  EXPECT_EQ(folder, dir_.string());
  // The store holds the copper file it started with plus the one drill file taken.
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.at(1)->name, path("pic-PTH.drl"));
  EXPECT_EQ(store.at(1)->type, FileType::Drill);
  EXPECT_NE(messages.find("Job file '" + path("pic-job.gbrjob") + "' lists no drill file: taking '" +
                          path("pic-PTH.drl") + "' from beside it, named as the board's plated drill file.\n"),
            std::string::npos)
      << messages;

  // Both forms side by side: which is current cannot be told.
  write("pic-NPTH-drl.gbr", kGerberDrill);
  // A fresh store is needed, because the first one now holds pic-PTH.drl, which the search would
  // skip.
  LayerStore again;
  again.create(path("pic-F_Cu.gbr"), FileType::Gerber);
  messages.clear();
  // The folder now holds an Excellon set and a Gerber set, so the forms differ and the search
  // fails.
  EXPECT_EQ(take_drill_files_beside(again, path("pic-job.gbrjob"), folder, boards), DrillSearch::Failed);
  EXPECT_NE(messages.find("holds more than one set of the board's drill files ('pic-PTH.drl', 'pic-NPTH-drl.gbr')"),
            std::string::npos)
      << messages;
  // A failed ambiguous search loads nothing.
  EXPECT_EQ(again.size(), 1u);
}

TEST_F(JobFolder, AGerberFileNamedAsADrillLayerMustBeOne) {
  // The name says Gerber plated drill, so no content test runs before loading; the copper file
  // function then fails the drill-layer check.
  write("pic-PTH-drl.gbr", "%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  LayerStore store;
  std::string messages;
  ReportCapture capture(messages);
  std::string folder;
  std::vector<std::string> boards;
  EXPECT_EQ(take_drill_files_beside(store, path("pic-job.gbrjob"), folder, boards), DrillSearch::Failed);
  EXPECT_NE(messages.find("is named as the board's plated drill file but is not a drill layer."), std::string::npos)
      << messages;
  // The file loaded into its own store, so the rejected layer never reached `store`.
  EXPECT_EQ(store.size(), 0u);
  std::filesystem::remove(dir_ / "pic-PTH-drl.gbr");
  // With the only candidate removed, the readable folder yields NoneFound rather than Failed.
  EXPECT_EQ(take_drill_files_beside(store, path("pic-job.gbrjob"), folder, boards), DrillSearch::NoneFound);
}

}  // namespace
}  // namespace kestrow
