#include "driver/panel_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "layers/report.h"
#include "placement/placement_reader.h"

namespace kestrow {
namespace {

// Every input's bytes count once per copy, placement files included; a product past 64 bits saturates
// rather than wrapping round to a small size that would pass the limit.
TEST(PanelLimits, TheOutputIsTheInputsTimesTheCopiesAndNeverWraps) {
  LayerStore store;
  store.create("board.gtl", FileType::Gerber)->source.assign(1000, 'x');
  store.create("board.drl", FileType::Drill)->source.assign(24, 'x');
  std::vector<PlacementInput> placements(1);
  PlacementRead read = read_placement(std::string("Designator,Mid X,Mid Y\r\nC1,1,2\r\n"), "cpl.csv");
  ASSERT_TRUE(read.file);
  placements[0].file = *read.file;
  EXPECT_EQ(estimated_output_bytes(store, placements, 1), 1000u + 24u + 32u);
  EXPECT_EQ(estimated_output_bytes(store, placements, 6), 6u * 1056u);
  EXPECT_EQ(estimated_output_bytes(store, placements, UINT64_MAX / 1000), UINT64_MAX);
  EXPECT_EQ(estimated_output_bytes(LayerStore{}, {}, UINT64_MAX), 0u);

  std::string messages;
  ReportCapture capture(messages);
  PanelSettings s;
  s.columns = 1000000;
  s.rows = 1000000;
  s.max_copies = 1000000000000;
  EXPECT_FALSE(check_panel_limits(store, placements, s));
  EXPECT_NE(messages.find("more than the limit of 4096 MiB; raise it with -maxoutput <MiB>"), std::string::npos)
      << messages;
}

}  // namespace
}  // namespace kestrow
