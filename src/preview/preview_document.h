#pragma once
// The panel picture: rendered layers placed into one SVG document, top side and bottom side.

#include <string>
#include <vector>

#include "preview/gerber_render.h"

namespace kestrow::preview {

/// What a layer is on the fabricated board, which decides its colour and its place in the stack.
/// An outline layer is the substrate's area (see substrate_from_outline); drills are cut through.
enum class LayerRole { Outline, Copper, Mask, Legend, Paste, Drills };

/// The side a layer belongs to; outline and drills are on both.
enum class Side { Top, Bottom, Both };

/// One rendered layer and where it goes. The layer's svg is written once into the document.
struct PreviewLayer {
  LayerRole role = LayerRole::Copper;
  Side side = Side::Top;
  RenderedLayer layer;
};

/// Where one copy of the board goes: its coordinates are shifted by (x, y) millimetres.
struct Placement {
  double x = 0;
  double y = 0;
};

/// A V-cut line across the panel, in panel coordinates (millimetres).
struct VCutLine {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

/// Everything the picture shows. Board layers are drawn once and placed at every copy; panel layers
/// (the panel's outline, rails' copper, the label, fiducials, tooling holes and mouse-bites) are drawn
/// once where they are. Panel coordinates are the board's coordinates shifted by a copy's placement.
struct PreviewScene {
  std::string board_name;
  int columns = 1;
  int rows = 1;
  std::string count_text;  // in the title in place of "columns × rows" when set (a panel of several designs)
  /// The panel's extent; when empty it is taken from the layers.
  Box panel;
  std::vector<Placement> copies;
  std::vector<PreviewLayer> board_layers;
  std::vector<PreviewLayer> panel_layers;
  std::vector<VCutLine> vcuts;
  bool show_paste = false;
};

/// The whole SVG document in millimetres: a title line naming the board, the grid and the panel size; the
/// top side seen from above on the left, the bottom side seen from below (mirrored) on the right. Each
/// side is substrate, copper, solder mask (copper under it in a paler shade than in its openings),
/// paste if asked, legend, V-cut lines, and every hole cut through (drawn last in the page's colour).
/// The page fits the window it is shown in. When the copies make an evenly spaced grid, each side's board
/// layers of a kind are drawn once into a pattern tile of one pitch that fills the grid.
std::string preview_document(const PreviewScene& scene);

}  // namespace kestrow::preview
