#include "preview/preview_document.h"

#include <cmath>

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

bool on_side(Side layer, Side side) { return layer == Side::both || layer == side; }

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

/// A group `id` with every layer of `role` on `side`: board layers at every copy, panel layers once.
/// Empty when there is no such layer.
std::string role_group(const PreviewScene& scene, LayerRole role, Side side, const std::string& id) {
  std::string inner;
  for (const PreviewLayer& layer : scene.board_layers) {
    if (layer.role != role || !on_side(layer.side, side)) continue;
    for (const Placement& copy : scene.copies) {
      std::string place;
      if (copy.x != 0 || copy.y != 0)
        place = " transform=\"translate(" + number_text(copy.x) + ' ' + number_text(copy.y) + ")\"";
      inner += use(layer.layer.id, place);
    }
  }
  for (const PreviewLayer& layer : scene.panel_layers)
    if (layer.role == role && on_side(layer.side, side)) inner += use(layer.layer.id);
  if (inner.empty()) return {};
  return "<g id=\"" + id + "\">" + inner + "</g>";
}

std::string rounded(double value) { return number_text(std::round(value * 100) / 100); }

/// The drawing of one side in panel coordinates; `defs` receives its groups and masks.
std::string side_drawing(const PreviewScene& scene, Side side, const Box& extent, std::string& defs) {
  std::string name = side == Side::top ? "top" : "bottom";
  std::string big = " x=\"" + number_text(extent.min_x - 1) + "\" y=\"" + number_text(extent.min_y - 1) +
                    "\" width=\"" + number_text(extent.width() + 2) + "\" height=\"" +
                    number_text(extent.height() + 2) + "\"";
  std::string body;

  std::string substrate = role_group(scene, LayerRole::outline, side, "p-" + name + "-substrate");
  if (substrate.empty())
    substrate = "<g id=\"p-" + name + "-substrate\"><rect x=\"" + number_text(extent.min_x) + "\" y=\"" +
                number_text(extent.min_y) + "\" width=\"" + number_text(extent.width()) + "\" height=\"" +
                number_text(extent.height()) + "\" fill=\"currentColor\"/></g>";
  defs += substrate;
  body += use("p-" + name + "-substrate", std::string(" color=\"") + substrate_colour + '"');

  std::string copper = role_group(scene, LayerRole::copper, side, "p-" + name + "-copper");
  if (!copper.empty()) {
    defs += copper;
    body += use("p-" + name + "-copper", std::string(" color=\"") + copper_colour + '"');
  }

  std::string mask = role_group(scene, LayerRole::mask, side, "p-" + name + "-mask");
  if (!mask.empty()) {
    // The solder mask covers the substrate except where the mask layer opens it.
    defs += mask;
    defs += "<mask id=\"p-" + name + "-openings\" maskUnits=\"userSpaceOnUse\"" + big + "><rect" + big +
            " fill=\"#fff\"/>" + use("p-" + name + "-mask", " color=\"#000\"") + "</mask>";
    body += "<g mask=\"url(#p-" + name + "-openings)\" opacity=\"" + mask_opacity + "\">" +
            use("p-" + name + "-substrate", std::string(" color=\"") + mask_colour + '"') + "</g>";
  }

  if (scene.show_paste) {
    std::string paste = role_group(scene, LayerRole::paste, side, "p-" + name + "-paste");
    if (!paste.empty()) {
      defs += paste;
      body += use("p-" + name + "-paste", std::string(" color=\"") + paste_colour + '"');
    }
  }

  std::string legend = role_group(scene, LayerRole::legend, side, "p-" + name + "-legend");
  if (!legend.empty()) {
    defs += legend;
    body += use("p-" + name + "-legend", std::string(" color=\"") + legend_colour + '"');
  }

  for (const VCutLine& line : scene.vcuts)
    body += "<path fill=\"none\" stroke=\"" + std::string(vcut_colour) +
            "\" stroke-width=\"0.3\" stroke-dasharray=\"2 1\" d=\"M" + number_text(line.x0) + ' ' +
            number_text(line.y0) + 'L' + number_text(line.x1) + ' ' + number_text(line.y1) + "\"/>";

  // Holes go through everything: the side is drawn under a mask that is black in every hole.
  std::string holes = role_group(scene, LayerRole::drills, side, "p-" + name + "-holes");
  if (holes.empty()) return body;
  defs += holes;
  defs += "<mask id=\"p-" + name + "-drilled\" maskUnits=\"userSpaceOnUse\"" + big + "><rect" + big +
          " fill=\"#fff\"/>" + use("p-" + name + "-holes", " color=\"#000\"") + "</mask>";
  return "<g mask=\"url(#p-" + name + "-drilled)\">" + body + "</g>";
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
      if (layer.role != LayerRole::paste || scene.show_paste) defs += layer.layer.svg;
  std::string top = side_drawing(scene, Side::top, extent, defs);
  std::string bottom = side_drawing(scene, Side::bottom, extent, defs);

  std::string title = scene.board_name.empty() ? std::string("board") : scene.board_name;
  title += " \xe2\x80\x94 " + std::to_string(scene.columns) + " \xc3\x97 " + std::to_string(scene.rows) +
           " \xe2\x80\x94 panel " + rounded(w) + " \xc3\x97 " + rounded(h) + " mm";

  std::string out;
  out.reserve(defs.size() + top.size() + bottom.size() + 2048);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number_text(page_w) + "mm\" height=\"" +
         number_text(page_h) + "mm\" viewBox=\"0 0 " + number_text(page_w) + ' ' + number_text(page_h) + "\">\n";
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
