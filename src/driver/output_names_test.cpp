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

TEST(OutputNames, ClashesAreRefused) {
  LayerStore store;
  std::string messages;
  ReportCapture capture(messages);
  store.create("a/board.gtl", FileType::Gerber);
  store.create("b/board.gbl", FileType::Gerber);
  EXPECT_TRUE(check_output_names(store, ""));
  store.create("c/BOARD.GTL", FileType::Gerber);
  EXPECT_FALSE(check_output_names(store, ""));
  store.clear();

  store.create("board.gtl", FileType::Gerber);
  store.create("./panel_board.gtl", FileType::Gerber);
  EXPECT_FALSE(check_output_names(store, ""));
  store.clear();

  store.create("board.gbrjob", FileType::Gerber);
  EXPECT_TRUE(check_output_names(store, "jobs/panel_board.gbrjob"));
  EXPECT_FALSE(check_output_names(store, "./panel_board.gbrjob"));
  store.clear();
  EXPECT_EQ(messages,
            "ERROR: Files 'c/BOARD.GTL' and 'a/board.gtl' would both be written as 'panel_board.gtl'.\n"
            "ERROR: Output file 'panel_board.gtl' would overwrite the input file './panel_board.gtl'.\n"
            "ERROR: Output file 'panel_board.gbrjob' would overwrite the panel job file './panel_board.gbrjob'.\n");
}

TEST(OutputNames, APictureThatWouldOverwriteAnInputOrAnOutputIsRefused) {
  LayerStore store;
  std::string messages;
  ReportCapture capture(messages);
  store.create("board.gtl", FileType::Gerber);
  store.create("gerbers/board.gbl", FileType::Gerber);
  const std::vector<std::string> placements = {"board-pos.csv"};
  const std::vector<std::string> outputs = {"panel_board-Vcut.gbr", "panel_board-pos.csv"};
  EXPECT_TRUE(check_preview_name(store, "panel.svg", "", placements, outputs));
  EXPECT_TRUE(check_preview_name(store, "board.gbl", ""));  // the input is in another folder
  EXPECT_FALSE(check_preview_name(store, "board.gtl", ""));
  EXPECT_FALSE(check_preview_name(store, "PANEL_board.gbl", ""));
  EXPECT_FALSE(check_preview_name(store, "panel_board.gbrjob", "panel_board.gbrjob"));
  EXPECT_FALSE(check_preview_name(store, "board-pos.csv", "", placements, outputs));
  EXPECT_FALSE(check_preview_name(store, "panel_board-vcut.gbr", "", placements, outputs));
  EXPECT_EQ(messages,
            "ERROR: The picture 'board.gtl' would overwrite the input file 'board.gtl'; it is not written.\n"
            "ERROR: The picture 'PANEL_board.gbl' would overwrite the output file 'panel_board.gbl'; it is not "
            "written.\n"
            "ERROR: The picture 'panel_board.gbrjob' would overwrite the panel job file 'panel_board.gbrjob'; it is "
            "not written.\n"
            "ERROR: The picture 'board-pos.csv' would overwrite the input file 'board-pos.csv'; it is not "
            "written.\n"
            "ERROR: The picture 'panel_board-vcut.gbr' would overwrite the output file 'panel_board-Vcut.gbr'; it "
            "is not written.\n");
}

}  // namespace
}  // namespace kestrow
