#include "panel/layout_holes.h"

#include <gtest/gtest.h>

#include "panel/panel_layout.h"

namespace kestrow {
namespace {

// The worked panel: a 50 x 30 mm board at the origin, 2 x 1, spacing 2, rails of 5, one tab on the bottom
// and top edges at 25 mm.
PanelLayout worked_layout(const PanelSettings& s) {
  PanelLayout layout;
  layout.board_size = {50.0, 30.0};
  layout.pitch = {52.0, 32.0};
  layout.panel_size = {116.0, 44.0};
  lay_out_panel(s, layout);
  LayoutTab tab;
  tab.position = 25.0;
  tab.span = 4.0;
  tab.upper_offset = 30.0;
  layout.tabs = {tab};
  place_mouse_bites(layout, s);
  return layout;
}

PanelSettings worked_settings() {
  PanelSettings s;
  s.columns = 2;
  return s;
}

TEST(LayoutHoles, MouseBiteRowsAtTheTabsOfEveryCopyAndAcrossTheSideRails) {
  const PanelLayout layout = worked_layout(worked_settings());
  ASSERT_EQ(layout.copies.size(), 2u);
  for (const BoardCopy& copy : layout.copies) {
    // Both copies face the bottom and top rails: one row a quarter drill inside each edge, centred on the tab.
    ASSERT_EQ(copy.tab_bites.size(), 2u) << copy.column;
    const HoleRow& bottom = copy.tab_bites[0];
    EXPECT_EQ(bottom.count, 5);  // (4 - 0.125) / 0.75
    EXPECT_DOUBLE_EQ(bottom.first.mm().x, copy.offset.x + 25.0 - 1.5);
    EXPECT_DOUBLE_EQ(bottom.first.mm().y, 0.125);
    EXPECT_DOUBLE_EQ(copy.tab_bites[1].first.mm().y, 29.875);
  }
  // Four rows on the side rails' centre lines, level with the outer board edges.
  ASSERT_EQ(layout.mouse_bites.rail_rows.size(), 4u);
  EXPECT_DOUBLE_EQ(layout.mouse_bites.rail_rows[0].first.mm().x, -4.5 - 5 * 0.75 / 2);
  EXPECT_DOUBLE_EQ(layout.mouse_bites.rail_rows[3].first.mm().y + layout.mouse_bites.rail_rows[3].shift.y, 29.875);
  EXPECT_DOUBLE_EQ(layout.mouse_bites.rail_rows[3].shift.x, 111.0);
}

TEST(LayoutHoles, WhenThereAreNoMouseBites) {
  PanelSettings no_drill = worked_settings();
  no_drill.drill = 0.0;
  const PanelLayout without_drill = worked_layout(no_drill);
  EXPECT_FALSE(without_drill.mouse_bites.at_tabs);
  EXPECT_FALSE(without_drill.mouse_bites.at_rails);
  EXPECT_TRUE(without_drill.copies[0].tab_bites.empty());

  PanelSettings vcut = worked_settings();
  vcut.vcut.x = true;  // the cut lines part the rails: no bites across them
  const PanelLayout with_vcut = worked_layout(vcut);
  EXPECT_TRUE(with_vcut.mouse_bites.at_tabs);
  EXPECT_FALSE(with_vcut.mouse_bites.at_rails);

  PanelSettings big_drill = worked_settings();
  big_drill.drill = 3.0;  // no hole of 3 mm fits a 4 mm tab with its edge allowance, nor a 5 mm rail
  const PanelLayout too_big = worked_layout(big_drill);
  EXPECT_TRUE(too_big.mouse_bites.tab_too_narrow);
  EXPECT_TRUE(too_big.copies[0].tab_bites.empty());
  EXPECT_TRUE(too_big.mouse_bites.rail_too_narrow);
  EXPECT_TRUE(too_big.mouse_bites.rail_rows.empty());
}

TEST(LayoutHoles, RegistrationHolesCentredOnTheFrameRail) {
  PanelSettings s;
  s.frame = {FrameKind::EC, Edge::Top, 80.0};
  const std::vector<PanelHole> top = place_registration_holes(s, {0.0, 0.0}, {116.0, 44.0});
  ASSERT_EQ(top.size(), 2u);
  // Centred between the side rails' centre lines at -4.5 and 106.5 mm.
  EXPECT_DOUBLE_EQ(top[0].at.mm().x, 51.0 - 40.0);
  EXPECT_DOUBLE_EQ(top[1].at.mm().x, 51.0 + 40.0);
  EXPECT_DOUBLE_EQ(top[0].at.mm().y, 34.5);
  EXPECT_EQ(top[0].kind, HoleKind::Registration);
  EXPECT_EQ(top[0].diameter, 3.0);
  s.frame.kind = FrameKind::PlaceAll;
  EXPECT_TRUE(place_registration_holes(s, {0.0, 0.0}, {116.0, 44.0}).empty());
}

}  // namespace
}  // namespace kestrow
