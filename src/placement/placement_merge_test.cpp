#include "placement/placement_merge.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "placement/placement_reader.h"
#include "placement/placement_test_files.h"

namespace kestrow {
namespace {

using namespace placement_test;

/// Placement files read from literals, kept while the designs point at them.
struct Files {
  std::deque<PlacementFile> files;
  std::deque<std::string> names;

  PlacementMergeFile read(const std::string& bytes, const char* name) {
    PlacementRead r = read_placement(bytes, name);
    EXPECT_TRUE(r.file) << name << ": " << (r.error ? r.error->reason : "not recognised");
    files.push_back(r.file.value_or(PlacementFile{}));
    names.emplace_back(name);
    return {names.back(), &files.back()};
  }
};

PlacementMergeDesign design(std::vector<PlacementMergeFile> files, std::vector<PlacementOffset> copies,
                            std::vector<size_t> numbers) {
  return {std::move(files), std::move(copies), std::move(numbers)};
}

/// Every merged file by the name of the file it takes its format from.
std::vector<std::pair<std::string, std::string>> merged(const std::vector<PlacementMergeDesign>& designs,
                                                        const std::vector<PlacementFiducial>& fiducials = {}) {
  PlacementMergePlan plan = plan_placement_merge(designs);
  EXPECT_FALSE(plan.error) << plan.error->reason;
  std::vector<std::pair<std::string, std::string>> out;
  for (const PlacementMergeOutput& o : plan.outputs) {
    std::string bytes;
    std::optional<PlacementMergeError> e = write_merged_placement_to(designs, o, fiducials, kDefaultDesignatorPattern,
                                                                     [&](std::string_view b) { bytes.append(b); });
    EXPECT_FALSE(e) << e->reason;
    out.emplace_back(std::string(designs[o.design].files[o.file].name), bytes);
  }
  return out;
}

/// A part of a merged file read back: where it is in millimetres, as placed (bottom X unmirrored).
struct ReadPart {
  std::string designator;
  double x = 0.0;
  double y = 0.0;
  PlacementSide side = PlacementSide::Top;
};

std::vector<ReadPart> read_back(const std::string& bytes, const char* name) {
  PlacementRead r = read_placement(bytes, name);
  EXPECT_TRUE(r.file && !r.error) << bytes;
  std::vector<ReadPart> parts;
  if (!r.file) return parts;
  for (const PlacementRow& row : r.file->rows) {
    PlacementRowValues v = placement_row_values(*r.file, row);
    double x = placement_number_mm(v.x[0], r.file->unit);
    if (r.file->bottom_x_mirrored && row.side == PlacementSide::Bottom) x = -x;
    parts.push_back({std::string(v.designator), x, placement_number_mm(v.y[0], r.file->unit), row.side});
  }
  return parts;
}

void expect_part(const std::vector<ReadPart>& parts, const char* designator, double x, double y, PlacementSide side) {
  auto p = std::find_if(parts.begin(), parts.end(), [&](const ReadPart& r) { return r.designator == designator; });
  ASSERT_NE(p, parts.end()) << designator;
  EXPECT_NEAR(p->x, x, 1e-4) << designator;
  EXPECT_NEAR(p->y, y, 1e-4) << designator;
  EXPECT_EQ(p->side, side) << designator;
}

// A KiCad CSV in millimetres (bottom X mirrored) takes an Altium text report in mils, and the other way
// round: every field by its meaning, numbers in the output's unit and style, and every part read back at
// its place on the panel.
TEST(PlacementMerge, CarriesPartsOfAnotherFormatAndUnitOver) {
  Files f;
  PlacementMergeFile kicad = f.read(kKicadCsv, "a-pos.csv");
  PlacementMergeFile altium = f.read(kAltiumText, "b.txt");
  auto out = merged({design({kicad}, {{0, 0}}, {1}), design({altium}, {{50, 0}, {50, 30}}, {2, 3})},
                    {{"", 5.0, -90.0, PlacementSide::Bottom}});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].first, "a-pos.csv");
  EXPECT_EQ(out[0].second,
            "Ref,Val,Package,PosX,PosY,Rot,Side\n"
            "\"C1_1\",\"100n\",\"C_0603_1608Metric\",110.500000,-80.250000,90.000000,top\n"
            "\"R1_1\",\"10k\",\"R_0603_1608Metric\",-120.000000,-85.000000,180.000000,bottom\n"
            "\"C1_2\",\"100nF\",\"0603\",75.400000,50.800000,90.000000,top\n"
            "\"U1_2\",\"MCU 32 pins\",\"QFN32\",-88.100000,12.700000,270.000000,bottom\n"
            "\"C1_3\",\"100nF\",\"0603\",75.400000,80.800000,90.000000,top\n"
            "\"U1_3\",\"MCU 32 pins\",\"QFN32\",-88.100000,42.700000,270.000000,bottom\n"
            "\"FID_PANEL1\",\"Fiducial\",\"Fiducial\",-5.000000,-90.000000,0.000000,bottom\n");

