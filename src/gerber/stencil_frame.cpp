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


constexpr double kRegistrationOffset = 30.0;  // outward from the rail's centre line
constexpr double kEcMarginAlong = 20.0;       // beside the panel along the rail with the holes
constexpr double kEcMarginAcross = 49.0;      // beside the panel across that rail

constexpr double kPlaceAllMarginX = 20.0;
constexpr double kPlaceAllMarginY = 50.0;
constexpr double kSlotRadius = 2.5;
constexpr double kSlotDepth = 8.0;      // round end included
constexpr double kSlotFreeWidth = 10.0;  // width of the outline that holds no slot


void select_aperture(OutputFile& out, int dcode) {
  out.put('D');
  out.put_int(dcode);
  out.line("*");
}

/// The clockwise half circle that closes a slot, from the current point to (x, y) about the centre
/// (current x + i, current y), with linear interpolation restored on the same line.
void put_half_circle(OutputFile& out, int64_t x, int64_t y, int64_t i) {
  put_arc(out, "G02*", x, y, i, 0, true);
}

/// The stencil outline's corners in file units.
struct Outline {
  int64_t left, bottom, right, top;
};

Outline outline_of(PointMM origin, PointMM size, double margin_x, double margin_y, const FileScale& file) {
  return {file(origin.x - margin_x), file(origin.y - margin_y), file(origin.x + size.x + margin_x),
          file(origin.y + size.y + margin_y)};
}

/// Selects the outline aperture and moves to the outline's lower-left corner; false when the layer has
/// no outline aperture, in which case nothing is written.
bool start_outline(OutputFile& out, const LayerFile& layer, const Outline& o) {
  const int dcode = find_circle_aperture(layer, kStencilOutlineWidth, kSizeMatchTolerance);
  if (dcode <= 0) return false;
  out.line("G01*");
  select_aperture(out, dcode);
  put_point(out, o.left, o.bottom, "D02*");
  return true;
}

/// The slot count of the placeAll stencil: as many as the pitch allows across the outline width less the
/// width that holds none, at least one. Never more than the outline can hold side by side at the pitch in
/// file units, which only bites for absurd sizes or pitches and keeps (n - 1) x pitch within the outline.
int64_t slot_count(double panel_width, double pitch, int64_t pitch_units, int64_t outline_units) {
  const double n = (panel_width + 2 * kPlaceAllMarginX - kSlotFreeWidth) / pitch + 1;
  if (pitch_units <= 0 || !(n >= 1)) return 1;  // also a pitch or width that is not a number
  const int64_t limit = (outline_units > 0 ? outline_units : 0) / pitch_units + 1;
  if (n >= static_cast<double>(limit)) return limit;
  return static_cast<int64_t>(n);
}

}  // namespace

void write_ec_stencil_frame(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                            double rail_x, double rail_y, const FrameSpec& frame) {
  const bool bottom_or_top = frame.edge == EdgeBottom || frame.edge == EdgeTop;
  const bool left_or_right = frame.edge == EdgeLeft || frame.edge == EdgeRight;
  if (!bottom_or_top && !left_or_right) return;

  const FileScale file = scale_of(layer);
  const double ox = frame_origin.x;
  const double oy = frame_origin.y;
  const int64_t xl = file(ox + rail_x / 2);
  const int64_t yb = file(oy + rail_y / 2);
  const int64_t xr = file(ox + panel_size.x - rail_x / 2);
  const int64_t yt = file(oy + panel_size.y - rail_y / 2);
  const int64_t half = file(frame.distance / 2);
  const int64_t outward = file(kRegistrationOffset);

  int64_t x1, y1, x2, y2;
  if (bottom_or_top) {
    const int64_t middle = (xl + xr) / 2;
    x1 = middle - half;
    x2 = middle + half;
    y1 = y2 = frame.edge == EdgeBottom ? yb - outward : yt + outward;
  } else {
    const int64_t middle = (yb + yt) / 2;
    y1 = middle - half;
    y2 = middle + half;
    x1 = x2 = frame.edge == EdgeLeft ? xl - outward : xr + outward;
  }
  const int hole = find_circle_aperture(layer, kEcStencilHole, kSizeMatchTolerance);
  if (hole > 0) {
    select_aperture(out, hole);
    put_point(out, x1, y1, "D03*");
    put_point(out, x2, y2, "D03*");
  }

  const double margin_x = bottom_or_top ? kEcMarginAlong : kEcMarginAcross;
  const double margin_y = bottom_or_top ? kEcMarginAcross : kEcMarginAlong;
  report(Info, "Stencil size: %.2f x %.2f mm.", panel_size.x + 2 * margin_x, panel_size.y + 2 * margin_y);

  const Outline o = outline_of(frame_origin, panel_size, margin_x, margin_y, file);
  if (!start_outline(out, layer, o)) return;
  put_point(out, o.right, o.bottom, "D01*");
  put_point(out, o.right, o.top, "D01*");
  put_point(out, o.left, o.top, "D01*");
  put_point(out, o.left, o.bottom, "D01*");
}

void write_placeall_stencil_frame(OutputFile& out, const LayerFile& layer, PointMM frame_origin,
                                  PointMM panel_size, const FrameSpec& frame) {
  const FileScale file = scale_of(layer);
  const int64_t c = file(kSlotRadius);
  const int64_t d = file(kSlotDepth) - c;  // straight sides of a slot
  const int64_t e = file(frame.distance);
  report(Info, "Stencil size: %.2f x %.2f mm.", panel_size.x + 2 * kPlaceAllMarginX,
         panel_size.y + 2 * kPlaceAllMarginY);

  const Outline o = outline_of(frame_origin, panel_size, kPlaceAllMarginX, kPlaceAllMarginY, file);
  const int64_t n = slot_count(panel_size.x, frame.distance, e, o.right - o.left);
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

}  // namespace kestrow
