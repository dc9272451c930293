#include "layers/input_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "layers/layer_store.h"
#include "layers/member_files.h"
#include "layers/report.h"
#include "support/unix_socket.h"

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
  // A socket cannot even be opened: it is named by what it is all the same.
  make_socket(at("socket"));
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
      {at("socket"), "a socket"},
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

// An input is read whole through one opening, and the openings of each name are counted; what cannot be
// read says why, as an errno value, and what is no regular file also what it is.
TEST_F(InputFileTest, AnInputIsReadWholeThroughOneOpening) {
  std::string big(200000, 'x');  // past the first read's guess of a buffer
  big += "end";
  std::ofstream(at("big.gbr"), std::ios::binary) << big;
  std::ofstream(at("empty.gbr"), std::ios::binary);
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string bytes;
    int error;
    std::string kind;
  } cases[] = {
      {at("big.gbr"), big, 0, ""},
      {at("empty.gbr"), "", 0, ""},
      {at("missing.gbr"), "", ENOENT, ""},
      {dir.string(), "", EISDIR, "a directory"},
      {at("pipe"), "", EINVAL, "a FIFO (named pipe)"},
  };
  for (const Case& c : cases) {
    InputBytes input = read_input(c.path);
    EXPECT_EQ(input.ok(), c.error == 0) << c.path;
    EXPECT_EQ(input.error, c.error) << c.path;
    EXPECT_EQ(input.kind, c.kind) << c.path;
    EXPECT_FALSE(input.member) << c.path;
    EXPECT_EQ(std::string_view(input.bytes), c.bytes) << c.path;
    EXPECT_EQ(input.head(3), std::string_view(c.bytes).substr(0, 3)) << c.path;
    EXPECT_EQ(input_openings(c.path), 1u) << c.path;
  }
  // A file already opened (to learn which file it is) is read through that opening.
  auto file = std::make_unique<InputFile>();
  ASSERT_TRUE(file->open(at("big.gbr")));
  EXPECT_EQ(std::string_view(read_input(std::move(file)).bytes), big);
  EXPECT_EQ(input_openings(at("big.gbr")), 2u);

  // The start asked for is read and no more, and what was read is not read again.
  InputBytes input = open_input(at("big.gbr"));
  EXPECT_EQ(input.bytes.size(), 0u);
  EXPECT_EQ(input.head(4096), std::string_view(big).substr(0, 4096));
  EXPECT_EQ(input.bytes.size(), 4096u);
  EXPECT_EQ(input.head(10), std::string_view(big).substr(0, 10));
  EXPECT_EQ(input.head(70000), std::string_view(big).substr(0, 70000));
  EXPECT_TRUE(input.read_whole());
  EXPECT_EQ(std::string_view(input.bytes), big);
  EXPECT_EQ(input.file, nullptr);  // closed at its end
  EXPECT_EQ(input_openings(at("big.gbr")), 3u);
  forget_input_files();
  EXPECT_EQ(input_openings(at("big.gbr")), 0u);
}

}  // namespace
}  // namespace kestrow