  // Into an aligned table in mils: millimetres rounded no coarser than they were written, every X/Y pair
  // at the part's position, the side in the table's words, the table still aligned.
  auto back = merged({design({altium}, {{0, 0}}, {1}), design({kicad}, {{10, 20}}, {2})});
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NE(back[0].second.find("\nR1_2       R_0603_1608Metric 5118.11024mil -2559.05512mil 5118.11024mil "
                                "-2559.05512mil 5118.11024mil -2559.05512mil B  180.00   10k\n"),
            std::string::npos)
      << back[0].second;
  std::vector<ReadPart> parts = read_back(back[0].second, "panel_b.txt");
  ASSERT_EQ(parts.size(), 4u);
  expect_part(parts, "U1_1", 38.1, 12.7, PlacementSide::Bottom);
  expect_part(parts, "C1_2", 120.5, -60.25, PlacementSide::Top);
  expect_part(parts, "R1_2", 130.0, -65.0, PlacementSide::Bottom);  // X was written mirrored
}

// Into every format that holds both sides, another design's parts read back at their places and sides.
TEST(PlacementMerge, EveryFormatReadsBackTheOtherDesignsParts) {
  Files f;
  PlacementMergeFile kicad = f.read(kKicadCsv, "b-pos.csv");
  for (auto [bytes, name] : {std::pair{kKicadPos, "a.pos"},
                             {kAltiumCsv, "a-pnp.csv"},
                             {kAltiumText, "a.txt"},
                             {kAssemblyCsv, "a.csv"},
                             {kGeda, "a.xy"}}) {
    auto out = merged({design({f.read(bytes, name)}, {{0, 0}}, {1}), design({kicad}, {{100, 50}}, {2})});
    ASSERT_EQ(out.size(), 1u) << name;
    std::vector<ReadPart> parts = read_back(out[0].second, name);
    EXPECT_EQ(parts.size(), 4u) << name;
    expect_part(parts, "C1_2", 210.5, -30.25, PlacementSide::Top);
    expect_part(parts, "R1_2", 220.0, -35.0, PlacementSide::Bottom);
  }
}

// A design alone writes what the single-design writer writes, in every format.
TEST(PlacementMerge, OneDesignWritesTheSingleDesignBytes) {
  Files f;
  const std::vector<PlacementOffset> copies = {{0, 0}, {25.4, 10}, {50.8, 10}};
  const std::vector<PlacementFiducial> fiducials = {{"", 5.0, -90.0, PlacementSide::Top},
                                                    {"", 5.0, -90.0, PlacementSide::Bottom}};
  for (auto [bytes, name] : {std::pair{kKicadCsv, "a.csv"},
                             {kKicadPos, "a.pos"},
                             {kKicadPosInch, "b.pos"},
                             {kAltiumCsv, "a-pnp.csv"},
                             {kAltiumText, "a.txt"},
                             {kAssemblyCsv, "c.csv"},
                             {kEagle, "a.mnt"},
                             {kGeda, "a.xy"},
                             {"# Ref Val Package PosX PosY Rot Side\n## End\n", "e.pos"}}) {
    PlacementMergeFile file = f.read(bytes, name);
    PlacementOutput single = write_placement(*file.file, copies, fiducials);
    // Designs without placement files around it add nothing.
    auto out = merged({design({}, {{0, 0}}, {1}), design({file}, copies, {}), design({}, {{9, 9}}, {5})}, fiducials);
    ASSERT_EQ(out.size(), 1u) << name;
    EXPECT_EQ(out[0].second, single.bytes) << name;
  }
}

