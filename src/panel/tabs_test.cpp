#include "panel/tabs.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(Tabs, AddCountAndFullTable) {
  TabTable tabs;
  EXPECT_EQ(add_tab(tabs, 'y', 20), 0);
  EXPECT_EQ(add_tab(tabs, 'x', 30), 1);
  EXPECT_EQ(count_tabs(tabs, 'x'), 1);
  EXPECT_EQ(count_tabs(tabs, 0), 2);
  for (int i = 2; i < kMaxTabs; ++i) EXPECT_EQ(add_tab(tabs, 'x', i), i);
  EXPECT_EQ(add_tab(tabs, 'x', 99), -1);  // the 26th tab
  EXPECT_EQ(count_tabs(tabs, 0), kMaxTabs);
  EXPECT_EQ(tabs.size(), size_t{kMaxTabs});
}

TEST(Tabs, SortIsByAxisThenPositionAndStable) {
  TabTable tabs;
  EXPECT_FALSE(sort_tabs(tabs));
  add_tab(tabs, 'y', 20);
  add_tab(tabs, 'x', 30);
  add_tab(tabs, 'x', 10);
  add_tab(tabs, 'y', 20);
  tabs[0].span = 1;  // marks the first y tab to see that it keeps its place before its equal
  ASSERT_TRUE(sort_tabs(tabs));
  EXPECT_EQ(tabs[0].axis, 'x');
  EXPECT_EQ(tabs[0].position, 10);
  EXPECT_EQ(tabs[1].position, 30);
  EXPECT_EQ(tabs[2].axis, 'y');
  EXPECT_EQ(tabs[2].span, 1);
  EXPECT_EQ(tabs[3].span, 0);
}

}  // namespace
}  // namespace kestrow
