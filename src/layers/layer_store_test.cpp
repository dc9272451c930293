/*
 * Checks the store's ordering of files by type, the merging of one store into another, the header
 * bookkeeping of statement edits, and whole-file reading. Each TEST_F gets a fresh, empty `store`
 * from the fixture; the reading test uses no fixture and writes its own temporary file.
 */
#include "layers/layer_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace kestrow {
namespace {

struct LayerStoreTest : ::testing::Test {
  LayerStore store;
};

// Traced: a.drl goes to the back, a.gtl to the front, b.drl to the back, b.gbl to the front,
// giving b.gbl, a.gtl, a.drl, b.drl; find ignores case, so "A.GTL" is index 1.
TEST_F(LayerStoreTest, GerberFilesGoFirstNewestFirstThenDrillFilesInOrder) {
  store.create("a.drl", FileType::Drill);
  store.create("a.gtl", FileType::Gerber);
  store.create("b.drl", FileType::Drill);
  store.create("b.gbl", FileType::Gerber);
  const char* expected[] = {"b.gbl", "a.gtl", "a.drl", "b.drl"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(store.at(i)->name, expected[i]);
  EXPECT_EQ(store.at(4), nullptr);
  EXPECT_EQ(store.find("A.GTL"), store.at(1));
  EXPECT_EQ(store.find("c.gtl"), nullptr);
}

// `direct` creates all six files in one store; `store` creates the first two and takes the other
// four, and both must end as c.gto, b.gbl, a.gtl, a.drl, b.drl, c.drl.
TEST_F(LayerStoreTest, TakingAnotherStoresFilesPlacesThemAsCreatingThemHere) {
  const std::pair<const char*, FileType> earlier[] = {{"a.drl", FileType::Drill}, {"a.gtl", FileType::Gerber}};
  const std::pair<const char*, FileType> later[] = {
      {"b.gbl", FileType::Gerber}, {"b.drl", FileType::Drill}, {"c.drl", FileType::Drill}, {"c.gto", FileType::Gerber}};
  LayerStore direct;
  LayerStore other;
  for (const auto& [name, type] : earlier) {
    direct.create(name, type);
    store.create(name, type);
  }
  for (const auto& [name, type] : later) {
    direct.create(name, type);
    other.create(name, type);
  }
  // The pointer is taken before the move so the check below can tell the same object moved rather
  // than an equal one being rebuilt.
  LayerFile* moved = other.find("b.gbl");
  store.take(other);
  EXPECT_EQ(other.size(), 0u);
  ASSERT_EQ(store.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(store.at(i)->name, direct.at(i)->name) << i;
  EXPECT_EQ(store.find("b.gbl"), moved);  // the file itself, not a copy
}

// Traced: with header 5, inserting at 2 gives h1 h2 new h3 h4 h5 with header 6; inserting at 6 is
// not below 6, so the header stays; 999 is clamped to the end.
TEST_F(LayerStoreTest, InsertingInsideTheHeaderGrowsIt) {
  LayerFile* f = store.create("x.gbr", FileType::Gerber);
  for (const char* s : {"h1", "h2", "h3", "h4", "h5", "b1", "b2"}) append_line(*f, s);
  f->header_count = 5;
  insert_line(*f, 2, "new");
  EXPECT_EQ(f->header_count, 6u);
  EXPECT_EQ(f->lines[2].text, "new");
  insert_line(*f, 6, "body");  // the first body statement: the header stays
  EXPECT_EQ(f->header_count, 6u);
  insert_line(*f, 999, "end");
  EXPECT_EQ(f->lines.back().text, "end");
  EXPECT_TRUE(remove_line(*f, 0));
  EXPECT_FALSE(remove_line(*f, 99));
  EXPECT_EQ(f->header_count, 6u);

  std::string written;
  OutputFile out(&written);
  // With h1 removed, the first two statements are h2 and new.
  f->header_count = 2;
  EXPECT_TRUE(write_header(out, *f));
  out.close();
  EXPECT_EQ(written, "h2\r\nnew\r\n");
}

// The whole file, whatever its size next to the read steps and the big-buffer threshold, into both kinds
// of buffer, over whatever the buffer held; and nothing for a file that is not there.
TEST(ReadFileBytes, ReadsEveryByteOfFilesOfAnySize) {
  // A random suffix keeps concurrent test runs from writing the same file.
  const std::string path = testing::TempDir() + "read_file_bytes_" + std::to_string(std::random_device()()) + ".bin";
  // Sizes sit on either side of 65536 and of kBigBlock, plus empty and one byte, so edge handling
  // at each boundary is exercised.
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, kBigBlock - 1, kBigBlock,
                      kBigBlock * 3 + 5}) {
    std::string content(size, '\0');
    // A pattern of period 26 makes a dropped or shifted byte change the content, where zeros would
    // not.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + i * 7 % 26);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(content.data(), 1, size, f), size);
    std::fclose(f);
    // Both buffers start non-empty so a read that appends instead of replacing fails the
    // comparison.
    std::string text = "stale";
    FileBytes bytes = "stale";
    ASSERT_TRUE(read_file_bytes(path, text)) << size;
    ASSERT_TRUE(read_file_bytes(path, bytes)) << size;
    EXPECT_EQ(text, content) << size;
    EXPECT_EQ(std::string_view(bytes), content) << size;
  }
  std::remove(path.c_str());
  // The file was just removed, so the read must report failure.
  std::string text;
  EXPECT_FALSE(read_file_bytes(path, text));
}

}  // namespace
}  // namespace kestrow
