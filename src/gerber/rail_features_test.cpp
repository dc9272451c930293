#include "gerber/rail_features.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each kind of layer carries the rails' features of its side only: the fiducials' pads, mask and paste
// openings on their side's layers, rail copper on every copper layer, nothing on the others.
TEST(RailFeatures, EachLayerCarriesWhatItsKindAndSideTake) {
  PanelSettings s;
  s.fiducial = 1.0;
  s.rail_x = s.rail_y = 5.0;
  PanelLayout g;
  g.board_origin = {7, 7};
  g.board_size = {40, 30};
  g.pitch = {42, 32};
  g.panel_size = {54, 44};
  lay_out_panel(s, g);
  ASSERT_EQ(g.fiducials.size(), 6u);  // three a side
  struct Case {
    LayerKind kind;
    size_t flashes;  // fiducial pads or openings
    bool copper;     // rail copper drawn
  };
  const Case cases[] = {
      {LayerKind::CopperTop, 3, true},    {LayerKind::CopperBottom, 3, true}, {LayerKind::SoldermaskTop, 3, false},
      {LayerKind::PasteBottom, 3, false}, {LayerKind::CopperInner, 0, true},  {LayerKind::LegendTop, 0, false},
      {LayerKind::Profile, 0, false},
  };
  LayerFile layer;
  read_gerber_statements(layer, "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.000000*%\n%ADD11C,3.000000*%\nM02*\n");
  for (const Case& c : cases) {
    std::string bytes;
    {
      OutputFile out(&bytes);
      write_rail_features(out, layer, c.kind, g);
      out.close();
    }
    EXPECT_EQ(count(bytes, "D03*"), c.flashes) << static_cast<int>(c.kind) << "\n" << bytes;
    EXPECT_EQ(count(bytes, "G36*") > 0, c.copper) << static_cast<int>(c.kind) << "\n" << bytes;
  }
}

}  // namespace
}  // namespace kestrow
