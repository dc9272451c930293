/*
 * Builds the SVG picture of a panel. panel_preview fills a scene from the layout (frame, copy
 * offsets, V-cut lines) and then walks the store's files in order. Each shown layer is rendered
 * once from its board part and once from its panel part, while the profile's written outline
 * becomes the substrate. files_preview builds the same kind of scene from the whole written files
 * of several designs, with no repeated board. role_of maps each layer kind to its role and side,
 * and rendering warnings are reported with the file's name.
 */
#include "driver/panel_preview.h"

#include <optional>

#include "driver/output_names.h"
#include "excellon/drill_writer.h"
#include "gerber/layer_copy.h"
#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/report.h"
#include "preview/drill_holes.h"
#include "preview/outline_substrate.h"
#include "preview/preview_document.h"

namespace kestrow {

namespace {

using preview::LayerRole;
using preview::PreviewLayer;
using preview::RenderedLayer;
using preview::Side;

/// What a layer of the given kind is in the picture; nothing for the layers it does not show (inner
/// copper, the profile as a board layer, files of unknown function).
std::optional<PreviewLayer> role_of(LayerKind kind) {
  switch (kind) {
    case LayerKind::CopperTop: return PreviewLayer{LayerRole::Copper, Side::Top, {}};
    case LayerKind::CopperBottom: return PreviewLayer{LayerRole::Copper, Side::Bottom, {}};
    case LayerKind::SoldermaskTop: return PreviewLayer{LayerRole::Mask, Side::Top, {}};
    case LayerKind::SoldermaskBottom: return PreviewLayer{LayerRole::Mask, Side::Bottom, {}};
    case LayerKind::LegendTop: return PreviewLayer{LayerRole::Legend, Side::Top, {}};
    case LayerKind::LegendBottom: return PreviewLayer{LayerRole::Legend, Side::Bottom, {}};
    case LayerKind::PasteTop: return PreviewLayer{LayerRole::Paste, Side::Top, {}};
    case LayerKind::PasteBottom: return PreviewLayer{LayerRole::Paste, Side::Bottom, {}};
    // Plated and non-plated drills are drawn alike, as holes through both sides.
    case LayerKind::PlatedDrill:
    case LayerKind::NonPlatedDrill: return PreviewLayer{LayerRole::Drills, Side::Both, {}};
    default: return std::nullopt;
  }
}

/// The board's layer as the panel file holds its first copy (which is not shifted): header, body, end.
std::string board_part(const LayerFile& file) {
  std::string bytes;
  OutputFile out(&bytes);
  // The copy is written at offset 0,0 (a default BoardCopy for drills), so the board's picture
  // stays in the board's own coordinates and can be placed at every copy offset.
  write_header(out, file);
  if (file.type == FileType::Gerber) {
    write_layer_copy(out, file, 0.0, 0.0);
    write_end_of_file(out);
  } else {
    drill_write_board(out, file, BoardCopy{});
    drill_write_end(out);
  }
  out.close();
  return bytes;
}

// Gerber bytes are rendered directly; drill bytes are first read into holes, and the reader's
// warnings are appended to the rendering's own so that one report covers both.
RenderedLayer rendered(const LayerFile& file, const std::string& bytes, const std::string& id) {
  if (file.type == FileType::Gerber) return preview::render_gerber(bytes, id);
  preview::DrillHoles holes = preview::read_drill_holes(bytes);
  RenderedLayer layer = preview::render_holes(holes.holes, id);
  layer.warnings.insert(layer.warnings.end(), holes.warnings.begin(), holes.warnings.end());
  return layer;
}

void report_warnings(const LayerFile& file, const RenderedLayer& layer) {
  for (const std::string& warning : layer.warnings) {
    report(Warning, "The picture of file '%s' leaves something out: %s.", file.name.c_str(), warning.c_str());
  }
}

}  // namespace

std::string panel_preview(const LayerStore& store, const PanelLayout& layout,
                          const std::vector<std::string>& panel_parts, bool show_paste) {
  preview::PreviewScene scene;
  scene.show_paste = show_paste;
  scene.board_name = board_set_name(store);
  scene.columns = layout.columns;
  scene.rows = layout.rows;
  // The frame is added only when both sides of the panel size exceed kPresent.
  if (layout.panel_size.x > kPresent && layout.panel_size.y > kPresent) {
    scene.panel.add(layout.frame_origin.x, layout.frame_origin.y);
    scene.panel.add(layout.frame_origin.x + layout.panel_size.x, layout.frame_origin.y + layout.panel_size.y);
  }
  for (const BoardCopy& copy : layout.copies) scene.copies.push_back({copy.offset.x, copy.offset.y});
  for (const CutLine& cut : layout.cut_lines) {
    // A vertical cut becomes a segment at x = at, running from y = from to y = to; a horizontal
    // cut becomes one at y = at, running from x = from to x = to.
    if (cut.vertical) {
      scene.vcuts.push_back({cut.at, cut.from, cut.at, cut.to});
    } else {
      scene.vcuts.push_back({cut.from, cut.at, cut.to, cut.at});
    }
  }
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    // A file past the end of panel_parts is rendered from an empty string.
    const std::string& panel_part = i < panel_parts.size() ? panel_parts[i] : std::string();
    LayerKind kind = layer_kind_of(file->file_function);
    if (kind == LayerKind::Profile && file->type == FileType::Gerber) {
      // The written outline already holds the frame, the rails and the tab gaps: it is the substrate.
      RenderedLayer outline = preview::render_gerber(panel_part, "o" + std::to_string(i));
      // On a V-cut panel the routed corners end on the cut lines, which are not part of the outline here:
      // their chains are closed along the cut lines, so the corner pockets are gaps.
      std::vector<preview::Draw> cuts;
      for (const preview::VCutLine& cut : scene.vcuts) cuts.push_back({cut.x0, cut.y0, cut.x1, cut.y1});
      // The id prefixes "o", "p" and "b", followed by the store index, keep each file's outline,
      // panel and board renderings apart.
      RenderedLayer substrate = preview::substrate_from_outline(outline.draws, "p" + std::to_string(i), 0.01, cuts);
      // A V-cut panel's outline is open by design where no cut line closes it: no warning there.
      if (layout.cut_lines.empty()) report_warnings(*file, substrate);
      // An empty substrate adds no layer, and `continue` keeps the profile from ever being drawn
      // as a board layer.
      if (!substrate.bounds.empty) scene.panel_layers.push_back({LayerRole::Outline, Side::Both, substrate});
      continue;
    }
    std::optional<PreviewLayer> role = role_of(kind);
    if (!role) continue;
    PreviewLayer board = *role;
    // Each shown layer is rendered twice, once as a board layer from the first copy and once from
    // its panel part. Only the board rendering's warnings are reported, and the panel rendering is
    // kept only when its bounds are not empty.
    board.layer = rendered(*file, board_part(*file), "b" + std::to_string(i));
    report_warnings(*file, board.layer);
    scene.board_layers.push_back(std::move(board));
    PreviewLayer panel = *role;
    panel.layer = rendered(*file, panel_part, "p" + std::to_string(i));
    if (!panel.layer.bounds.empty) scene.panel_layers.push_back(std::move(panel));
  }
  return preview::preview_document(scene);
}

