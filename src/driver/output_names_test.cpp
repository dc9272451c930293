#include "driver/output_names.h"

#include <gtest/gtest.h>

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

TEST(OutputNames, ClashesAreRefused) {
  LayerStore store;
  std::string messages;
  set_report_capture(&messages);
  store.create("a/board.gtl", FileGerber);
  store.create("b/board.gbl", FileGerber);
  EXPECT_TRUE(check_output_names(store, ""));
  store.create("c/BOARD.GTL", FileGerber);
  EXPECT_FALSE(check_output_names(store, ""));
  store.clear();

  store.create("board.gtl", FileGerber);
  store.create("./panel_board.gtl", FileGerber);
  EXPECT_FALSE(check_output_names(store, ""));
  store.clear();

  store.create("board.gbrjob", FileGerber);
  EXPECT_TRUE(check_output_names(store, "jobs/panel_board.gbrjob"));
  EXPECT_FALSE(check_output_names(store, "./panel_board.gbrjob"));
  store.clear();
  set_report_capture(nullptr);
  EXPECT_EQ(messages,
            "ERROR: Files 'c/BOARD.GTL' and 'a/board.gtl' would both be written as 'panel_board.gtl'.\n"
            "ERROR: Output file 'panel_board.gtl' would overwrite the input file './panel_board.gtl'.\n"
            "ERROR: Output file 'panel_board.gbrjob' would overwrite the panel job file './panel_board.gbrjob'.\n");
}

}  // namespace
}  // namespace kestrow
