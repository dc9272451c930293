#include "preview/preview_document.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

constexpr double margin = 5;  // around everything, millimetres
constexpr double title_height = 8;
constexpr double caption_height = 6;
constexpr double side_gap = 10;  // between the two sides

constexpr const char* page_colour = "#ffffff";
constexpr const char* substrate_colour = "#c2b280";
constexpr const char* copper_colour = "#c8902e";
constexpr const char* mask_colour = "#146b34";
constexpr const char* mask_opacity = "0.78";
constexpr const char* legend_colour = "#f7f7f2";
constexpr const char* paste_colour = "#a0a4a8";
constexpr const char* vcut_colour = "#d42020";
constexpr const char* text_colour = "#202020";

bool on_side(Side layer, Side side) { return layer == Side::Both || layer == side; }

/// The panel's extent from the layers when the scene does not give it.
Box scene_extent(const PreviewScene& scene) {
  if (!scene.panel.empty) return scene.panel;
  Box box;
  for (const PreviewLayer& layer : scene.board_layers) {
    if (layer.layer.bounds.empty) continue;
    for (const Placement& copy : scene.copies) {
      box.add(layer.layer.bounds.min_x + copy.x, layer.layer.bounds.min_y + copy.y);
      box.add(layer.layer.bounds.max_x + copy.x, layer.layer.bounds.max_y + copy.y);
    }
  }
  for (const PreviewLayer& layer : scene.panel_layers) box.add(layer.layer.bounds);
  if (box.empty) box.add(0, 0);
  return box;
}

std::string use(const std::string& id, const std::string& attributes = {}) {
  return "<use href=\"#" + id + "\"" + attributes + "/>";
}

/// The copies when they make a full, evenly spaced grid. Each side's board layers of a role are then drawn
/// once into a pattern tile, and a rectangle over the grid is filled with it: browsers draw a pattern's tile
/// once, however many copies show it, where they would draw every placed copy anew.
struct Grid {
  double x = 0;  // the first copy's placement
  double y = 0;
  double step_x = 0;  // the pitch
  double step_y = 0;
  int columns = 1;
  int rows = 1;
};

/// The distinct values of `values` (within a hundredth of a micrometre), in order.
std::vector<double> distinct(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> out;
  for (double v : values)
    if (out.empty() || v - out.back() > 1e-5) out.push_back(v);
  return out;
}

/// The step between `values` when they are evenly spaced (0 for a single value), else nothing.
std::optional<double> even_step(const std::vector<double>& values) {
  if (values.size() == 1) return 0.0;
  double step = values[1] - values[0];
  for (size_t i = 1; i < values.size(); ++i)
    if (std::fabs(values[i] - values[i - 1] - step) > 1e-5) return std::nullopt;
  return step;
}

/// The grid of the scene's copies; none when they are not every place of an evenly spaced grid once.
std::optional<Grid> grid_of(const PreviewScene& scene) {
  if (scene.copies.empty()) return std::nullopt;
  std::vector<double> xs;
  std::vector<double> ys;
  for (const Placement& copy : scene.copies) {
    xs.push_back(copy.x);
    ys.push_back(copy.y);
  }
  xs = distinct(std::move(xs));
  ys = distinct(std::move(ys));
  if (xs.size() * ys.size() != scene.copies.size()) return std::nullopt;
  std::set<std::pair<size_t, size_t>> seen;
  for (const Placement& copy : scene.copies) {
    size_t i = std::lower_bound(xs.begin(), xs.end(), copy.x - 1e-5) - xs.begin();
    size_t j = std::lower_bound(ys.begin(), ys.end(), copy.y - 1e-5) - ys.begin();
    if (!seen.insert({i, j}).second) return std::nullopt;
  }
  auto step_x = even_step(xs);
  auto step_y = even_step(ys);
  if (!step_x || !step_y) return std::nullopt;
  return Grid{xs[0], ys[0], *step_x, *step_y, static_cast<int>(xs.size()), static_cast<int>(ys.size())};
}

/// How a drawing of `extent` (board coordinates) fills one axis of the grid: a tile of `span` copies'
/// steps, `first` from a copy's placement to its tile's edge, so the drawing sits in the tile's middle.
/// A drawing reaching over its neighbours (legend text beside the board) needs tiles of several steps,
/// and as many patterns, each showing every span-th copy.
struct Tiles {
  int span = 1;
  double size = 0;
  double first = 0;
};

Tiles tiles_for(double min, double max, double step, int count) {
  constexpr double margin = 0.1;  // keeps the edges' smoothing inside the tile
  double width = max - min + 2 * margin;
  Tiles t;
  if (count > 1 && step > 0) {
    t.span = static_cast<int>(std::clamp(std::ceil(width / step - 1e-9), 1.0, static_cast<double>(count)));
    // A drawing wider than the whole grid still fits one tile as wide as the grid plus the drawing.
    t.size = std::max(t.span * step, width);
  } else {
    t.size = width;
  }
  t.first = min - (t.size - (max - min)) / 2;
  return t;
}

