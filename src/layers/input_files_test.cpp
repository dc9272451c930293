#include "layers/input_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "layers/layer_store.h"
#include "layers/member_files.h"
#include "layers/report.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

class InputFileTest : public testing::Test {
 protected:
  fs::path dir = fs::path(testing::TempDir()) / ("input_file_test_" + std::to_string(std::random_device()()));
  void SetUp() override {
    fs::create_directories(dir);
    forget_input_files();
  }
  void TearDown() override {
    fs::remove_all(dir);
    forget_input_files();
  }
  std::string at(const char* name) const { return (dir / name).string(); }
};

// What is not a regular file is refused on opening, by what it is, without a byte read and without
// waiting for a FIFO's writer; a regular file is read whole and names its identity.
TEST_F(InputFileTest, OnlyRegularFilesOpen) {
  std::ofstream(at("board.gtl"), std::ios::binary) << "G04 x*\nM02*\n";
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", at("zero"));
  fs::create_symlink("board.gtl", at("link.gtl"));
  struct Case {
    std::string path;
    std::string kind;  // empty: opens
  } cases[] = {
      {at("board.gtl"), ""},
      {at("link.gtl"), ""},
      {dir.string(), "a directory"},
      {at("pipe"), "a FIFO (named pipe)"},
      {at("zero"), "a character device"},
      {"/dev/null", "a character device"},
  };
  for (const Case& c : cases) {
    InputFile file;
    EXPECT_EQ(file.open(c.path), c.kind.empty()) << c.path;
    EXPECT_EQ(file.kind(), c.kind) << c.path;
    EXPECT_EQ(file.error(), 0) << c.path;
    EXPECT_EQ(irregular_file_kind(c.path) == nullptr, c.kind.empty()) << c.path;
    std::string bytes = "stale";
    EXPECT_EQ(read_file_bytes(c.path, bytes), c.kind.empty()) << c.path;
    std::string head;
    EXPECT_EQ(read_file_head(c.path, 4, head), c.kind.empty()) << c.path;
    if (c.kind.empty()) {
      EXPECT_EQ(bytes, "G04 x*\nM02*\n");
      EXPECT_EQ(head, "G04 ");
    }
  }
  InputFile a;
  InputFile b;
  ASSERT_TRUE(a.open(at("board.gtl")));
  ASSERT_TRUE(b.open(at("link.gtl")));
  EXPECT_EQ(a.identity(), b.identity());  // the same file by two names
  EXPECT_EQ(a.size(), 12u);
  // Opened is recorded: an output under either name would replace an input.
  EXPECT_EQ(input_file_at(at("link.gtl")).value_or("<none>"), at("board.gtl"));
  EXPECT_EQ(input_file_at(at("pipe")), std::nullopt);

  std::string bytes;
  errno = 0;
  EXPECT_FALSE(read_file_bytes(dir.string(), bytes));
  EXPECT_EQ(errno, EISDIR);

  InputFile missing;
  EXPECT_FALSE(missing.open(at("missing.gtl")));
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_STREQ(missing.kind(), "");
  EXPECT_EQ(irregular_file_kind(at("missing.gtl")), nullptr);  // the readers name that failure

  std::string messages;
  ReportCapture capture(messages);
  EXPECT_TRUE(check_regular_input(at("board.gtl"), "File"));
  EXPECT_TRUE(check_regular_input(at("missing.gtl"), "File"));
  EXPECT_FALSE(check_regular_input(at("pipe"), "Response file"));
  EXPECT_EQ(messages,
            "ERROR: Response file '" + at("pipe") + "' is a FIFO (named pipe), not a regular file; it is not read.\n");
}

}  // namespace
}  // namespace kestrow
