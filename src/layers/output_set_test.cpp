#include "layers/output_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace kestrow {
namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder of its own as the working directory.
class OutputSetTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    dir_ = fs::path(testing::TempDir()) / ("output_set_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }

  fs::path saved_;
  fs::path dir_;
};

TEST_F(OutputSetTest, NothingIsInPlaceBeforeTheCommitAndEverythingAfter) {
  write("panel_a.gtl", "older\n");
  {
    OutputSet outputs;
    OutputFile out;
    ASSERT_TRUE(outputs.open(out, "panel_a.gtl"));
    out.line("G04 new*");
    ASSERT_TRUE(out.close());
    ASSERT_TRUE(outputs.write("panel_b.gbrjob", "{}"));
    EXPECT_EQ(read("panel_a.gtl"), "older\n");
    EXPECT_EQ(files().size(), 3u);  // the older file and two temporary ones
    std::string failed;
    ASSERT_TRUE(outputs.commit(failed));
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"panel_a.gtl", "panel_b.gbrjob"}));
  EXPECT_EQ(read("panel_a.gtl"), "G04 new*\r\n");
  EXPECT_EQ(read("panel_b.gbrjob"), "{}");
}

TEST_F(OutputSetTest, ASetThatIsNotCommittedLeavesNoTrace) {
  write("panel_a.gtl", "older\n");
  {
    OutputSet outputs;
    OutputFile out;
    ASSERT_TRUE(outputs.open(out, "panel_a.gtl"));
    out.line("G04 new*");
    out.flush();
    ASSERT_TRUE(outputs.write("panel_b.gtl", "new"));
  }
  EXPECT_EQ(files(), std::vector<std::string>{"panel_a.gtl"});
  EXPECT_EQ(read("panel_a.gtl"), "older\n");
}

// The temporary names are taken only where no file is: a user's file of such a name is never touched.
TEST_F(OutputSetTest, TemporaryNamesNeverMeetAUsersFile) {
  std::string pid = std::to_string(::getpid());
  for (int n = 0; n < 300; ++n) write("kestrow-" + pid + "-" + std::to_string(n) + ".tmp", "mine");
  {
    OutputSet outputs;
    ASSERT_TRUE(outputs.write("panel_a.gtl", "new"));
  }
  EXPECT_EQ(files().size(), 300u);
  for (int n = 0; n < 300; ++n) EXPECT_EQ(read("kestrow-" + pid + "-" + std::to_string(n) + ".tmp"), "mine");
}

// A directory in the place of an output stops the commit before anything is renamed.
TEST_F(OutputSetTest, ANameHeldByADirectoryStopsTheCommitBeforeAnyRename) {
  write("panel_a.gtl", "older\n");
  fs::create_directory("panel_b.gtl");
  OutputSet outputs;
  ASSERT_TRUE(outputs.write("panel_a.gtl", "new"));
  ASSERT_TRUE(outputs.write("panel_b.gtl", "new"));
  std::string failed;
  EXPECT_FALSE(outputs.commit(failed));
  EXPECT_EQ(failed, "panel_b.gtl");
  outputs.discard();
  EXPECT_EQ(files(), (std::vector<std::string>{"panel_a.gtl", "panel_b.gtl"}));
  EXPECT_EQ(read("panel_a.gtl"), "older\n");
}

}  // namespace
}  // namespace kestrow
