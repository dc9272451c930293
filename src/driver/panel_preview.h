#pragma once
// The panel picture of "-preview": each layer of the board drawn once and placed at every copy, and what the
// panel adds drawn from the very statements written into the panel files.

#include <string>
#include <vector>

#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "panel/panel_layout.h"

namespace kestrow {

/// The SVG picture of the written panel. `panel_parts` holds, for every file of `store` in store order, its
/// header and the statements the panel added to its output beyond the board copies (for the profile, the
/// written file but its V-cut lines: the boards with their tab gaps and the frame), each a complete file of
/// its format. The V-cut lines come from the layout. What the picture cannot draw is reported as a warning
/// naming the file. The paste layers are drawn only with `show_paste`.
std::string panel_preview(const LayerStore& store, const PanelLayout& layout,
                          const std::vector<std::string>& panel_parts, bool show_paste);

/// A written panel file as the picture of several designs draws it: whole, as it is.
struct PreviewFile {
  LayerKind kind = LayerKind::Undetermined;
  FileType type = FileType::Gerber;
  std::string name;
  std::string bytes;
};

/// The SVG picture of a panel of several designs, drawn from its written files (no board is drawn once and
/// repeated: the designs differ). The profile's file gives the substrate; the paste layers are drawn only
/// with `show_paste`. `title` names the designs, `count` tells how many designs and boards.
std::string files_preview(const std::vector<PreviewFile>& files, PointMM panel_size, bool show_paste,
                          const std::string& title, const std::string& count);

}  // namespace kestrow