std::string files_preview(const std::vector<PreviewFile>& files, PointMM panel_size, bool show_paste,
                          const std::string& title, const std::string& count) {
  preview::PreviewScene scene;
  scene.show_paste = show_paste;
  scene.board_name = title;
  scene.count_text = count;
  // The whole panel is one cell, framed from 0,0 to the panel size, and each file is drawn exactly
  // as written, with no copies to place.
  scene.columns = scene.rows = 1;
  scene.panel.add(0.0, 0.0);
  scene.panel.add(panel_size.x, panel_size.y);
  for (size_t i = 0; i < files.size(); ++i) {
    const PreviewFile& file = files[i];
    if (file.kind == LayerKind::Profile && file.type == FileType::Gerber) {
      RenderedLayer outline = preview::render_gerber(file.bytes, "o" + std::to_string(i));
      // No cut lines are passed here, and unlike panel_preview, the substrate's warnings are
      // always reported.
      RenderedLayer substrate = preview::substrate_from_outline(outline.draws, "p" + std::to_string(i), 0.01, {});
      for (const std::string& warning : substrate.warnings) {
        report(Warning, "The picture of file '%s' leaves something out: %s.", file.name.c_str(), warning.c_str());
      }
      if (!substrate.bounds.empty) scene.panel_layers.push_back({LayerRole::Outline, Side::Both, substrate});
      continue;
    }
    std::optional<PreviewLayer> role = role_of(file.kind);
    if (!role) continue;
    PreviewLayer panel = *role;
    if (file.type == FileType::Gerber) {
      panel.layer = preview::render_gerber(file.bytes, "p" + std::to_string(i));
    } else {
      preview::DrillHoles holes = preview::read_drill_holes(file.bytes);
      panel.layer = preview::render_holes(holes.holes, "p" + std::to_string(i));
    }
    for (const std::string& warning : panel.layer.warnings) {
      report(Warning, "The picture of file '%s' leaves something out: %s.", file.name.c_str(), warning.c_str());
    }
    if (!panel.layer.bounds.empty) scene.panel_layers.push_back(std::move(panel));
  }
  return preview::preview_document(scene);
}

}  // namespace kestrow
