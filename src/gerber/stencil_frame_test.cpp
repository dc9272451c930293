#include "gerber/stencil_frame.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layers/report.h"

namespace kestrow {
namespace {

using Header = std::vector<std::string_view>;
// The apertures set-up adds to a paste layer for a stencil frame: a 5 mm hole and the 0.1 mm outline.
const Header kMetric = {
    "%FSLAX33Y33*%",    "%MOMM*%", "%ADD10C,1.000*%", "%ADD11C,5.000*%", "%TA.AperFunction,Profile*%",
    "%ADD12C,0.1000*%", "%TD*%"};
const Header kInch = {"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.1969*%", "%ADD11C,0.0039*%"};

LayerFile make_layer(const Header& header = kMetric) {
  LayerFile layer;
  layer.file_function = std::string("Paste,Top");
  for (std::string_view statement : header) append_line(layer, statement);
  layer.header_count = layer.lines.size();
  return layer;
}

/// What one writer call produced: the file bytes and the captured messages.
struct Written {
  std::string bytes;
  std::string messages;
};

/// The 100 x 80 mm panel with 5 mm rails and its frame origin at (0, 0), unless a test moves it.
struct Panel {
  PointMM origin{0, 0};
  PointMM size{100, 80};
  FrameSpec frame;
};

/// The stencil frame the layout places for the panel (5 mm rails), as the layer gets it.
Written stencil_frame(const LayerFile& layer, const Panel& p) {
  PanelSettings s;
  s.frame = p.frame;
  Written w;
  ReportCapture capture(w.messages);
  {
    OutputFile out(&w.bytes);
    write_stencil_frame(out, layer, place_stencil(s, p.origin, p.size));
    out.flush();
  }
  return w;
}

Written ec_frame(const LayerFile& layer, const Panel& p) { return stencil_frame(layer, p); }
Written placeall_frame(const LayerFile& layer, const Panel& p) { return stencil_frame(layer, p); }

/// The centres of the slots' half circles as (x, y): each arc ends at x and turns about x - I.
std::vector<std::pair<int64_t, int64_t>> slot_centres(const std::string& bytes) {
  std::vector<std::pair<int64_t, int64_t>> result;
  for (size_t pos = 0; (pos = bytes.find("G75*\r\n", pos)) != std::string::npos;) {
    pos += 6;
    const std::string statement = bytes.substr(pos, bytes.find("\r\n", pos) + 2 - pos);
    int64_t x = 0, y = 0, i = 0;
    int length = 0;
    EXPECT_EQ(
        std::sscanf(statement.c_str(), "X%" SCNd64 "Y%" SCNd64 "I%" SCNd64 "J0D01*G01*\r\n%n", &x, &y, &i, &length), 3);
    EXPECT_EQ(static_cast<size_t>(length), statement.size()) << "the arc is not followed by G01* on its line";
    result.emplace_back(x - i, y);
  }
  return result;
}

TEST(EcStencilFrame, BottomEdgeHolesAndOutline) {
  // Holes 30 mm below the bottom rail's centre line, 60 mm apart about the panel's middle; the outline 20
  // mm beside and 49 mm below and above the panel (-20 mm converts to -19999 units).
  Panel p;
  p.frame = {FrameKind::EC, Edge::Bottom, 60};
  const Written w = ec_frame(make_layer(), p);
  EXPECT_EQ(w.bytes,
            "D11*\r\nX20000Y-27500D03*\r\nX80000Y-27500D03*\r\n"
            "G01*\r\nD12*\r\nX-19999Y-48999D02*\r\nX120000Y-48999D01*\r\nX120000Y129000D01*\r\n"
            "X-19999Y129000D01*\r\nX-19999Y-48999D01*\r\n");
  EXPECT_EQ(w.messages, "INFO: Stencil size: 140.00 x 178.00 mm.\n");
}

TEST(EcStencilFrame, EdgesPlaceHolesAndSwapMargins) {
  struct Case {
    const char* name;
    Panel panel;
    const char* holes;
    const char* outline_start;  // the lower-left corner
    const char* message;
  };
  Panel top;
  top.frame = {FrameKind::EC, Edge::Top, 60};
  Panel left;
  left.frame = {FrameKind::EC, Edge::Left, 40};
  Panel right = left;
  right.frame.edge = Edge::Right;
  // Rail centre lines at -47499 and -12498 units: their odd sum halves toward zero to -29998.
  Panel odd;
  odd.origin = {-50, 0};
  odd.size = {40.001, 80};
  odd.frame = {FrameKind::EC, Edge::Bottom, 20};
  const Case cases[] = {
      {"top", top, "X20000Y107500D03*\r\nX80000Y107500D03*\r\n", "X-19999Y-48999D02*",
       "INFO: Stencil size: 140.00 x 178.00 mm.\n"},
      {"left", left, "X-27500Y20000D03*\r\nX-27500Y60000D03*\r\n", "X-48999Y-19999D02*",
       "INFO: Stencil size: 198.00 x 120.00 mm.\n"},
      {"right", right, "X127500Y20000D03*\r\nX127500Y60000D03*\r\n", "X-48999Y-19999D02*",
       "INFO: Stencil size: 198.00 x 120.00 mm.\n"},
      {"odd midpoint", odd, "X-39998Y-27500D03*\r\nX-19998Y-27500D03*\r\n", "X-69999Y-48999D02*",
       "INFO: Stencil size: 80.00 x 178.00 mm.\n"},
  };
  for (const Case& c : cases) {
    const Written w = ec_frame(make_layer(), c.panel);
    EXPECT_EQ(w.bytes.substr(0, w.bytes.find("G01*")), std::string("D11*\r\n") + c.holes) << c.name;
    EXPECT_NE(w.bytes.find(std::string("D12*\r\n") + c.outline_start), std::string::npos) << c.name;
    EXPECT_EQ(w.messages, c.message) << c.name;
  }
}

TEST(EcStencilFrame, NoEdgeOrNoAperture) {
  // Without a rail for the holes there is no place for the stencil: nothing is written or reported.
  Panel no_edge;
  no_edge.frame = {FrameKind::EC, Edge::None, 60};
  const Written none = ec_frame(make_layer(), no_edge);
  EXPECT_EQ(none.bytes, "");
  EXPECT_EQ(none.messages, "");

  // A layer without the hole aperture still gets its outline, and never a flash with another aperture.
  Panel bottom;
  bottom.frame = {FrameKind::EC, Edge::Bottom, 60};
  const Written outline_only = ec_frame(make_layer({"%FSLAX33Y33*%", "%MOMM*%", "%ADD12C,0.1000*%"}), bottom);
  EXPECT_EQ(outline_only.bytes.rfind("G01*\r\nD12*\r\n", 0), 0u) << outline_only.bytes;
  EXPECT_EQ(outline_only.bytes.find("D03*"), std::string::npos);
}

TEST(PlaceAllStencilFrame, ThreeSlotsOnEachEdge) {
  // Slot centres at 0, 50 and 100 mm; each slot 5 mm wide and 8 mm deep, the half circle written with
  // G01* on the same line. The halvings drop remainders, so the top slots sit one unit right.
  Panel p;
  p.frame = {FrameKind::PlaceAll, Edge::None, 50};
  const Written w = placeall_frame(make_layer(), p);
  EXPECT_EQ(w.bytes,
            "G01*\r\nD12*\r\nX-19999Y-49999D02*\r\n"
            "X-2500Y-49999D01*\r\nX-2500Y-44499D01*\r\nG02*\r\nG75*\r\nX2500Y-44499I2500J0D01*G01*\r\n"
            "X2500Y-49999D01*\r\n"
            "X47500Y-49999D01*\r\nX47500Y-44499D01*\r\nG02*\r\nG75*\r\nX52500Y-44499I2500J0D01*G01*\r\n"
            "X52500Y-49999D01*\r\n"
            "X97500Y-49999D01*\r\nX97500Y-44499D01*\r\nG02*\r\nG75*\r\nX102500Y-44499I2500J0D01*G01*\r\n"
            "X102500Y-49999D01*\r\n"
            "X120000Y-49999D01*\r\nX120000Y130000D01*\r\n"
            "X102501Y130000D01*\r\nX102501Y124500D01*\r\nG02*\r\nG75*\r\nX97501Y124500I-2500J0D01*G01*\r\n"
            "X97501Y130000D01*\r\n"
            "X52501Y130000D01*\r\nX52501Y124500D01*\r\nG02*\r\nG75*\r\nX47501Y124500I-2500J0D01*G01*\r\n"
            "X47501Y130000D01*\r\n"
            "X2501Y130000D01*\r\nX2501Y124500D01*\r\nG02*\r\nG75*\r\nX-2499Y124500I-2500J0D01*G01*\r\n"
            "X-2499Y130000D01*\r\n"
            "X-19999Y130000D01*\r\nX-19999Y-49999D01*\r\n");
  EXPECT_EQ(w.messages, "INFO: Stencil size: 140.00 x 180.00 mm.\n");
}

TEST(PlaceAllStencilFrame, SlotCountPitchAndUnits) {
  using Centres = std::vector<std::pair<int64_t, int64_t>>;
  struct Case {
    const char* name;
    Header header;
    Panel panel;
    Centres expected;
  };
  Panel wide_pitch;  // 200 mm is beyond the 130 mm that can hold slots: one slot in the middle
  wide_pitch.frame = {FrameKind::PlaceAll, Edge::None, 200};
  Panel inch;
  inch.frame = {FrameKind::PlaceAll, Edge::None, 50};
  Panel no_pitch;  // a pitch that cannot space slots gives one slot rather than endless ones
  no_pitch.frame = {FrameKind::PlaceAll, Edge::None, 0};
  const Case cases[] = {
      {"wide pitch", kMetric, wide_pitch, {{50000, -44499}, {50001, 124500}}},
      // 2.5 mm is 984 units at 4 inch decimals, 50 mm 19685, the slot's straight part 3150 - 984.
      {"inch",
       kInch,
       inch,
       {{0, -17518}, {19685, -17518}, {39370, -17518}, {39371, 49015}, {19686, 49015}, {1, 49015}}},
      {"no pitch", kMetric, no_pitch, {{50000, -44499}, {50001, 124500}}},
  };
  for (const Case& c : cases) {
    const Written w = placeall_frame(make_layer(c.header), c.panel);
    EXPECT_EQ(slot_centres(w.bytes), c.expected) << c.name;
  }
}

TEST(PlaceAllStencilFrame, AbsurdPanelWidthStaysBounded) {
  // The right end saturates at the 32-bit maximum; the slots never outnumber what the outline holds at the
  // pitch (11 mm is 11000000 units at 6 decimals), so the count and the arithmetic stay bounded.
  Panel p;
  p.size = {1e300, 80};
  p.frame = {FrameKind::PlaceAll, Edge::None, 11};
  const Written w = placeall_frame(make_layer({"%FSLAX46Y46*%", "%MOMM*%", "%ADD12C,0.1000*%"}), p);
  const auto centres = slot_centres(w.bytes);
  const int64_t outline = int64_t{INT32_MAX} + 20000000 - 1;
  ASSERT_EQ(centres.size(), 2 * static_cast<size_t>(outline / 11000000 + 1));
  EXPECT_GE(centres.front().first, -20000000);
  EXPECT_LE(centres[centres.size() / 2 - 1].first, int64_t{INT32_MAX});
}

}  // namespace
}  // namespace kestrow
