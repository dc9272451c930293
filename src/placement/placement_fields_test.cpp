/*
 * Checks that side_word names a side in the words of a sample side field, keeping its form and
 * case, and that side_of reads each word it gives back as that side. Words that are no side word,
 * such as "layer1", fall back to plain "top" or "bottom".
 */
#include "placement/placement_fields.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

// The other side in the file's own words, read back as that side.
TEST(PlacementFields, NamesASideInTheWordsOfAnother) {
  struct Case {
    const char* like;
    PlacementSide side;
    const char* expected;
  } cases[] = {
      {"top", PlacementSide::Bottom, "bottom"},
      {"bottom", PlacementSide::Top, "top"},
      {"TOP", PlacementSide::Bottom, "BOTTOM"},
      {"TopLayer", PlacementSide::Bottom, "BottomLayer"},
      {"BottomLayer", PlacementSide::Top, "TopLayer"},
      {"T", PlacementSide::Bottom, "B"},
      {"B", PlacementSide::Top, "T"},
      {"F.Cu", PlacementSide::Bottom, "B.Cu"},
      {"B.Cu", PlacementSide::Top, "F.Cu"},
      {"Front", PlacementSide::Bottom, "Back"},
      {"bot", PlacementSide::Top, "top"},
      {"top", PlacementSide::Top, "top"},
      {"layer1", PlacementSide::Bottom, "bottom"},
  };
  for (const Case& c : cases) {
    std::string word = side_word(c.like, c.side);
    EXPECT_EQ(word, c.expected) << c.like;
    // The round trip matters: a word side_word writes into a rewritten row must be one the reader
    // takes for the same side.
    EXPECT_EQ(side_of(word), c.side) << c.like;
  }
}

}  // namespace
}  // namespace kestrow