// Parts land in the file of their side: a file of both sides is split among the first design's top and
// bottom files (the bottom one, without parts of its own, written after a row of the top one), and top and
// bottom files are merged into a file of both sides.
TEST(PlacementMerge, RoutesEveryPartToTheFileOfItsSide) {
  Files f;
  PlacementMergeFile top = f.read(kEagle, "a.mnt");
  PlacementMergeFile bottom = f.read("", "a.mnb");
  PlacementMergeFile both = f.read(kKicadCsv, "b-pos.csv");
  const std::vector<PlacementFiducial> fiducials = {{"", 1.0, 2.0, PlacementSide::Top},
                                                    {"", 3.0, 4.0, PlacementSide::Bottom}};
  auto split = merged({design({top, bottom}, {{0, 0}}, {1}), design({both}, {{100, 0}}, {2})}, fiducials);
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0].second,
            "C1_1 10.16 20.32  90 100n C0603\n"
            "R1_1 5.08  2.54 180 10k R0603\n"
            "C1_2 210.50 -80.25  90 100n C_0603_1608Metric\n"
            "FID_PANEL1 1.00  2.00   0 Fiducial Fiducial\n");
  EXPECT_EQ(split[1].second,
            "R1_2 220.00 -85.00 180 10k  R_0603_1608Metric\n"
            "FID_PANEL2 3.00  4.00   0 Fiducial Fiducial\n");

  auto joined = merged({design({both}, {{0, 0}}, {1}), design({top, bottom}, {{0, 0}}, {2})}, fiducials);
  ASSERT_EQ(joined.size(), 1u);
  std::vector<ReadPart> parts = read_back(joined[0].second, "panel_b-pos.csv");
  expect_part(parts, "C1_2", 10.16, 20.32, PlacementSide::Top);
  expect_part(parts, "R1_2", 5.08, 2.54, PlacementSide::Top);  // both in the top file
  EXPECT_EQ(parts.size(), 6u);
}

// What cannot be carried over without losing a part's side or turn is refused, naming the part.
TEST(PlacementMerge, RefusesRowsThatWouldLoseTheirSideOrTurn) {
  Files f;
  PlacementMergeFile top_only = f.read(kEagle, "a.mnt");
  PlacementMergeFile both = f.read(kKicadCsv, "b-pos.csv");
  PlacementMergePlan plan = plan_placement_merge({design({top_only}, {{0, 0}}, {1}), design({both}, {{9, 0}}, {2})});
  ASSERT_TRUE(plan.error);
  EXPECT_EQ(plan.error->file, "b-pos.csv");
  EXPECT_EQ(plan.error->line, 3u);
  EXPECT_NE(plan.error->reason.find("part R1 is a bottom part"), std::string::npos) << plan.error->reason;
  EXPECT_NE(plan.error->reason.find("'a.mnt' (top parts only)"), std::string::npos) << plan.error->reason;

  PlacementMergeFile unturned = f.read("Designator,Mid X,Mid Y,Layer\nC1,1.0,2.0,T\nR1,3.0,4.0,B\n", "a.csv");
  std::vector<PlacementMergeDesign> designs = {design({unturned}, {{0, 0}}, {1}), design({both}, {{9, 0}}, {2})};
  plan = plan_placement_merge(designs);
  ASSERT_FALSE(plan.error);
  std::optional<PlacementMergeError> e =
      write_merged_placement_to(designs, plan.outputs[0], {}, kDefaultDesignatorPattern, [](std::string_view) {});
  ASSERT_TRUE(e);
  EXPECT_EQ(e->file, "b-pos.csv");
  EXPECT_EQ(e->line, 2u);
  EXPECT_EQ(e->reason, "part C1 is turned by 90.000000, and 'a.csv' has no rotation column to carry it");
}

}  // namespace
}  // namespace kestrow
