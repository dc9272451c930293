#include "preview/preview_document.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow::preview {
namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

PreviewLayer layer(LayerRole role, Side side, const std::string& id) {
  PreviewLayer l{role, side, {}};
  l.layer.id = id;
  l.layer.svg = "<g id=\"" + id + "\"></g>";
  l.layer.bounds.add(0, 0);
  l.layer.bounds.add(40, 30);
  return l;
}

/// A 3 × 2 panel of a two-sided board with a panel frame layer and a rail hole.
PreviewScene scene() {
  PreviewScene s;
  s.board_name = "board & co";
  s.columns = 3;
  s.rows = 2;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) s.copies.push_back({5.0 + i * 42, 5.0 + j * 32});
  s.board_layers = {
      layer(LayerRole::Copper, Side::Top, "top-copper"), layer(LayerRole::Copper, Side::Bottom, "bottom-copper"),
      layer(LayerRole::Mask, Side::Top, "top-mask"),     layer(LayerRole::Legend, Side::Top, "top-legend"),
      layer(LayerRole::Paste, Side::Top, "top-paste"),   layer(LayerRole::Drills, Side::Both, "holes")};
  s.panel_layers = {layer(LayerRole::Outline, Side::Both, "panel-outline"),
                    layer(LayerRole::Drills, Side::Both, "rail-holes")};
  s.panel_layers[0].layer.bounds = Box{};
  s.panel_layers[0].layer.bounds.add(0, 0);
  s.panel_layers[0].layer.bounds.add(136, 74);
  return s;
}

TEST(PreviewDocument, EachLayerOnceAndTheGridFilledWithOneTile) {
  std::string svg = preview_document(scene());
  for (const char* id :
       {"top-copper", "bottom-copper", "top-mask", "top-legend", "holes", "panel-outline", "rail-holes"})
    EXPECT_EQ(count(svg, std::string("<g id=\"") + id + "\">"), 1u) << id;
  // Copies 42 × 32 mm apart, the 40 × 30 mm board in the middle of its tile; the grid is one rectangle.
  EXPECT_NE(svg.find("<pattern id=\"p-top-copper-tile\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"4\" width=\"42\" "
                     "height=\"32\" color=\"#c8902e\"><g transform=\"translate(1 1)\"><use href=\"#top-copper\"/>"
                     "</g></pattern>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<g id=\"p-top-copper\"><rect x=\"4\" y=\"4\" width=\"126\" height=\"64\" "
                     "fill=\"url(#p-top-copper-tile)\"/></g>"),
            std::string::npos);
  EXPECT_EQ(count(svg, "<use href=\"#top-copper\""), 1u);
  // Holes are cut on both sides in the page's colour; the mask's openings are drawn black into its mask.
  EXPECT_EQ(count(svg, "<use href=\"#holes\""), 2u);
  EXPECT_NE(svg.find("id=\"p-bottom-holes-tile\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"4\" width=\"42\" "
                     "height=\"32\" color=\"#ffffff\""),
            std::string::npos);
  EXPECT_NE(svg.find("id=\"p-top-mask-tile\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"4\" width=\"42\" "
                     "height=\"32\" color=\"#000\""),
            std::string::npos);
  EXPECT_NE(svg.find("<g id=\"p-top-holes\"><rect x=\"4\" y=\"4\" width=\"126\" height=\"64\" "
                     "fill=\"url(#p-top-holes-tile)\"/><use href=\"#rail-holes\"/></g>"),
            std::string::npos);
  EXPECT_EQ(count(svg, "<use href=\"#panel-outline\"/>"), 2u);
  EXPECT_EQ(svg.find("top-paste\""), std::string::npos);  // paste only when asked
  PreviewScene with_paste = scene();
  with_paste.show_paste = true;
  EXPECT_EQ(count(preview_document(with_paste), "<use href=\"#top-paste\""), 1u);
}

TEST(PreviewDocument, CopiesOffAnEvenGridArePlacedOneByOne) {
  struct Case {
    const char* name;
    void (*change)(PreviewScene&);
    size_t copies;
  };
  const Case cases[] = {
      {"uneven columns",
       [](PreviewScene& s) {
         s.copies[2].x += 1;
         s.copies[5].x += 1;
       },
       6},
      {"a copy missing", [](PreviewScene& s) { s.copies.pop_back(); }, 5},
      {"a copy twice", [](PreviewScene& s) { s.copies[5] = s.copies[4]; }, 6},
  };
  for (const Case& c : cases) {
    PreviewScene s = scene();
    c.change(s);
    std::string svg = preview_document(s);
    EXPECT_EQ(svg.find("<pattern"), std::string::npos) << c.name;
    EXPECT_EQ(count(svg, "<use href=\"#top-copper\""), c.copies) << c.name;
    EXPECT_NE(svg.find("<use href=\"#top-copper\" transform=\"translate(47 5)\"/>"), std::string::npos) << c.name;
  }
}

