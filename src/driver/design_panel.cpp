#include "driver/design_panel.h"

#include <algorithm>

#include "driver/legend_texts.h"
#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "gerber/outline_reader.h"
#include "layers/ordered_work.h"
#include "layers/report.h"
#include "panel/layout_holes.h"

namespace kestrow {

namespace {

// The first `fields` comma-separated fields of a file function.
std::string leading_fields(const std::string& function, int fields) {
  size_t end = 0;
  for (int k = 0; k < fields; ++k) {
    end = function.find(',', end == 0 ? 0 : end + 1);
    if (end == std::string::npos) return function;
  }
  return function.substr(0, end);
}

const char* type_name(FileType type) { return type == FileType::Gerber ? "gerber" : "drill"; }

// The layers of every design grouped by key, in the order the first design that has each lists them.
std::optional<std::vector<MergedOutput>> merged_outputs(std::vector<DesignRun>& designs) {
  std::vector<MergedOutput> outputs;
  bool fine = true;
  for (size_t d = 0; d < designs.size(); ++d) {
    for (size_t i = 0; LayerFile* file = designs[d].layers.at(i); ++i) {
      std::optional<std::string> key = merge_key(*file);
      if (!key) {
        report(Error,
               "File '%s' of design '%s' has no known layer function, so it matches no layer of the other "
               "designs: set its function with '-layer'.",
               file->name.c_str(), designs[d].name.c_str());
        fine = false;
        continue;
      }
      auto it = std::find_if(outputs.begin(), outputs.end(), [&](const MergedOutput& o) { return o.key == *key; });
      if (it == outputs.end()) {
        outputs.push_back({*key, layer_kind_of(file->file_function), file->type, {}, {}});
        it = outputs.end() - 1;
      }
      if (!it->parts.empty() && it->parts.back().first == d) {
        report(Error, "Files '%s' and '%s' of design '%s' are the same layer; a panel of several designs takes one.",
               it->parts.back().second->name.c_str(), file->name.c_str(), designs[d].name.c_str());
        fine = false;
        continue;
      }
      it->parts.emplace_back(d, file);
    }
  }
  // Holes one design gives as an Excellon file and another only as a Gerber drill file would land in two
  // files, each missing the other design's holes.
  for (const MergedOutput& o : outputs) {
    if (o.kind != LayerKind::PlatedDrill && o.kind != LayerKind::NonPlatedDrill) continue;
    const std::string function = o.key.substr(o.key.find(':'));
    for (const MergedOutput& other : outputs) {
      if (other.type == o.type || other.key.substr(other.key.find(':')) != function) continue;
      for (const auto& part : other.parts) {
        if (std::any_of(o.parts.begin(), o.parts.end(), [&](const auto& p) { return p.first == part.first; })) continue;
        report(Error,
               "Design '%s' gives the holes of file '%s' only as a %s file, design '%s' as a %s file: they would "
               "land in two files, each without the other design's holes.",
               designs[part.first].name.c_str(), part.second->name.c_str(),
               other.type == FileType::Gerber ? "Gerber" : "drill", designs[o.parts.front().first].name.c_str(),
               o.type == FileType::Gerber ? "Gerber" : "drill");
        return std::nullopt;
      }
    }
  }
  if (!fine) return std::nullopt;
  return outputs;
}

// One output's files onto the panel's grid or drill unit, its apertures and macros or tools renamed so that
// the files' do not clash.
bool convert_output(MergedOutput& o, const MergeGrid& grid) {
  if (o.type == FileType::Gerber) {
    MergeNames names;
    for (auto& part : o.parts) {
      if (!convert_for_merge(*part.second, grid, names)) return false;
    }
    return true;
  }
  std::vector<Unit> units;
  for (const auto& part : o.parts) units.push_back(excellon_unit(*part.second));
  o.tools.unit = merged_drill_unit(units);
  for (auto& part : o.parts) {
    if (!convert_drill_for_merge(*part.second, o.tools)) return false;
  }
  return true;
}

// Every Gerber layer onto the finest grid, apertures and macros renamed per output; every drill file of an
// output onto one unit and one tool table.
bool convert_layers(std::vector<MergedOutput>& outputs) {
  std::vector<Grid> grids;
  for (const MergedOutput& o : outputs) {
    if (o.type != FileType::Gerber) continue;
    for (const auto& part : o.parts) grids.push_back(gerber_grid(*part.second));
  }
  std::string error;
  std::optional<MergeGrid> grid = finest_grid(grids, error);
  if (!grid) {
    report(Error, "%s", error.c_str());
    return false;
  }
  // Each output's files are converted on their own, the outputs side by side; the first output that fails
  // ends the conversion, as one after the other.
  std::vector<char> converted(outputs.size(), 0);
  OrderedSteps steps;
  steps.count = outputs.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) { converted[i] = convert_output(outputs[i], *grid) ? 1 : 0; };
  steps.finish = [&](size_t i) { return converted[i] != 0; };
  run_ordered(steps, worker_count());
  return std::all_of(converted.begin(), converted.end(), [](char done) { return done != 0; });
}

// The design's outline read again from its converted profile: the tabs are cut on the new grid.
void reread_outline(DesignRun& design) {
  for (size_t i = 0; const LayerFile* file = design.layers.at(i); ++i) {
    if (file->type != FileType::Gerber || layer_kind_of(file->file_function) != LayerKind::Profile) continue;
    design.layout.outline = read_outline(*file);
    design.layout.profile_grid = gerber_grid(*file);
    return;
  }
}

// A block of one design's copies: a panel of `count` boards in a row within rails, its tabs settled against
// the design's outline (once per design: `settled` holds the design's first block, whose tabs the others
// take), then moved to its place. What the block's own frame would carry is dropped: the panel's frame
// carries it.
std::optional<PlacedBlock> settle_block(DesignRun& design, size_t index, const DesignBlock& block,
                                        const DesignLayout& places, const PanelLayout* settled) {
  PlacedBlock placed;
  placed.design = index;
  PanelSettings s = design.settings;
  s.columns = block.count;
  s.rows = 1;
  if (settled != nullptr) {
    placed.layout = *settled;
    lay_out_panel(s, placed.layout);
  } else {
    placed.layout = design.layout;
    design.layout.copper.reset();  // the block's layout holds it while its tabs are settled
    if (!settle_panel_layout(design.layers, s, placed.layout, nullptr)) {
      report(Error, "The boards of design '%s' cannot be held in the panel.", design.name.c_str());
      return std::nullopt;
    }
  }
  PanelLayout& g = placed.layout;
  const PointMM at = places.boards[block.first].at;
  const PointMM shift = {at.x - g.board_origin.x, at.y - g.board_origin.y};
  for (BoardCopy& copy : g.copies) copy.offset = {copy.offset.x + shift.x, copy.offset.y + shift.y};
  place_mouse_bites(g, s);
  g.mouse_bites.at_rails = false;
  g.mouse_bites.rail_rows.clear();
  g.fiducials.clear();
  g.tooling_holes.clear();
  g.registration_holes.clear();
  g.rail_copper = {};
  g.stencil = {};
  g.label = {};
  g.vcut_notes = {};
  g.cut_lines.clear();
  return placed;
}

// The settings the panel's own features follow: the first design's, which set up the features' apertures
// and tools in its layers as every design did; the label's size from a design with a top legend.
PanelSettings panel_settings(const std::vector<DesignRun>& designs) {
  PanelSettings s = designs.front().settings;
  s.rotation = 0;
  s.columns = s.rows = 1;
  s.tabs.clear();
  for (const DesignRun& design : designs) {
    if (design.settings.label.height > 0.0) {
      s.label = design.settings.label;
      break;
    }
  }
  return s;
}

// The frame as a panel of one board as large as everything within the rails but the outer spacing.
PanelLayout frame_layout(const PanelSettings& s, const DesignLayout& places) {
  PanelLayout g;
  g.board_origin = {s.rail_x + s.spacing_x, s.rail_y + s.spacing_y};
  g.board_size = {places.panel_size.x - 2 * g.board_origin.x, places.panel_size.y - 2 * g.board_origin.y};
  g.pitch = {g.board_size.x + s.spacing_x, g.board_size.y + s.spacing_y};
  g.panel_size = places.panel_size;
  lay_out_panel(s, g);
  g.copies.clear();
  g.mouse_bites = {};
  return g;
}

}  // namespace

