/*
 * Tests of the merged placement writer. Each test runs inside its own scratch folder as the
 * working directory, so outputs written under bare names land there. The first test checks that
 * one design matches the single-design writer byte for byte. It also checks that a second design,
 * in another file format, joins the first design's files by side. The second test checks that
 * designators two designs would share end the run with one combined message.
 */
#include "driver/design_placements.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "layers/report.h"
#include "placement/placement_reader.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

// One top part, in the format the first design's files use.
constexpr const char* kTop =
    "Ref,Val,Package,PosX,PosY,Rot,Side\n"
    "\"C1\",\"100n\",\"C_0603\",10.500000,20.250000,90.000000,top\n";
// One bottom part, so the first design has a file for each side.
constexpr const char* kBottom =
    "Ref,Val,Package,PosX,PosY,Rot,Side\n"
    "\"R1\",\"10k\",\"R_0603\",30.000000,15.000000,180.000000,bottom\n";

// Each test works in a scratch folder of its own as the working directory.
class DesignPlacementsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // A random suffix keeps separate runs of the tests from sharing a folder.
    dir_ = fs::path(testing::TempDir()) / ("design_placements_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored before the scratch folder is removed, so the process is not
    // left inside a deleted folder.
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static PlacementInput input(const char* bytes, const char* path) {
    // The test inputs are assumed to parse, so the result's file is used directly.
    return {path, *read_placement(std::string_view(bytes), path).file};
  }
  // The files a run of `write` leaves, by name, after the commit.
  template <typename Write>
  static std::vector<std::pair<std::string, std::string>> written(const std::vector<std::string>& names, Write write) {
    OutputSet outputs;
    EXPECT_TRUE(write(outputs));
    std::string message;
    EXPECT_TRUE(outputs.commit(message)) << message;
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names) {
      files.emplace_back(name, read(name));
      fs::remove(name);
    }
    return files;
  }

  fs::path saved_;
  fs::path dir_;
};

// One design (numbered from 1) writes what the single-design path writes; a second design's parts land in
// the first design's file of their side, with the copy's panel-wide number.
TEST_F(DesignPlacementsTest, OneDesignAsBeforeAndASecondInTheFilesOfItsSides) {
  const std::vector<PlacementInput> a = {input(kTop, "a-top-pos.csv"), input(kBottom, "a-bottom-pos.csv")};
  // The second copy lies 40 mm to the right, so C1 at x 10.5 comes out again at x 50.5 as C1_2.
  const std::vector<PlacementOffset> copies = {{0, 0}, {40, 0}};
  const std::vector<PlacementFiducial> fiducials = {{"", 1, 2, PlacementSide::Top}, {"", 3, 4, PlacementSide::Bottom}};
  const std::vector<std::string> names = {"panel_a-top-pos.csv", "panel_a-bottom-pos.csv"};
  auto single =
      written(names, [&](OutputSet& o) { return write_placement_outputs(o, a, copies, fiducials, "{ref}_{n}"); });
  auto one = written(names, [&](OutputSet& o) {
    return write_design_placement_outputs(o, {{a, copies, {1, 2}}}, fiducials, "{ref}_{n}");
  });
  EXPECT_EQ(one, single);

  // This format writes sides as B and T and may carry units, as in "1.5mm". U1 on B joins the
  // bottom file, and U2 on T joins the top file.
  const std::vector<PlacementInput> b = {
      input("Designator,Mid X,Mid Y,Layer,Rotation\r\nU1,1.5mm,2.5mm,B,0\r\nU2,1mm,1mm,T,0\r\n", "b.csv")};
  auto two = written(names, [&](OutputSet& o) {
    // Design b's single copy sits at (80, 0) with panel number 3. U2 at x 1 becomes 81 and is
    // named U2_3; U1 at x 1.5 becomes 81.5.
    return write_design_placement_outputs(o, {{a, copies, {1, 2}}, {b, {{80, 0}}, {3}}}, fiducials, "{ref}_{n}");
  });
  // Parts come in design order, copies in order, and the fiducials last. Unnamed fiducials are
  // numbered by their place in the list.
  EXPECT_EQ(two[0].second,
            "Ref,Val,Package,PosX,PosY,Rot,Side\n"
            "\"C1_1\",\"100n\",\"C_0603\",10.500000,20.250000,90.000000,top\n"
            "\"C1_2\",\"100n\",\"C_0603\",50.500000,20.250000,90.000000,top\n"
            "\"U2_3\",\"\",\"\",81.000000,1.000000,0.000000,top\n"
            "\"FID_PANEL1\",\"Fiducial\",\"Fiducial\",1.000000,2.000000,0.000000,top\n");
  EXPECT_EQ(two[1].second,
            "Ref,Val,Package,PosX,PosY,Rot,Side\n"
            "\"R1_1\",\"10k\",\"R_0603\",30.000000,15.000000,180.000000,bottom\n"
            "\"R1_2\",\"10k\",\"R_0603\",70.000000,15.000000,180.000000,bottom\n"
            "\"U1_3\",\"\",\"\",81.500000,2.500000,0.000000,bottom\n"
            "\"FID_PANEL2\",\"Fiducial\",\"Fiducial\",3.000000,4.000000,0.000000,bottom\n");
}

// Designators two designs would share end the run with an error naming both parts.
TEST_F(DesignPlacementsTest, DesignatorsTwoDesignsShareAreAnError) {
  const std::vector<PlacementInput> a = {input("Designator,Mid X,Mid Y\nR11,1,1\n", "a.csv")};
  const std::vector<PlacementInput> b = {input("Designator,Mid X,Mid Y\nR1,1,1\n", "b.csv")};
  std::string messages;
  OutputSet outputs;
  {
    ReportCapture capture(messages);
    // With the pattern "{ref}{n}", design a's R11 in copy 1 and design b's R1 in copy 11 both
    // become R111.
    EXPECT_FALSE(
        write_design_placement_outputs(outputs, {{a, {{0, 0}}, {1}}, {b, {{9, 0}, {18, 0}}, {2, 11}}}, {}, "{ref}{n}"));
  }
  // The capture's scope has closed here, so `messages` holds everything reported during the write.
  EXPECT_EQ(messages,
            "ERROR: Placement file 'a.csv', line 2: part R11 of copy 1 is written as R111, and so is part R1 of copy "
            "11 in 'b.csv', line 2, another design: choose a -designator pattern that keeps {n} apart from {ref}, as "
            "the default {ref}_{n} does.\n");
}

}  // namespace
}  // namespace kestrow
