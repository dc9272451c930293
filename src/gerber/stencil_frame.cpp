#include "gerber/stencil_frame.h"

#include <cstdint>
#include <string_view>

#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "layers/report.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

void select_aperture(OutputFile& out, int dcode) {
  out.put('D');
  out.put_int(dcode);
  out.line("*");
}

/// The clockwise half circle that closes a slot, from the current point to (x, y) about the centre
/// (current x + i, current y), with linear interpolation restored on the same line.
void put_half_circle(OutputFile& out, int64_t x, int64_t y, int64_t i) { put_arc(out, "G02*", x, y, i, 0, true); }

/// The stencil outline's corners in file units.
struct StencilOutline {
  int64_t left, bottom, right, top;
};

StencilOutline outline_of(const GridRect& outline, const Grid& file) {
  return {outline.x1.on_grid(file), outline.y1.on_grid(file), outline.x2.on_grid(file), outline.y2.on_grid(file)};
}

/// Selects the outline aperture and moves to the outline's lower-left corner; false when the layer has
/// no outline aperture, in which case nothing is written.
bool start_outline(OutputFile& out, const LayerFile& layer, const StencilOutline& o) {
  const int dcode = find_circle_aperture(layer, kStencilOutlineWidth, kSizeMatchTolerance);
  if (dcode <= 0) return false;
  out.line("G01*");
  select_aperture(out, dcode);
  put_point(out, o.left, o.bottom, "D02*");
  return true;
}

/// The slot count of the placeAll stencil: the count the layout asks for, at least one. Never more than
/// the outline can hold side by side at the pitch in file units, which only bites for absurd sizes or
/// pitches and keeps (n - 1) x pitch within the outline.
int64_t slot_count(double wanted, int64_t pitch_units, int64_t outline_units) {
  if (pitch_units <= 0 || !(wanted >= 1)) return 1;  // also a pitch or width that is not a number
  const int64_t limit = (outline_units > 0 ? outline_units : 0) / pitch_units + 1;
  if (wanted >= static_cast<double>(limit)) return limit;
  return static_cast<int64_t>(wanted);
}

void write_ec_frame(OutputFile& out, const LayerFile& layer, const StencilLayout& stencil) {
  const Grid file = gerber_grid(layer);
  // The holes' middle on this file's grid: halfway between the two rounded centre lines.
  const int64_t middle = (stencil.hole_low.on_grid(file) + stencil.hole_high.on_grid(file)) / 2;
  const int64_t half = file(stencil.hole_half_distance);
  const int64_t line = stencil.hole_line.on_grid(file);
  int64_t x1, y1, x2, y2;
  if (stencil.holes_along_x) {
    x1 = middle - half;
    x2 = middle + half;
    y1 = y2 = line;
  } else {
    y1 = middle - half;
    y2 = middle + half;
    x1 = x2 = line;
  }
  const int hole = find_circle_aperture(layer, stencil.hole_diameter, kSizeMatchTolerance);
  if (hole > 0) {
    select_aperture(out, hole);
    put_point(out, x1, y1, "D03*");
    put_point(out, x2, y2, "D03*");
  }
  report(Info, "Stencil size: %.2f x %.2f mm.", stencil.size.x, stencil.size.y);

  const StencilOutline o = outline_of(stencil.outline, file);
  if (!start_outline(out, layer, o)) return;
  put_point(out, o.right, o.bottom, "D01*");
  put_point(out, o.right, o.top, "D01*");
  put_point(out, o.left, o.top, "D01*");
  put_point(out, o.left, o.bottom, "D01*");
}

void write_placeall_frame(OutputFile& out, const LayerFile& layer, const StencilLayout& stencil) {
  const Grid file = gerber_grid(layer);
  const int64_t c = file(stencil.slot_radius);
  const int64_t d = file(stencil.slot_depth) - c;  // straight sides of a slot
  const int64_t e = file(stencil.slot_pitch);
  report(Info, "Stencil size: %.2f x %.2f mm.", stencil.size.x, stencil.size.y);

  const StencilOutline o = outline_of(stencil.outline, file);
  const int64_t n = slot_count(stencil.slots_wanted, e, o.right - o.left);
  // From the outline's left end to the first slot's left side: the slots sit symmetrically about the
  // middle. Both halvings drop the remainder, as the hole positions of the fixture are laid out.
  const int64_t r = (o.right - o.left) / 2 - ((n - 1) * e) / 2 - c;
  if (!start_outline(out, layer, o)) return;

  int64_t t = o.left + r;
  for (int64_t i = 0; i < n; ++i, t += e) {
    put_point(out, t, o.bottom, "D01*");
    put_point(out, t, o.bottom + d, "D01*");
    put_half_circle(out, t + 2 * c, o.bottom + d, c);
    put_point(out, t + 2 * c, o.bottom, "D01*");
  }
  put_point(out, o.right, o.bottom, "D01*");
  put_point(out, o.right, o.top, "D01*");
  t = o.right - r;
  for (int64_t i = 0; i < n; ++i, t -= e) {
    put_point(out, t, o.top, "D01*");
    put_point(out, t, o.top - d, "D01*");
    put_half_circle(out, t - 2 * c, o.top - d, -c);
    put_point(out, t - 2 * c, o.top, "D01*");
  }
  put_point(out, o.left, o.top, "D01*");
  put_point(out, o.left, o.bottom, "D01*");
}

}  // namespace

void write_stencil_frame(OutputFile& out, const LayerFile& layer, const StencilLayout& stencil) {
  if (stencil.kind == FrameKind::EC) {
    write_ec_frame(out, layer, stencil);
  } else if (stencil.kind == FrameKind::PlaceAll) {
    write_placeall_frame(out, layer, stencil);
  }
}

}  // namespace kestrow
