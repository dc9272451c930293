#pragma once
// Drawing one Gerber layer (RS-274X) as an SVG group in millimetres.

#include <string>
#include <string_view>
#include <vector>

namespace kestrow::preview {

/// A rectangle in millimetres; empty until something is added.
struct Box {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  bool empty = true;

  void add(double x, double y, double margin = 0);
  void add(const Box& other);
  double width() const { return empty ? 0 : max_x - min_x; }
  double height() const { return empty ? 0 : max_y - min_y; }
};

/// One interpolated stroke outside a region, in millimetres: a line, or an arc around (cx, cy).
/// A full circle has its start equal to its end.
struct Draw {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  bool arc = false;
  bool counterclockwise = false;
  double cx = 0;
  double cy = 0;
};

/// A Gerber layer drawn as SVG. `svg` is one `<g id="<id>">` element holding its own `<defs>` (aperture
/// shapes, polarity masks, all with ids starting with `<id>-`); it fills and strokes with `currentColor`,
/// in Gerber's coordinates (millimetres, y up: the page's transform turns it over).
struct RenderedLayer {
  std::string id;
  std::string svg;
  /// Where the layer draws (coordinates with the apertures' sizes, macros by their coordinates only).
  Box bounds;
  /// Every D01 stroke outside regions: what an outline layer is made of.
  std::vector<Draw> draws;
  /// What was read but not drawn (image polarity, block apertures, ...), one line each.
  std::vector<std::string> warnings;
};

/// Renders the Gerber bytes `bytes`. `id` must be a valid XML id, unique in the document. Bad input
/// never stops it: what cannot be read is skipped (and noted in warnings where it matters).
RenderedLayer render_gerber(std::string_view bytes, const std::string& id);

}  // namespace kestrow::preview
