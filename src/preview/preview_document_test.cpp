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
      layer(LayerRole::copper, Side::top, "top-copper"), layer(LayerRole::copper, Side::bottom, "bottom-copper"),
      layer(LayerRole::mask, Side::top, "top-mask"),     layer(LayerRole::legend, Side::top, "top-legend"),
      layer(LayerRole::paste, Side::top, "top-paste"),   layer(LayerRole::drills, Side::both, "holes")};
  s.panel_layers = {layer(LayerRole::outline, Side::both, "panel-outline"),
                    layer(LayerRole::drills, Side::both, "rail-holes")};
  s.panel_layers[0].layer.bounds = Box{};
  s.panel_layers[0].layer.bounds.add(0, 0);
  s.panel_layers[0].layer.bounds.add(136, 74);
  return s;
}

TEST(PreviewDocument, EachLayerOnceAndEveryCopyByUse) {
  std::string svg = preview_document(scene());
  for (const char* id :
       {"top-copper", "bottom-copper", "top-mask", "top-legend", "holes", "panel-outline", "rail-holes"})
    EXPECT_EQ(count(svg, std::string("<g id=\"") + id + "\">"), 1u) << id;
  EXPECT_EQ(count(svg, "<use href=\"#top-copper\""), 6u);
  EXPECT_EQ(count(svg, "<use href=\"#holes\""), 12u);  // under both sides
  EXPECT_EQ(count(svg, "<use href=\"#panel-outline\"/>"), 2u);
  EXPECT_NE(svg.find("<use href=\"#top-copper\" transform=\"translate(89 37)\"/>"), std::string::npos);
  EXPECT_EQ(svg.find("top-paste\""), std::string::npos);  // paste only when asked
  PreviewScene with_paste = scene();
  with_paste.show_paste = true;
  EXPECT_EQ(count(preview_document(with_paste), "<use href=\"#top-paste\""), 6u);
}

TEST(PreviewDocument, TitleSidesAndHoles) {
  std::string svg = preview_document(scene());
  EXPECT_NE(svg.find("board &amp; co \xe2\x80\x94 3 \xc3\x97 2 \xe2\x80\x94 panel 136 \xc3\x97 74 mm</text>"),
            std::string::npos);
  // Page: 5 mm margins, two sides of 136 mm with 10 mm between; 8 + 6 mm of title and captions.
  EXPECT_NE(svg.find("width=\"292mm\" height=\"98mm\" viewBox=\"0 0 292 98\""), std::string::npos)
      << svg.substr(0, 300);
  // Top side from above with y turned up; bottom side mirrored left to right as well.
  EXPECT_NE(svg.find("<g transform=\"matrix(1 0 0 -1 5 93)\"><g mask=\"url(#p-top-drilled)\">"), std::string::npos);
  EXPECT_NE(svg.find("<g transform=\"matrix(-1 0 0 -1 287 93)\"><g mask=\"url(#p-bottom-drilled)\">"),
            std::string::npos);
  // Solder mask covers the substrate except at the openings; the bottom has no mask layer, so none.
  EXPECT_NE(svg.find("<mask id=\"p-top-openings\""), std::string::npos);
  EXPECT_EQ(svg.find("<mask id=\"p-bottom-openings\""), std::string::npos);
  EXPECT_NE(svg.find("<g id=\"p-top-substrate\"><use href=\"#panel-outline\"/></g>"), std::string::npos);
}

TEST(PreviewDocument, WithoutOutlineOrHolesTheBoardIsARectangle) {
  PreviewScene s;
  s.copies = {{0, 0}};
  s.board_layers = {layer(LayerRole::copper, Side::top, "cu")};
  std::string svg = preview_document(s);
  EXPECT_NE(svg.find("<g id=\"p-top-substrate\"><rect x=\"0\" y=\"0\" width=\"40\" height=\"30\""), std::string::npos);
  EXPECT_EQ(svg.find("drilled"), std::string::npos);
  s.vcuts = {{0, 10, 40, 10}};
  EXPECT_EQ(count(preview_document(s), "stroke-dasharray=\"2 1\" d=\"M0 10L40 10\""), 2u);
}

}  // namespace
}  // namespace kestrow::preview
