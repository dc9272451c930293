#pragma once
// The panel of several designs between their analyses and the output pass: every layer brought onto one
// grid and one set of names, each design's blocks of copies held by tabs as a panel of its own, and the
// frame's rails, fiducials, tooling holes and label placed around them all.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/design_run.h"
#include "excellon/drill_merge.h"
#include "font/stroke_font.h"
#include "gerber/merge_convert.h"
#include "layers/layer_kind.h"
#include "panel/design_layout.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// One output file of the panel: the same layer of every design that has it, the first of them naming it.
struct MergedOutput {
  std::string key;  // what matches layers across designs: kind, and for inner copper and drills more
  LayerKind kind = LayerKind::Undetermined;
  FileType type = FileType::Gerber;
  std::vector<std::pair<size_t, LayerFile*>> parts;  // (design, its layer), in design order
  DrillToolTable tools;                              // merged drill files: one tool per diameter
};

/// One block of a design's copies as a panel of its own: its copies (offsets to panel coordinates), their
/// tabs and mouse-bites. Nothing of the frame: that is the panel's.
struct PlacedBlock {
  size_t design = 0;
  PanelLayout layout;
};

/// Everything the output pass of several designs reads.
struct DesignPanel {
  DesignLayout places;                // where every copy lies (the panel's lower-left corner at 0, 0)
  std::vector<PlacedBlock> blocks;    // in output order
  PanelLayout frame;                  // the rails' features: fiducials, tooling holes, rail copper, label
  PanelSettings settings;             // the panel's, as its features were set up
  std::vector<MergedOutput> outputs;  // in output order
  std::unique_ptr<StrokeFont> font;   // for the label, when there is one
};

/// The key under which a layer of one design meets the same layer of the others; nothing for a layer that
/// matches none (its function is unknown).
std::optional<std::string> merge_key(const LayerFile& layer);

/// Settles the panel of `designs` (analysed, checked together): the merged outputs with their layers
/// converted in place, each block's tabs, the frame. Nothing after an error (reported).
std::optional<DesignPanel> settle_design_panel(std::vector<DesignRun>& designs, const PanelSettings& settings);

}  // namespace kestrow
