#include "layers/layer_store.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

struct LayerStoreTest : ::testing::Test {
  LayerStore store;
};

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
  LayerFile* moved = other.find("b.gbl");
  store.take(other);
  EXPECT_EQ(other.size(), 0u);
  ASSERT_EQ(store.size(), direct.size());
  for (size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(store.at(i)->name, direct.at(i)->name) << i;
  EXPECT_EQ(store.find("b.gbl"), moved);  // the file itself, not a copy
}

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
  f->header_count = 2;
  EXPECT_TRUE(write_header(out, *f));
  out.close();
  EXPECT_EQ(written, "h2\r\nnew\r\n");
}

}  // namespace
}  // namespace kestrow
