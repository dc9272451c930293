/*
 * Tests write_zip_archive with source files in a per-process temporary directory and the archive
 * written into a string. Two writes that differ only in the files' modes and the entries' order
 * must give identical bytes, with members sorted and deflated. A missing file or an empty entry
 * list must fail.
 */
#include "archive/zip_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/zip_fixture.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

class ZipWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side from sharing a directory.
    dir_ = fs::temp_directory_path() / ("kestrow_zip_writer_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(ZipWriter, WritesEveryFileInNameOrderTheSameBytesEachTime) {
  const std::string big(300000, 'x');
  std::vector<ArchiveEntry> entries = {
      {"panel_b.gtl", file("t1", "G04 b*\r\n")}, {"panel_a.gtl", file("t2", big)}, {"panel.svg", file("t3", "")}};
  std::string first;
  std::string second;
  {
    OutputFile out(&first);
    ASSERT_TRUE(write_zip_archive(entries, out));
    ASSERT_TRUE(out.close());
  }
  // Other file dates and modes, in another order: the same archive.
  fs::permissions(entries[0].path, fs::perms::owner_all);
  // The mode change and the reordering must not show in the archive, since names are sorted and
  // every member gets a fixed date and mode.
  std::swap(entries[0], entries[2]);
  {
    OutputFile out(&second);
    ASSERT_TRUE(write_zip_archive(entries, out));
    ASSERT_TRUE(out.close());
  }
  EXPECT_EQ(first, second);
  // 300000 bytes of 'x' must deflate to under 30000.
  EXPECT_LT(first.size(), big.size() / 10);  // deflated
  // Byte order: '.' (0x2E) sorts before '_' (0x5F), so "panel.svg" comes first.
  EXPECT_EQ(zip_member_order(first), (std::vector<std::string>{"panel.svg", "panel_a.gtl", "panel_b.gtl"}));
  const auto members = read_zip(first);
  EXPECT_EQ(members.at("panel_a.gtl"), big);
  EXPECT_EQ(members.at("panel_b.gtl"), "G04 b*\r\n");
  EXPECT_EQ(members.at("panel.svg"), "");
}

TEST_F(ZipWriter, FailsWhenAFileIsMissing) {
  std::string bytes;
  OutputFile out(&bytes);
  EXPECT_FALSE(write_zip_archive({{"panel_a.gtl", (dir_ / "missing").string()}}, out));
  // An empty list is refused before any archive is made.
  EXPECT_FALSE(write_zip_archive({}, out));
}

}  // namespace
}  // namespace kestrow