// Legend text beside the board reaches over the next copy: tiles of two steps, and two patterns, each
// showing every other row.
TEST(PreviewDocument, DrawingsReachingOverTheirNeighboursTakeTilesOfSeveralSteps) {
  PreviewScene s = scene();
  s.board_layers[0].layer.bounds.add(0, 45);
  std::string svg = preview_document(s);
  EXPECT_NE(svg.find("<pattern id=\"p-top-copper-tile0-0\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"-4.5\" "
                     "width=\"42\" height=\"64\" color=\"#c8902e\"><g transform=\"translate(1 9.5)\">"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<pattern id=\"p-top-copper-tile0-1\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"27.5\" "
                     "width=\"42\" height=\"64\""),
            std::string::npos);
  EXPECT_NE(svg.find("<g id=\"p-top-copper\"><rect x=\"4\" y=\"-4.5\" width=\"126\" height=\"64\" "
                     "fill=\"url(#p-top-copper-tile0-0)\"/><rect x=\"4\" y=\"27.5\" width=\"126\" height=\"64\" "
                     "fill=\"url(#p-top-copper-tile0-1)\"/></g>"),
            std::string::npos);
  EXPECT_EQ(count(svg, "<use href=\"#top-copper\""), 2u);
  // The other layers still fit one step.
  EXPECT_NE(svg.find("<pattern id=\"p-bottom-copper-tile\" patternUnits=\"userSpaceOnUse\" x=\"4\" y=\"4\""),
            std::string::npos);
}

TEST(PreviewDocument, TitleSidesAndHoles) {
  std::string svg = preview_document(scene());
  EXPECT_NE(svg.find("board &amp; co \xe2\x80\x94 3 \xc3\x97 2 \xe2\x80\x94 panel 136 \xc3\x97 74 mm</text>"),
            std::string::npos);
  // Page: 5 mm margins, two sides of 136 mm with 10 mm between; 8 + 6 mm of title and captions; it fits
  // the window.
  EXPECT_NE(svg.find("width=\"100%\" height=\"100%\" viewBox=\"0 0 292 98\""), std::string::npos) << svg.substr(0, 300);
  // Top side from above with y turned up; bottom side mirrored left to right as well. Holes come last.
  EXPECT_NE(svg.find("<g transform=\"matrix(1 0 0 -1 5 93)\"><use href=\"#p-top-substrate\""), std::string::npos);
  EXPECT_NE(svg.find("<g transform=\"matrix(-1 0 0 -1 287 93)\"><use href=\"#p-bottom-substrate\""), std::string::npos);
  EXPECT_NE(svg.find("<use href=\"#p-top-holes\" color=\"#ffffff\"/></g>\n<g transform=\"matrix(-1"),
            std::string::npos);
  EXPECT_NE(svg.find("<use href=\"#p-bottom-holes\" color=\"#ffffff\"/></g>\n</svg>"), std::string::npos);
  // Solder mask covers the substrate except at the openings; the bottom has no mask layer, so none.
  EXPECT_NE(svg.find("<mask id=\"p-top-openings\""), std::string::npos);
  EXPECT_EQ(svg.find("<mask id=\"p-bottom-openings\""), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"p-top-substrate\"><use href=\"#panel-outline\"/></g>"), std::string::npos);
}

TEST(PreviewDocument, WithoutOutlineOrHolesTheBoardIsARectangle) {
  PreviewScene s;
  s.copies = {{0, 0}};
  s.board_layers = {layer(LayerRole::Copper, Side::Top, "cu")};
  std::string svg = preview_document(s);
  EXPECT_NE(svg.find("<g id=\"p-top-substrate\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"30\""), std::string::npos);
  EXPECT_EQ(svg.find("holes"), std::string::npos);
  s.vcuts = {{0, 10, 40, 10}};
  EXPECT_EQ(count(preview_document(s), "stroke-dasharray=\"2 1\" d=\"M0 10L40 10\""), 2u);
}

}  // namespace
}  // namespace kestrow::preview
