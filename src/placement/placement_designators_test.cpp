#include "placement/placement_designators.h"

#include <gtest/gtest.h>

#include <string>

#include "placement/placement_reader.h"

namespace kestrow {
namespace {

PlacementFile read_ok(const char* bytes) {
  PlacementRead r = read_placement(std::string_view(bytes), "p.csv");
  EXPECT_TRUE(r.file);
  return r.file.value_or(PlacementFile{});
}

// Panel-wide copy numbers keep designs apart under the default pattern; a pattern that runs the number into
// the designator can make two designs' parts one, and the error names both. Within a design nothing is
// compared, as for a single design.
TEST(PlacementDesignators, FindsADesignatorTwoDesignsWouldShare) {
  const PlacementFile a = read_ok("Designator,Mid X,Mid Y\nR1,1,1\nR11,2,2\nR11,3,3\n");
  const PlacementFile b = read_ok("Designator,Mid X,Mid Y\nC1,1,1\nR1,2,2\n");
  std::vector<PlacementMergeDesign> designs = {{{{"a.csv", &a}}, {{0, 0}}, {1}},
                                               {{{"b.csv", &b}}, {{0, 0}, {1, 0}}, {2, 11}}};
  EXPECT_FALSE(find_designator_clash(designs, "{ref}_{n}"));
  EXPECT_FALSE(find_designator_clash(designs, "{n}{ref}"));

  std::optional<PlacementMergeError> e = find_designator_clash(designs, "{ref}{n}");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->file, "a.csv");
  EXPECT_EQ(e->line, 3u);
  EXPECT_EQ(e->reason,
            "part R11 of copy 1 is written as R111, and so is part R1 of copy 11 in 'b.csv', line 3, another design");

  // Copy numbers given twice make even the default pattern clash.
  std::vector<PlacementMergeDesign> renumbered = {{{{"a.csv", &a}}, {{0, 0}}, {1}}, {{{"b.csv", &b}}, {{0, 0}}, {1}}};
  e = find_designator_clash(renumbered, "{ref}_{n}");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->reason,
            "part R1 of copy 1 is written as R1_1, and so is part R1 of copy 1 in 'b.csv', line 3, another design");

  // One design alone, or a second without copies, is not compared.
  designs[1].copies.clear();
  EXPECT_FALSE(find_designator_clash(designs, "{ref}{n}"));
}

}  // namespace
}  // namespace kestrow