std::optional<std::string> merge_key(const LayerFile& layer) {
  const LayerKind kind = layer_kind_of(layer.file_function);
  if (kind == LayerKind::Undetermined || !layer.file_function) return std::nullopt;
  std::string key = type_name(layer.type);
  key += ':';
  switch (kind) {
    case LayerKind::CopperInner: key += leading_fields(*layer.file_function, 2); break;
    case LayerKind::PlatedDrill: key += leading_fields(*layer.file_function, 3); break;
    default: key += std::to_string(static_cast<int>(kind)); break;
  }
  return key;
}

std::optional<DesignPanel> settle_design_panel(std::vector<DesignRun>& designs, const PanelSettings& settings) {
  DesignPanel panel;
  std::vector<DesignBoard> boards;
  for (const DesignRun& d : designs) boards.push_back({d.name, d.layout.board_size, d.copies});
  const DesignLayoutSettings layout = design_layout_settings(settings);
  std::string error;
  std::optional<DesignLayout> places = lay_out_designs(boards, layout, error);
  if (!places) {
    report(Error, "%s", error.c_str());
    return std::nullopt;
  }
  panel.places = std::move(*places);
  std::optional<std::vector<MergedOutput>> outputs = merged_outputs(designs);
  if (!outputs || !convert_layers(*outputs)) return std::nullopt;
  panel.outputs = std::move(*outputs);
  for (DesignRun& design : designs) reread_outline(design);
  // Each design's tabs are settled once, on its first block, the designs side by side; its other blocks
  // take them.
  const std::vector<DesignBlock>& blocks = panel.places.blocks;
  std::vector<size_t> firsts;  // the block each design is settled on, in block order
  std::vector<std::optional<size_t>> first_of(designs.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (first_of[blocks[b].design]) continue;
    first_of[blocks[b].design] = b;
    firsts.push_back(b);
  }
  std::vector<std::optional<PlacedBlock>> placed(blocks.size());
  OrderedSteps steps;
  steps.count = firsts.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) {
    const DesignBlock& block = blocks[firsts[i]];
    placed[firsts[i]] = settle_block(designs[block.design], block.design, block, panel.places, nullptr);
  };
  steps.finish = [](size_t) { return true; };
  run_ordered(steps, worker_count());
  bool held = true;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::optional<PlacedBlock>& first = placed[*first_of[blocks[b].design]];
    if (!first) {
      held = false;  // told once, for the design
      continue;
    }
    if (!placed[b]) {
      placed[b] = settle_block(designs[blocks[b].design], blocks[b].design, blocks[b], panel.places, &first->layout);
    }
  }
  if (!held) return std::nullopt;
  for (std::optional<PlacedBlock>& block : placed) panel.blocks.push_back(std::move(*block));
  panel.settings = panel_settings(designs);
  panel.frame = frame_layout(panel.settings, panel.places);
  if (panel.settings.label.edge != Edge::None) {
    panel.font = load_stroke_font(builtin_font_document());
    if (!panel.font) report(Fatal, "ISO3098 font could not be loaded (memory allocation error).");
    if (!settle_legend_texts(panel.frame, panel.settings, *panel.font)) return std::nullopt;
  }
  return panel;
}

}  // namespace kestrow
