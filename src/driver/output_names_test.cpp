#include "driver/output_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layer_store.h"
#include "layers/report.h"

namespace kestrow {
namespace {

TEST(OutputNames, EveryOutputLandsInTheWorkingDirectory) {
  EXPECT_EQ(output_name_of("board.gtl"), "panel_board.gtl");
  EXPECT_EQ(output_name_of("gerbers\\board.gtl"), "panel_board.gtl");
  EXPECT_EQ(output_name_of("a\\b\\board.gtl"), "panel_board.gtl");
  EXPECT_EQ(output_name_of("../../etc/board.gtl"), "panel_board.gtl");
  EXPECT_EQ(output_name_of("/abs/dir\\mixed/board.gtl"), "panel_board.gtl");
}

// The board is named by what its files' names have in common; so is the non-plated drill file it gets.
TEST(OutputNames, TheAddedNonPlatedDrillFileIsNamedAfterTheBoard) {
  struct Case {
    std::vector<const char*> inputs;
    const char* name;
  };
  const Case cases[] = {
      {{"gerbers/board-F_Cu.gtl", "gerbers/board-Edge_Cuts.gm1", "gerbers/board-PTH.drl"}, "board-panel-NPTH.drl"},
      {{"board.gtl", "board.gm1", "board.drl"}, "board-panel-NPTH.drl"},
      {{"Rev_B.top.gbr", "Rev_B.outline.gbr", "REV_B.plated-drill.cnc"}, "Rev_B-panel-NPTH.drl"},  // letter case aside
      {{"sensor.gm1"}, "sensor-panel-NPTH.drl"},
      {{"sensor.gm1", "sensor.gtl"}, "sensor-panel-NPTH.drl"},
      {{"my-board_v2.gtl", "my-board_v2.gbl", "my-board_v2.gko"}, "my-board_v2-panel-NPTH.drl"},
      {{"panelA.gtl", "panelB.gm1"}, "board-panel-NPTH.drl"},
      {{"sensor.gm1", "sensor.gm1.bak"}, "sensor-panel-NPTH.drl"},
      {{"outline.gbr", "copper.gbr"}, "board-panel-NPTH.drl"},
      {{}, "board-panel-NPTH.drl"},
  };
  for (const Case& c : cases) {
    LayerStore store;
    for (std::string input : c.inputs) {
      store.create(input, input.ends_with(".drl") || input.ends_with(".cnc") ? FileType::Drill : FileType::Gerber);
    }
    EXPECT_EQ(non_plated_drill_name(store), c.name) << (c.inputs.empty() ? "" : c.inputs[0]);
    // The picture's title names the board the same way.
    const std::string name = c.name;
    EXPECT_EQ(board_set_name(store), name.substr(0, name.size() - std::string("-panel-NPTH.drl").size()));
  }
}

// An input that has the added file's name, or would be written under it, moves the added file on to the next
// number: two files never share one panel name.
TEST(OutputNames, TheAddedNonPlatedDrillFileTakesNoNameOfAnInput) {
  struct Case {
    std::vector<const char*> inputs;
    const char* name;
  };
  const Case cases[] = {
      {{"board-F_Cu.gbr", "board-Edge_Cuts.gbr", "board-PTH.drl", "board-panel-NPTH.drl"}, "board-panel2-NPTH.drl"},
      {{"b/board-F_Cu.gbr", "b/board-Edge_Cuts.gbr", "b/Board-PANEL-npth.drl", "board-panel2-NPTH.drl"},
       "board-panel3-NPTH.drl"},
      {{"board-F_Cu.gbr", "board-Edge_Cuts.gbr", "panel_board-panel-NPTH.drl"}, "board-panel2-NPTH.drl"},
  };
  for (const Case& c : cases) {
    LayerStore store;
    for (std::string input : c.inputs)
      store.create(input, input.ends_with(".drl") ? FileType::Drill : FileType::Gerber);
    EXPECT_EQ(non_plated_drill_name(store), c.name) << c.inputs.back();
  }
}

/// A run's files for the clash check: its layers, placement files, job file, V-cut file and picture.
struct Planned {
  std::vector<std::string> layers;
  std::vector<std::string> placements = {};
  std::string job = "";
  std::string vcut = "";
  std::string picture = "";
};

// The message of the first clash among the outputs of `p` (the picture's as the run checks it, after the
// others passed); empty when there is none.
std::string first_clash(const Planned& p) {
  LayerStore store;
  std::vector<std::string> inputs = p.placements;
  for (const std::string& layer : p.layers) {
    store.create(layer, FileType::Gerber);
    inputs.push_back(layer);
  }
  std::vector<PlannedOutput> outputs = planned_outputs(store, p.placements, p.job, p.vcut);
  std::string messages;
  ReportCapture capture(messages);
  bool ok = check_output_clashes(outputs, inputs);
  if (ok && !p.picture.empty()) {
    outputs.push_back(picture_output(p.picture));
    ok = check_output_clashes(outputs, inputs, outputs.size() - 1, "; it is not written");
  }
  EXPECT_EQ(ok, messages.empty()) << messages;
  return messages;
}

TEST(OutputNames, ClashesAreRefusedWithWhatClashes) {
  struct Case {
    Planned planned;
    std::string message;
  };
  // Gerber files are stored newest first: the later of two files given is named first.
  const Case cases[] = {
      {{{"a/board.gtl", "b/board.gbl"}}, ""},
      {{{"a/board.gtl", "c/BOARD.GTL"}},
       "ERROR: Files 'c/BOARD.GTL' and 'a/board.gtl' would both be written as 'panel_board.gtl'.\n"},
      {{{"./panel_board.gtl", "board.gtl"}},
       "ERROR: Output file 'panel_board.gtl' would overwrite the input file './panel_board.gtl'.\n"},
      {{{"board.gbrjob"}, {}, "jobs/panel_board.gbrjob"}, ""},
      {{{"board.gbrjob"}, {}, "./panel_board.gbrjob"},
       "ERROR: Output file 'panel_board.gbrjob' would overwrite the panel job file './panel_board.gbrjob'.\n"},
      {{{"board.gtl"}, {}, "board.gtl"},
       "ERROR: The panel job file 'board.gtl' would overwrite the input file 'board.gtl'.\n"},
      // Placement files and the V-cut file are outputs like any other.
      {{{"board.gtl"}, {"pos/board.gtl"}},
       "ERROR: Files 'board.gtl' and 'pos/board.gtl' would both be written as 'panel_board.gtl'.\n"},
      {{{"board.gtl"}, {"board-pos.csv"}, "", "panel_board-POS.csv"},
       "ERROR: Output file 'panel_board-POS.csv' would overwrite the output file 'panel_board-pos.csv'.\n"},
      {{{"board.gtl"}, {}, "", "board.gtl"},
       "ERROR: Output file 'board.gtl' would overwrite the input file 'board.gtl'.\n"},
      // The picture: against inputs, outputs and the job file, and the panel is written without it.
      {{{"board.gtl", "gerbers/board.gbl"}, {"board-pos.csv"}, "", "panel_board-Vcut.gbr", "panel.svg"}, ""},
      {{{"gerbers/board.gbl"}, {}, "", "", "board.gbl"}, ""},  // the input is in another folder
      {{{"board.gtl"}, {}, "", "", "board.gtl"},
       "ERROR: The picture 'board.gtl' would overwrite the input file 'board.gtl'; it is not written.\n"},
      {{{"gerbers/board.gbl"}, {}, "", "", "PANEL_board.gbl"},
       "ERROR: The picture 'PANEL_board.gbl' would overwrite the output file 'panel_board.gbl'; it is not "
       "written.\n"},
      {{{"board.gtl"}, {}, "panel_board.gbrjob", "", "panel_board.gbrjob"},
       "ERROR: The picture 'panel_board.gbrjob' would overwrite the panel job file 'panel_board.gbrjob'; it is "
       "not written.\n"},
      {{{"board.gtl"}, {"board-pos.csv"}, "", "", "board-pos.csv"},
       "ERROR: The picture 'board-pos.csv' would overwrite the input file 'board-pos.csv'; it is not written.\n"},
      {{{"board.gtl"}, {}, "", "panel_board-Vcut.gbr", "panel_board-vcut.gbr"},
       "ERROR: The picture 'panel_board-vcut.gbr' would overwrite the output file 'panel_board-Vcut.gbr'; it "
       "is not written.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_clash(c.planned), c.message) << c.planned.layers.back() << " " << c.planned.picture;
  }
}

}  // namespace
}  // namespace kestrow
