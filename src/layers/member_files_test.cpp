/*
 * Exercises the in-memory members: how member paths are put in normal form and where a file name
 * starts, then, on the process-wide store that hold_member_file fills and release_member_files
 * empties, that every reader (whole file, head, read_input) finds a member and never falls through
 * to disk for a path into a held archive.
 */
#include "layers/member_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "layers/input_files.h"
#include "layers/layer_name.h"
#include "layers/layer_store.h"

namespace kestrow {
namespace {

// A member's bytes built from the characters of `text`.
FileBytes bytes_of(std::string_view text) { return FileBytes(text.data(), text.size()); }

TEST(MemberFiles, NormalPathsKnowOneSpellingOfEachMember) {
  const struct {
    std::string_view path;
    std::string_view normal;
  } cases[] = {
      {"a/b.gbr", "a/b.gbr"},
      {"./a//b.gbr", "a/b.gbr"},
      {"a\\b.gbr", "a/b.gbr"},
      {"a/x/../b.gbr", "a/b.gbr"},
      {"/a/b.gbr", "a/b.gbr"},
      {"../../b.gbr", "../../b.gbr"},
      {"a/../../b.gbr", "../b.gbr"},
      {"a/", "a"},
      {"", ""},
  };
  // Trace of "a/../../b.gbr": the first ".." takes away "a", the second has no folder before it
  // and is kept, leaving "../b.gbr".
  for (const auto& c : cases) EXPECT_EQ(normal_member_path(c.path), c.normal) << c.path;
}

TEST(MemberFiles, AMembersFileNameStartsAfterItsFolderOrItsArchive) {
  EXPECT_EQ(base_name_of("set.zip:board.gtl"), "board.gtl");
  // The "/" after the archive's colon comes later than the one before it, so the name starts after
  // "gerber/"; the case of ".ZIP" does not matter.
  EXPECT_EQ(base_name_of("down/Set.ZIP:gerber/board.gtl"), "board.gtl");
  EXPECT_EQ(base_name_of("down/set.zip"), "set.zip");
  EXPECT_EQ(base_name_of("a\\b.gtl"), "b.gtl");
  EXPECT_TRUE(is_archive_name("Set.ZIP"));
  EXPECT_FALSE(is_archive_name("set.zip:board.gtl"));
  EXPECT_FALSE(is_archive_name(".zip"));
}

TEST(MemberFiles, MembersAreReadAsFilesOfTheirBytes) {
  ASSERT_TRUE(hold_member_file("set.zip:gerber/board.gtl", bytes_of("G04 member*\n")));
  // A second hold under the same name returns false, and the reads below still see the first
  // bytes.
  EXPECT_FALSE(hold_member_file("set.zip:gerber/board.gtl", bytes_of("other")));
  EXPECT_EQ(member_file_name("set.zip:gerber/./x/../board.gtl"), "set.zip:gerber/board.gtl");
  EXPECT_EQ(member_file_name("set.zip:gerber/board.gtl"), "set.zip:gerber/board.gtl");
  // A different path inside the same archive, so no member.
  EXPECT_EQ(member_file_name("set.zip:board.gtl"), std::nullopt);
  EXPECT_EQ(member_file_name("gerber/board.gtl"), std::nullopt);
  std::string whole;
  ASSERT_TRUE(read_file_bytes("set.zip:gerber/board.gtl", whole));
  EXPECT_EQ(whole, "G04 member*\n");
  std::string head;
  ASSERT_TRUE(read_file_head("set.zip:gerber/board.gtl", 3, head));
  EXPECT_EQ(head, "G04");
  InputBytes input = read_input("set.zip:gerber/board.gtl");
  EXPECT_TRUE(input.ok());
  EXPECT_TRUE(input.member);
  EXPECT_EQ(std::string_view(input.bytes), "G04 member*\n");
  // A path into a held archive names a member or nothing: a file of that path on disk is not read.
  std::string folder = "set.zip:gerber";
  // A folder really named "set.zip:gerber" on disk, so that a file spelled like a member path
  // exists; the reads below must still fail because set.zip has members held.
  std::filesystem::create_directory(folder);
  std::ofstream(folder + "/other.gtl") << "G04 on disk*\n";
  EXPECT_TRUE(names_held_archive("set.zip:gerber/other.gtl"));
  EXPECT_FALSE(read_file_bytes("set.zip:gerber/other.gtl", whole));
  EXPECT_FALSE(read_file_head("set.zip:gerber/other.gtl", 3, head));
  EXPECT_EQ(read_input("set.zip:gerber/other.gtl").error, ENOENT);
  EXPECT_EQ(input_openings("set.zip:gerber/other.gtl"), 0u);
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(names_held_archive("other.zip:gerber/board.gtl"));
  // After this the member is gone for every reader.
  release_member_files();
  EXPECT_FALSE(read_file_bytes("set.zip:gerber/board.gtl", whole));
  EXPECT_EQ(member_file("set.zip:gerber/board.gtl"), nullptr);
}

}  // namespace
}  // namespace kestrow
