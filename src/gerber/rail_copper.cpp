#include "gerber/rail_copper.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "layers/layer_kind.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

/// A copper region from (x1, y1) to (x2, y2). When the clearances leave no room (a rail narrower than
/// twice the inset, or a panel too short for the rail-end clearances) the corners cross; such a region
/// would put copper outside the panel or over the holes it should avoid, so it is left out.
void write_filled_rectangle(OutputFile& out, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  if (x2 <= x1 || y2 <= y1) return;
  out.line("G36*");
  put_point(out, x1, y1, "D02*");
  out.line("G01*");
  put_point(out, x2, y1, "D01*");
  put_point(out, x2, y2, "D01*");
  put_point(out, x1, y2, "D01*");
  put_point(out, x1, y1, "D01*");
  out.line("G37*");
}

}  // namespace

void write_rail_copper(OutputFile& out, const LayerFile& layer, const std::vector<GridRect>& rects) {
  const Grid file = gerber_grid(layer);
  for (const GridRect& r : rects) {
    write_filled_rectangle(out, r.x1.on_grid(file), r.y1.on_grid(file), r.x2.on_grid(file), r.y2.on_grid(file));
  }
}

namespace {
/// An offset in file units, rounded by its size: the conversion rounds halves upward, so a negative
/// offset rounded as it stands would come out one unit longer than the same offset taken the other way.
int64_t offset_units(const Grid& file, double mm) { return mm < 0 ? -file(-mm) : file(mm); }
}  // namespace

void write_fiducials(OutputFile& out, const LayerFile& layer, const std::vector<Fiducial>& fiducials, BoardSide side) {
  auto first = std::find_if(fiducials.begin(), fiducials.end(), [side](const Fiducial& f) { return f.side == side; });
  if (first == fiducials.end()) return;
  const LayerKind kind = layer_kind_of(layer.file_function);
  const bool mask = kind == LayerKind::SoldermaskTop || kind == LayerKind::SoldermaskBottom;
  const int dcode = find_circle_aperture(layer, mask ? first->mask_opening : first->diameter, kSizeMatchTolerance);
  // Flashing without the fiducial's own aperture would flash whatever the board body selected last.
  if (dcode <= 0) return;

  const Grid file = gerber_grid(layer);
  out.put('D');
  out.put_int(dcode);
  out.line("*");
  for (const Fiducial& f : fiducials) {
    if (f.side != side) continue;
    put_point(out, file(f.at.anchor.x) + offset_units(file, f.at.offset.x),
              file(f.at.anchor.y) + offset_units(file, f.at.offset.y), "D03*");
  }
}

}  // namespace kestrow
