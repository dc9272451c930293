#include "gerber/hole_flashes.h"

#include <cstdint>

#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "layers/report.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

/// Flashes holes in one layer's integer coordinates.
class Flasher {
 public:
  Flasher(OutputFile& out, const LayerFile& layer) : out_(out), layer_(layer), scale_(gerber_grid(layer)) {}

  /// Selects the aperture of the diameter; false (after a message) when the header has none, since
  /// flashing under another aperture would drill the wrong size.
  bool select(double diameter_mm) {
    const int dcode = find_circle_aperture(layer_, diameter_mm, kSizeMatchTolerance);
    if (dcode <= 0) {
      report(Error, "No aperture of %.2f mm for the panel's holes in file '%s'.", diameter_mm, layer_.name.c_str());
      return false;
    }
    out_.put('D');
    out_.put_int(dcode);
    out_.line("*");
    return true;
  }

  // Each part of a place is put on the grid on its own, as the other writers do, so that holes placed
  // symmetrically about the panel stay symmetric; halves round away from zero on both sides of the origin.
  int64_t units(double mm) const { return mm < 0 ? -scale_(-mm) : scale_(mm); }

  void flash(int64_t x, int64_t y) { put_point(out_, x, y, "D03*"); }

  void rows(const std::vector<HoleRow>& rows) {
    for (const HoleRow& row : rows) {
      const int64_t x = units(row.first.anchor.x) + units(row.first.offset.x) + units(row.shift.x);
      const int64_t y = units(row.first.anchor.y) + units(row.first.offset.y) + units(row.shift.y);
      for (int j = 0; j < row.count; ++j) {
        const int64_t along = units(j * row.step);
        const int64_t rise = row.rise != 0 ? units(j * row.rise) : 0;
        flash(row.axis == 'x' ? x + along : x + rise, row.axis == 'x' ? y + rise : y + along);
      }
    }
  }

  void holes(const std::vector<PanelHole>& holes) {
    if (holes.empty() || !select(holes[0].diameter)) return;
    for (const PanelHole& hole : holes) {
      flash(units(hole.at.anchor.x) + units(hole.at.offset.x), units(hole.at.anchor.y) + units(hole.at.offset.y));
    }
  }

 private:
  OutputFile& out_;
  const LayerFile& layer_;
  Grid scale_;
};

}  // namespace

void write_hole_flashes(OutputFile& out, const LayerFile& layer, const PanelLayout& layout) {
  Flasher flasher(out, layer);
  const MouseBites& bites = layout.mouse_bites;
  if (bites.at_tabs) {
    if (bites.tab_too_narrow) {
      report(Error, "Tab width (%.2f mm) too small.", layout.tabs[0].span);
    } else if (flasher.select(bites.diameter)) {
      for (const BoardCopy& copy : layout.copies) flasher.rows(copy.tab_bites);
    }
  }
  flasher.holes(layout.tooling_holes);
  flasher.holes(layout.registration_holes);
  if (bites.at_rails) {
    if (bites.rail_too_narrow) {
      report(Error, "Vertical rail width (%.2f mm) too small.", layout.rail_x);
    } else if (flasher.select(bites.diameter)) {
      flasher.rows(bites.rail_rows);
    }
  }
}

}  // namespace kestrow
