#include "driver/design_panel.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// Layers meet across designs by what they are: inner copper by its place in the stack, plated drills by
// their span, Excellon and Gerber drill files apart; a file of unknown function meets nothing.
TEST(DesignPanel, LayersMeetByFunction) {
  struct Case {
    FileType type;
    const char* function;  // nullptr: none
    const char* other;     // a function that must give the same key, or nullptr
    const char* apart;     // one that must give another, or nullptr
  };
  const Case cases[] = {
      {FileType::Gerber, "Copper,L1,Top", "Copper,L1,Top,Signal", "Copper,L2,Bot"},
      {FileType::Gerber, "Copper,L2,Inr,Plane", "Copper,L2,Inr,Signal", "Copper,L3,Inr,Plane"},
      {FileType::Gerber, "Soldermask,Top", "Soldermask,Top,1", "Soldermask,Bot"},
      {FileType::Drill, "Plated,1,2,PTH", "Plated,1,2,Blind", "Plated,1,4,PTH"},
      {FileType::Drill, "NonPlated,1,2,NPTH", "NonPlated,1,4,NPTH", "Plated,1,2,PTH"},
  };
  auto key = [](FileType type, const char* function) {
    LayerFile layer;
    layer.type = type;
    if (function != nullptr) layer.file_function = function;
    return merge_key(layer);
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(key(c.type, c.function)) << c.function;
    EXPECT_EQ(key(c.type, c.function), key(c.type, c.other)) << c.function;
    EXPECT_NE(key(c.type, c.function), key(c.type, c.apart)) << c.function;
  }
  // The same holes as a Gerber drill file are another output than the Excellon file's.
  EXPECT_NE(key(FileType::Drill, "Plated,1,2,PTH"), key(FileType::Gerber, "Plated,1,2,PTH"));
  EXPECT_FALSE(key(FileType::Gerber, nullptr));
  EXPECT_FALSE(key(FileType::Gerber, "Other,Comment"));
}

}  // namespace
}  // namespace kestrow
