#include "gerber/rail_copper.h"
#include "layers/layer_kind.h"
#include "panel/layout_rails.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/crlf_lines.h"

namespace kestrow {
namespace {

using Header = std::vector<std::string_view>;
const Header kMetric = {"%FSLAX33Y33*%", "%MOMM*%", "%ADD10C,1.000*%", "%ADD11C,3.000*%"};
const Header kInch = {"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.0394*%"};

LayerFile make_layer(const char* file_function, const Header& header = kMetric) {
  LayerFile layer;
  layer.file_function = std::string(file_function);
  for (std::string_view statement : header) append_line(layer, statement);
  layer.header_count = layer.lines.size();
  return layer;
}

/// The rail and frame settings of one call, in millimetres.
struct Panel {
  PointMM origin{0, 0};
  PointMM size{100, 80};
  double rail_x = 5, rail_y = 5;
  double fiducial = 1, tooling = 3;
  FrameSpec frame;
};

/// The outer-layer rail copper the layout places for the panel, as the layer gets it.
std::string rail_copper(const LayerFile& layer, const Panel& p) {
  PanelSettings s;
  s.rail_x = p.rail_x;
  s.rail_y = p.rail_y;
  s.fiducial = p.fiducial;
  s.tooling = p.tooling;
  s.frame = p.frame;
  std::string sink;
  {
    OutputFile out(&sink);
    write_rail_copper(out, layer, place_rail_copper(s, p.origin, p.size).outer);
    out.flush();
  }
  return sink;
}

std::string fiducials(const LayerFile& layer, const Panel& p) {
  std::string sink;
  {
    OutputFile out(&sink);
    PanelSettings s;
    s.rail_x = p.rail_x;
    s.rail_y = p.rail_y;
    s.fiducial = p.fiducial;
    s.tooling = p.tooling;
    const LayerKind kind = layer_kind_of(layer.file_function);
    const bool bottom =
        kind == LayerKind::CopperBottom || kind == LayerKind::SoldermaskBottom || kind == LayerKind::PasteBottom;
    write_fiducials(out, layer, place_fiducials(s, p.origin, p.size), bottom ? BoardSide::Bottom : BoardSide::Top);
    out.flush();
  }
  return sink;
}

/// A copper region as (x1, y1) to (x2, y2) in file units.
struct Rect {
  int64_t x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

std::vector<std::string> statements(const std::string& output) {
  EXPECT_TRUE(output.empty() || output.ends_with("\r\n")) << "output does not end with a line end";
  return crlf_lines(output);
}

/// The regions of a rail copper output; fails the test when a region is not the five-point rectangle
/// contour starting at its lower-left corner.
std::vector<Rect> regions(const std::string& output) {
  const std::vector<std::string> s = statements(output);
  constexpr size_t kRegionSize = 8;  // G36, the start, G01, four sides, G37
  std::vector<Rect> result;
  EXPECT_EQ(s.size() % kRegionSize, 0u);
  for (size_t i = 0; i + kRegionSize <= s.size(); i += kRegionSize) {
    int64_t x[5], y[5];
    int op[5];
    EXPECT_EQ(s[i], "G36*");
    EXPECT_EQ(s[i + 2], "G01*");
    EXPECT_EQ(s[i + 7], "G37*");
    for (size_t k = 0; k < 5; ++k) {
      const std::string& st = s[i + (k == 0 ? 1 : k + 2)];
      EXPECT_EQ(std::sscanf(st.c_str(), "X%" SCNd64 "Y%" SCNd64 "D0%d*", &x[k], &y[k], &op[k]), 3) << st;
      EXPECT_EQ(op[k], k == 0 ? 2 : 1) << st;
    }
    EXPECT_TRUE(x[1] == x[2] && y[1] == y[0] && x[3] == x[0] && y[3] == y[2] && x[4] == x[0] && y[4] == y[0])
        << "not a closed rectangle";
    result.push_back({x[0], y[0], x[2], y[2]});
  }
  return result;
}

TEST(RailCopper, FullFrameWritesFourRegionsClearOfCornerFeatures) {
  // Bottom from 1 + 5 + (2 + 3 x 1) to 100 - 1 - 5 and from 1 to 4; the top leaves room for the top-right
  // fiducial too; the sides run only beside the boards (1 + 5 + 2 from each end).
  const std::string expected =
      "G36*\r\nX11000Y1000D02*\r\nG01*\r\nX94000Y1000D01*\r\nX94000Y4000D01*\r\nX11000Y4000D01*\r\n"
      "X11000Y1000D01*\r\nG37*\r\n"
      "G36*\r\nX11000Y76000D02*\r\nG01*\r\nX89000Y76000D01*\r\nX89000Y79000D01*\r\nX11000Y79000D01*\r\n"
      "X11000Y76000D01*\r\nG37*\r\n"
      "G36*\r\nX1000Y8000D02*\r\nG01*\r\nX4000Y8000D01*\r\nX4000Y72000D01*\r\nX1000Y72000D01*\r\n"
      "X1000Y8000D01*\r\nG37*\r\n"
      "G36*\r\nX96000Y8000D02*\r\nG01*\r\nX99000Y8000D01*\r\nX99000Y72000D01*\r\nX96000Y72000D01*\r\n"
      "X96000Y8000D01*\r\nG37*\r\n";
  EXPECT_EQ(rail_copper(make_layer("Copper,L1,Top"), Panel{}), expected);
}

TEST(RailCopper, ClearancesFollowRailsFeaturesAndFrame) {
  struct Case {
    const char* name;
    Panel panel;
    std::vector<Rect> expected;
  };
  Panel rails_y_only;
  rails_y_only.rail_x = 0;
  Panel rails_y_no_tooling = rails_y_only;
  rails_y_no_tooling.tooling = 0;
  Panel inner;  // inner layers get no fiducial clearance
  inner.fiducial = 0;
  Panel rails_x_only;
  rails_x_only.rail_y = 0;
  Panel ec_bottom;
  ec_bottom.size = {200, 80};
  ec_bottom.frame = {FrameKind::EC, Edge::Bottom, 120};
  Panel ec_right;
  ec_right.size = {100, 200};
  ec_right.frame = {FrameKind::EC, Edge::Right, 100};
  Panel placeall = ec_bottom;  // only an eC frame clears copper
  placeall.frame.kind = FrameKind::PlaceAll;
  Panel origin;  // -9 mm converts to -8999 units, and the clearances are added to that
  origin.origin = {-10, 20};
  origin.fiducial = 0;
  const Case cases[] = {
      {"bottom and top rails only", rails_y_only, {{11000, 1000, 94000, 4000}, {11000, 76000, 89000, 79000}}},
      {"bottom and top rails without tooling holes",
       rails_y_no_tooling,
       {{6000, 1000, 99000, 4000}, {6000, 76000, 94000, 79000}}},
      {"inner layer",
       inner,
       {{6000, 1000, 94000, 4000},
        {6000, 76000, 94000, 79000},
        {1000, 8000, 4000, 72000},
        {96000, 8000, 99000, 72000}}},
      {"side rails only", rails_x_only, {{1000, 11000, 4000, 69000}, {96000, 11000, 99000, 74000}}},
      // Registration holes at 40 and 160 mm: the bottom copper lies between them, 3 mm clear.
      {"eC on the bottom rail",
       ec_bottom,
       {{44000, 1000, 156000, 4000},
        {11000, 76000, 189000, 79000},
        {1000, 8000, 4000, 72000},
        {196000, 8000, 199000, 72000}}},
      {"eC on the right rail",
       ec_right,
       {{11000, 1000, 94000, 4000},
        {11000, 196000, 89000, 199000},
        {1000, 8000, 4000, 192000},
        {96000, 61000, 99000, 139000}}},
      {"placeAll frame",
       placeall,
       {{11000, 1000, 194000, 4000},
        {11000, 76000, 189000, 79000},
        {1000, 8000, 4000, 72000},
        {196000, 8000, 199000, 72000}}},
      {"panel origin",
       origin,
       {{-3999, 21000, 84000, 24000},
        {-3999, 96000, 84000, 99000},
        {-8999, 28000, -5999, 92000},
        {86000, 28000, 89000, 92000}}},
  };
  const LayerFile layer = make_layer("Copper,L1,Top");
  for (const Case& c : cases) {
    EXPECT_EQ(regions(rail_copper(layer, c.panel)), c.expected) << c.name;
  }
}

TEST(RailCopper, RegionsWithoutRoomAreLeftOut) {
  // Side rails of 1.5 mm are narrower than two insets: their copper would cross over. A 15 mm wide panel
  // leaves no room between the rail-end clearances of the bottom and top rails.
  Panel narrow_sides;
  narrow_sides.rail_x = 1.5;
  narrow_sides.fiducial = 0;
  narrow_sides.tooling = 0;
  Panel short_panel;
  short_panel.rail_x = 0;
  short_panel.size = {15, 80};
  Panel tiny_rail;  // a rail thinner than the inset would reach outside the panel
  tiny_rail.rail_y = 0.5;
  tiny_rail.fiducial = 0;
  tiny_rail.tooling = 0;
  const LayerFile layer = make_layer("Copper,L2,Inr");
  EXPECT_EQ(regions(rail_copper(layer, narrow_sides)),
            (std::vector<Rect>{{2500, 1000, 97500, 4000}, {2500, 76000, 97500, 79000}}));
  EXPECT_EQ(rail_copper(layer, short_panel), "");
  EXPECT_EQ(regions(rail_copper(layer, tiny_rail)),
            (std::vector<Rect>{{1000, 3500, 4000, 76500}, {96000, 3500, 99000, 76500}}));
}

TEST(RailCopper, InchLayerConvertsEachQuantityBeforeSumming) {
  // 1 mm is 394 units at 4 inch decimals and 5 mm 1969, so the bottom copper starts at 394 + 2 x 1969,
  // one unit past the conversion of 11 mm.
  Panel p;
  p.rail_x = 0;
  EXPECT_EQ(regions(rail_copper(make_layer("Copper,L1,Top", kInch), p)),
            (std::vector<Rect>{{4332, 394, 37007, 1575}, {4332, 29921, 35038, 31102}}));
}

TEST(RailCopper, AbsurdPanelSizesNeverWrapAround) {
  // x coordinates saturate at the 32-bit maximum and the eC clearance too; sums of them must not wrap
  // into small numbers that would make a crossed-over region look valid.
  constexpr int64_t kMax = INT32_MAX;
  Panel p;
  p.origin = {1e15, 0};
  p.frame = {FrameKind::EC, Edge::Bottom, -1e15};
  EXPECT_EQ(regions(rail_copper(make_layer("Copper,L1,Top"), p)),
            (std::vector<Rect>{{kMax, 8000, kMax + 3000, 72000}, {kMax - 3000, 8000, kMax, 72000}}));
}

TEST(Fiducials, PointsApertureAndOrder) {
  struct Case {
    const char* name;
    const char* function;
    Panel panel;
    const char* expected;
  };
  Panel rails_y_only;
  rails_y_only.rail_x = 0;
  Panel rails_y_no_tooling = rails_y_only;
  rails_y_no_tooling.tooling = 0;
  Panel rails_x_only;
  rails_x_only.rail_y = 0;
  Panel shifted;  // -7 mm converts to -6999 units: each quantity is rounded on its own
  shifted.origin = {-7, -7};
  const Case cases[] = {
      {"full frame", "Copper,L1,Top", Panel{}, "D10*\r\nX7000Y2500D03*\r\nX7000Y77500D03*\r\nX93000Y77500D03*\r\n"},
      {"mask opening", "Soldermask,Bot", Panel{}, "D11*\r\nX7000Y2500D03*\r\nX7000Y77500D03*\r\nX93000Y77500D03*\r\n"},
      {"paste", "Paste,Top", Panel{}, "D10*\r\nX7000Y2500D03*\r\nX7000Y77500D03*\r\nX93000Y77500D03*\r\n"},
      {"bottom and top rails only", "Copper,L2,Bot", rails_y_only,
       "D10*\r\nX7500Y2500D03*\r\nX7500Y77500D03*\r\nX92500Y77500D03*\r\n"},
      {"bottom and top rails without tooling", "Copper,L2,Bot", rails_y_no_tooling,
       "D10*\r\nX2500Y2500D03*\r\nX2500Y77500D03*\r\nX97500Y77500D03*\r\n"},
      {"side rails only", "Copper,L1,Top", rails_x_only,
       "D10*\r\nX2500Y7500D03*\r\nX2500Y72500D03*\r\nX97500Y7500D03*\r\n"},
      {"panel origin", "Copper,L1,Top", shifted, "D10*\r\nX1Y-4499D03*\r\nX1Y70500D03*\r\nX86000Y70500D03*\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fiducials(make_layer(c.function), c.panel), c.expected) << c.name;
  }
}

TEST(Fiducials, NothingWithoutSizeRailsOrAperture) {
  Panel no_fiducial;
  no_fiducial.fiducial = 0;
  Panel no_rails;
  no_rails.rail_x = no_rails.rail_y = 0;
  Panel other_size;  // 2 mm has no aperture in the header: flashing would use the body's last aperture
  other_size.fiducial = 2;
  const LayerFile layer = make_layer("Copper,L1,Top");
  EXPECT_EQ(fiducials(layer, no_fiducial), "");
  EXPECT_EQ(fiducials(layer, no_rails), "");
  EXPECT_EQ(fiducials(layer, other_size), "");
}

}  // namespace
}  // namespace kestrow
