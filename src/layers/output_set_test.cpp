/*
 * Tests OutputSet in a real folder, because the temporary files and the commit's renames work in
 * the working directory. The tests check three things. Names stay untouched until commit() and all
 * are in place after it. A set that is not committed removes its temporary files. A folder or an
 * input file in an output's place stops the commit before any rename, and no second name of a
 * replaced file survives a commit. write_failure() is checked for when the folder is named.
 */
#include "layers/output_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "layers/input_files.h"
#include "layers/layer_store.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

// Each test works in a scratch folder of its own as the working directory.
class OutputSetTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // A random suffix keeps each run's folder apart from older leftovers and from tests run at the
    // same time.
    dir_ = fs::path(testing::TempDir()) / ("output_set_test_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old working directory is restored first, so the removal never deletes the directory the
    // process stands in.
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    // directory_iterator yields no fixed order, so the names are sorted before tests compare them
    // with whole lists.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read(const std::string& name) {
    // Binary mode keeps the "\r\n" written by line() as two bytes on every platform.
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
    // Three files exist: the older panel_a.gtl and one temporary file for each output. The
    // outputs' own names are not yet in use.
    EXPECT_EQ(files().size(), 3u);  // the older file and two temporary ones
    std::string failed;
    // The commit runs inside the block, so the destructor's discard() afterwards finds no entries
    // left.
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
    // flush() puts bytes into the temporary file, so the check below shows that a written
    // temporary file is also removed.
    out.flush();
    ASSERT_TRUE(outputs.write("panel_b.gtl", "new"));
  }
  EXPECT_EQ(files(), std::vector<std::string>{"panel_a.gtl"});
  EXPECT_EQ(read("panel_a.gtl"), "older\n");
}

// The temporary names are taken only where no file is: a user's file of such a name is never touched.
TEST_F(OutputSetTest, TemporaryNamesNeverMeetAUsersFile) {
  std::string pid = std::to_string(::getpid());
  // These 300 files take names of the shape used for temporary files, so a new one must skip every
  // taken name rather than reuse one.
  for (int n = 0; n < 300; ++n) write("kestrow-" + pid + "-" + std::to_string(n) + ".tmp", "mine");
  {
    OutputSet outputs;
    ASSERT_TRUE(outputs.write("panel_a.gtl", "new"));
  }
  // Only the 300 files remain: the uncommitted output's temporary file is gone, and no user file
  // was removed or overwritten.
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
  std::string message;
  EXPECT_FALSE(outputs.commit(message));
  EXPECT_EQ(message, "Failure writing file 'panel_b.gtl': Is a directory; no existing file was changed");
  // The failed commit keeps its entries, so discard() is what removes the two temporary files.
  outputs.discard();
  EXPECT_EQ(files(), (std::vector<std::string>{"panel_a.gtl", "panel_b.gtl"}));
  EXPECT_EQ(read("panel_a.gtl"), "older\n");
}

// A file the run read is never replaced, whatever name reaches it: a second link, a symbolic link, or the
// name it was read by. Nothing is renamed then.
TEST_F(OutputSetTest, AFileTheRunReadIsNeverReplaced) {
  for (const char* how : {"same name", "hard link", "symbolic link"}) {
    SCOPED_TRACE(how);
    // Each pass starts with no registered inputs; read_file_bytes() then registers input.gtl as
    // read by the run.
    forget_input_files();
    write("input.gtl", "read\n");
    std::string bytes;
    ASSERT_TRUE(read_file_bytes("input.gtl", bytes));
    std::string target = "input.gtl";
    // The assignment inside the call makes panel_c.gtl, a second name for input.gtl, the output's
    // target.
    if (std::string_view(how) == "hard link") fs::create_hard_link("input.gtl", target = "panel_c.gtl");
    if (std::string_view(how) == "symbolic link") fs::create_symlink("input.gtl", target = "panel_c.gtl");
    write("panel_a.gtl", "older\n");
    const std::vector<std::string> before = files();
    OutputSet outputs;
    ASSERT_TRUE(outputs.write("panel_a.gtl", "new"));
    ASSERT_TRUE(outputs.write(target, "new"));
    std::string message;
    EXPECT_FALSE(outputs.commit(message));
    EXPECT_EQ(message,
              "Output file '" + target + "' would overwrite the input file 'input.gtl'; no existing file was changed");
    outputs.discard();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(read("input.gtl"), "read\n");
    EXPECT_EQ(read("panel_a.gtl"), "older\n");
    // Every file is removed, so the next pass starts from an empty folder.
    for (const std::string& name : before) fs::remove(name);
  }
  forget_input_files();
}

// The files an output replaces are kept under second names only while the commit runs.
TEST_F(OutputSetTest, ACommitLeavesNoKeptFileBehind) {
  write("panel_a.gtl", "older\n");
  // A second link keeps the older bytes reachable after panel_a.gtl is replaced. The sorted list
  // below then shows that no second name made by the commit was left.
  fs::create_hard_link("panel_a.gtl", "elsewhere.gtl");
  {
    OutputSet outputs;
    ASSERT_TRUE(outputs.write("panel_a.gtl", "new"));
    ASSERT_TRUE(outputs.write("panel_b.gtl", "new b"));
    std::string message;
    ASSERT_TRUE(outputs.commit(message)) << message;
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"elsewhere.gtl", "panel_a.gtl", "panel_b.gtl"}));
  EXPECT_EQ(read("panel_a.gtl"), "new");
  EXPECT_EQ(read("elsewhere.gtl"), "older\n");
}

TEST(WriteFailure, NamesTheCauseAndTheFolderWhenTheFolderIsTheCause) {
  // EFBIG is not among the errors blamed on the folder, so no folder is named.
  EXPECT_EQ(write_failure("panel_a.gtl", EFBIG), "Failure writing file 'panel_a.gtl': File too large");
  const std::string folder = fs::current_path().string();
  EXPECT_EQ(write_failure("panel_a.gtl", ENOSPC),
            "Failure writing file 'panel_a.gtl' in the folder '" + folder + "': No space left on device");
  EXPECT_EQ(write_failure("panel_a.gtl", EACCES),
            "Failure writing file 'panel_a.gtl' in the folder '" + folder + "': Permission denied");
}

}  // namespace
}  // namespace kestrow