/// The colour a role's pattern draws with: a pattern's content takes its colour from the pattern, not from
/// where the group is used, so each role's tile is coloured where it is defined.
const char* role_colour(LayerRole role) {
  switch (role) {
    case LayerRole::Copper: return copper_colour;
    case LayerRole::Mask: return "#000";  // drawn only into the mask that opens the solder mask
    case LayerRole::Legend: return legend_colour;
    case LayerRole::Paste: return paste_colour;
    case LayerRole::Drills: return page_colour;
    case LayerRole::Outline: break;  // never tiled
  }
  return substrate_colour;
}

/// The patterns and rectangles that draw `tile` (uses of board layers, board coordinates, whose drawing
/// covers `box`) at every copy of `grid`, coloured `colour`; the patterns go to `defs`.
std::string tiled(const std::string& tile, const Box& box, const Grid& grid, const std::string& id, const char* colour,
                  std::string& defs) {
  Tiles across = tiles_for(box.min_x, box.max_x, grid.step_x, grid.columns);
  Tiles up = tiles_for(box.min_y, box.max_y, grid.step_y, grid.rows);
  std::string rects;
  for (int a = 0; a < across.span; ++a) {
    for (int b = 0; b < up.span; ++b) {
      int columns = (grid.columns - a + across.span - 1) / across.span;
      int rows = (grid.rows - b + up.span - 1) / up.span;
      std::string name = id + "-tile";
      if (across.span > 1 || up.span > 1) name += std::to_string(a) + '-' + std::to_string(b);
      double x = grid.x + a * grid.step_x + across.first;
      double y = grid.y + b * grid.step_y + up.first;
      defs += "<pattern id=\"" + name + "\" patternUnits=\"userSpaceOnUse\" x=\"" + number_text(x) + "\" y=\"" +
              number_text(y) + "\" width=\"" + number_text(across.size) + "\" height=\"" + number_text(up.size) +
              "\" color=\"" + colour + "\"><g transform=\"translate(" + number_text(-across.first) + ' ' +
              number_text(-up.first) + ")\">" + tile + "</g></pattern>";
      rects += "<rect x=\"" + number_text(x) + "\" y=\"" + number_text(y) + "\" width=\"" +
               number_text(across.size * columns) + "\" height=\"" + number_text(up.size * rows) + "\" fill=\"url(#" +
               name + ")\"/>";
    }
  }
  return rects;
}

/// A group `id` with every layer of `role` on `side`: board layers at every copy (by tiled patterns when the
/// copies make a `grid`, else one `<use>` per copy), panel layers once. `defs` receives the patterns.
/// Empty when there is no such layer.
std::string role_group(const PreviewScene& scene, LayerRole role, Side side, const std::string& id,
                       const std::optional<Grid>& grid, std::string& defs) {
  std::string inner;
  std::string tile;
  Box box;
  for (const PreviewLayer& layer : scene.board_layers) {
    if (layer.role != role || !on_side(layer.side, side)) continue;
    // The substrate is drawn in two colours (board and solder mask), which a pattern cannot take.
    if (grid && role != LayerRole::Outline) {
      tile += use(layer.layer.id);
      box.add(layer.layer.bounds);
      continue;
    }
    for (const Placement& copy : scene.copies) {
      std::string place;
      if (copy.x != 0 || copy.y != 0)
        place = " transform=\"translate(" + number_text(copy.x) + ' ' + number_text(copy.y) + ")\"";
      inner += use(layer.layer.id, place);
    }
  }
  if (!tile.empty() && !box.empty) inner += tiled(tile, box, *grid, id, role_colour(role), defs);
  for (const PreviewLayer& layer : scene.panel_layers)
    if (layer.role == role && on_side(layer.side, side)) inner += use(layer.layer.id);
  if (inner.empty()) return {};
  return "<g id=\"" + id + "\">" + inner + "</g>";
}

std::string rounded(double value) { return number_text(std::round(value * 100) / 100); }

/// The drawing of one side in panel coordinates; `defs` receives its groups, patterns and masks.
std::string side_drawing(const PreviewScene& scene, Side side, const Box& extent, const std::optional<Grid>& grid,
                         std::string& defs) {
  std::string name = side == Side::Top ? "top" : "bottom";
  std::string big = " x=\"" + number_text(extent.min_x - 1) + "\" y=\"" + number_text(extent.min_y - 1) +
                    "\" width=\"" + number_text(extent.width() + 2) + "\" height=\"" +
                    number_text(extent.height() + 2) + "\"";
  std::string body;
  auto group = [&](LayerRole role, const char* what) {
    return role_group(scene, role, side, "p-" + name + "-" + what, grid, defs);
  };

  std::string substrate = group(LayerRole::Outline, "substrate");
  if (substrate.empty())
    substrate = "<g id=\"p-" + name + "-substrate\"><rect x=\"" + number_text(extent.min_x) + "\" y=\"" +
                number_text(extent.min_y) + "\" width=\"" + number_text(extent.width()) + "\" height=\"" +
                number_text(extent.height()) + "\" fill=\"currentColor\"/></g>";
  defs += substrate;
  body += use("p-" + name + "-substrate", std::string(" color=\"") + substrate_colour + '"');

  std::string copper = group(LayerRole::Copper, "copper");
  if (!copper.empty()) {
    defs += copper;
    body += use("p-" + name + "-copper", std::string(" color=\"") + copper_colour + '"');
  }

  std::string mask = group(LayerRole::Mask, "mask");
  if (!mask.empty()) {
    // The solder mask covers the substrate except where the mask layer opens it.
    defs += mask;
    defs += "<mask id=\"p-" + name + "-openings\" maskUnits=\"userSpaceOnUse\"" + big + "><rect" + big +
            " fill=\"#fff\"/>" + use("p-" + name + "-mask", " color=\"#000\"") + "</mask>";
    body += "<g mask=\"url(#p-" + name + "-openings)\" opacity=\"" + mask_opacity + "\">" +
            use("p-" + name + "-substrate", std::string(" color=\"") + mask_colour + '"') + "</g>";
  }

  if (scene.show_paste) {
    std::string paste = group(LayerRole::Paste, "paste");
    if (!paste.empty()) {
      defs += paste;
      body += use("p-" + name + "-paste", std::string(" color=\"") + paste_colour + '"');
    }
  }

  std::string legend = group(LayerRole::Legend, "legend");
  if (!legend.empty()) {
    defs += legend;
    body += use("p-" + name + "-legend", std::string(" color=\"") + legend_colour + '"');
  }

  for (const VCutLine& line : scene.vcuts)
    body += "<path fill=\"none\" stroke=\"" + std::string(vcut_colour) +
            "\" stroke-width=\"0.3\" stroke-dasharray=\"2 1\" d=\"M" + number_text(line.x0) + ' ' +
            number_text(line.y0) + 'L' + number_text(line.x1) + ' ' + number_text(line.y1) + "\"/>";

  // Holes go through everything: the page shows through them, so they are drawn last in the page's colour.
  std::string holes = group(LayerRole::Drills, "holes");
  if (!holes.empty()) {
    defs += holes;
    body += use("p-" + name + "-holes", std::string(" color=\"") + page_colour + '"');
  }
  return body;
}

}  // namespace

std::string preview_document(const PreviewScene& scene) {
  Box extent = scene_extent(scene);
  double w = extent.width();
  double h = extent.height();
  double page_w = margin * 2 + w * 2 + side_gap;
  double page_h = margin * 2 + title_height + caption_height + h;
  double top_x = margin;
  double bottom_x = margin + w + side_gap;
  double view_y = margin + title_height + caption_height;

  std::string defs;
  for (const auto* layers : {&scene.board_layers, &scene.panel_layers})
    for (const PreviewLayer& layer : *layers)
      if (layer.role != LayerRole::Paste || scene.show_paste) defs += layer.layer.svg;
  std::optional<Grid> grid = grid_of(scene);
  std::string top = side_drawing(scene, Side::Top, extent, grid, defs);
  std::string bottom = side_drawing(scene, Side::Bottom, extent, grid, defs);

  std::string title = scene.board_name.empty() ? std::string("board") : scene.board_name;
  const std::string count = !scene.count_text.empty()
                                ? scene.count_text
                                : std::to_string(scene.columns) + " \xc3\x97 " + std::to_string(scene.rows);
  title += " \xe2\x80\x94 " + count + " \xe2\x80\x94 panel " + rounded(w) + " \xc3\x97 " + rounded(h) + " mm";

  std::string out;
  out.reserve(defs.size() + top.size() + bottom.size() + 2048);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // The picture fits the window it is opened in, whatever the panel's size.
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" height=\"100%\" viewBox=\"0 0 " +
         number_text(page_w) + ' ' + number_text(page_h) + "\">\n";
  out += "<title>";
  append_escaped(out, title);
  out += "</title>\n<defs>" + defs + "</defs>\n";
  out += std::string("<rect width=\"100%\" height=\"100%\" fill=\"") + page_colour + "\"/>\n";
  out += std::string("<g fill=\"") + text_colour + "\" font-family=\"sans-serif\">";
  out += "<text x=\"" + number_text(margin) + "\" y=\"" + number_text(margin + 5) + "\" font-size=\"5\">";
  append_escaped(out, title);
  out += "</text>";
  out += "<text x=\"" + number_text(top_x) + "\" y=\"" + number_text(view_y - 2) + "\" font-size=\"3.5\">top</text>";
  out += "<text x=\"" + number_text(bottom_x) + "\" y=\"" + number_text(view_y - 2) +
         "\" font-size=\"3.5\">bottom (seen from below)</text></g>\n";
  // Gerber's y points up; the page's down. The bottom side is also turned over left to right.
  out += "<g transform=\"matrix(1 0 0 -1 " + number_text(top_x - extent.min_x) + ' ' +
         number_text(view_y + extent.max_y) + ")\">" + top + "</g>\n";
  out += "<g transform=\"matrix(-1 0 0 -1 " + number_text(bottom_x + extent.max_x) + ' ' +
         number_text(view_y + extent.max_y) + ")\">" + bottom + "</g>\n";
  out += "</svg>\n";
  return out;
}

}  // namespace kestrow::preview
