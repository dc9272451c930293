#include "gerber/rail_copper.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "layers/layer_kind.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"

namespace kestrow {

namespace {

// Copper keeps this far from each eC registration hole, beyond the rail's inset.
constexpr double kRegistrationClearance = 3.0;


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

/// The end clearance of the copper on the rail of `edge` when an eC frame puts its registration holes
/// there: the copper then lies between the holes, 3 mm clear of each. `length` is the panel's length
/// along that rail.
std::optional<int64_t> registration_clearance(const FrameSpec& frame, int edge, double length,
                                              const FileScale& file) {
  if (frame.kind != FrameEC || frame.edge != edge) return std::nullopt;
  return file((length - frame.distance) / 2 + kRegistrationClearance);
}

/// A point in file units, wide enough for sums of converted coordinates.
struct Point64 {
  int64_t x = 0;
  int64_t y = 0;
};

/// The copper's outer boundary (one inset inside the panel's edges), the rail widths and the inset, in
/// file units.
struct CopperBounds {
  int64_t left, bottom, right, top;
  int64_t rail_x, rail_y, inset;
};

/// The copper of the bottom and top rails; `clear_left` and `clear_right` keep the rail ends free.
void write_bottom_top_copper(OutputFile& out, const CopperBounds& c, int64_t clear_left, int64_t clear_right,
                             std::optional<int64_t> ec_bottom, std::optional<int64_t> ec_top) {
  const int64_t height = c.rail_y - 2 * c.inset;
  const int64_t bottom_left = ec_bottom.value_or(clear_left + c.rail_x);
  const int64_t bottom_right = ec_bottom.value_or(clear_right + c.rail_x);
  write_filled_rectangle(out, c.left + bottom_left, c.bottom, c.right - bottom_right, c.bottom + height);
  const int64_t top_end = ec_top.value_or(clear_left + c.rail_x);
  write_filled_rectangle(out, c.left + top_end, c.top - height, c.right - top_end, c.top);
}

/// The copper of the left and right rails between `bottom` and `top`; `clear_bottom` keeps the lower ends
/// free, `clear_top` the upper end of the right rail (the left rail uses `clear_bottom` at both ends).
void write_side_copper(OutputFile& out, const CopperBounds& c, int64_t bottom, int64_t top,
                       int64_t clear_bottom, int64_t clear_top, std::optional<int64_t> ec_left,
                       std::optional<int64_t> ec_right) {
  const int64_t width = c.rail_x - 2 * c.inset;
  const int64_t left_end = ec_left.value_or(clear_bottom);
  write_filled_rectangle(out, c.left, bottom + left_end, c.left + width, top - left_end);
  const int64_t right_lower = ec_right.value_or(clear_bottom);
  const int64_t right_upper = ec_right.value_or(clear_top);
  write_filled_rectangle(out, c.right - width, bottom + right_lower, c.right, top - right_upper);
}

}  // namespace

void write_rail_copper(OutputFile& out, const LayerFile& layer, PointMM frame_origin, PointMM panel_size,
                       double spacing_x, double spacing_y, double rail_x, double rail_y, double fiducial,
                       double tooling, double inset, const FrameSpec& frame) {
  const FileScale file = scale_of(layer);
  const double x0 = frame_origin.x;
  const double y0 = frame_origin.y;
  const double width = panel_size.x;
  const double height = panel_size.y;
  const CopperBounds c{file(x0 + inset), file(y0 + inset), file(x0 + width - inset), file(y0 + height - inset),
                       file(rail_x),     file(rail_y),     file(inset)};
  const bool fiducials_on = fiducial > kPresent;
  const bool tooling_on = tooling > kPresent;

  if (c.rail_y > 0) {
    // Without side rails the tooling holes and fiducials sit on the bottom and top rails' ends; with side
    // rails only the fiducials next to the outer boards need room there.
    int64_t clear_left = 0;
    int64_t clear_right = 0;
    if (c.rail_x < 1) {
      clear_right = tooling_on ? file(rail_y) : 0;
      clear_left = clear_right + (fiducials_on ? file(rail_y) : 0);
    } else if (fiducials_on) {
      clear_left = file(spacing_x + 3 * fiducial);
    }
    write_bottom_top_copper(out, c, clear_left, clear_right,
                            registration_clearance(frame, EdgeBottom, width, file),
                            registration_clearance(frame, EdgeTop, width, file));
  }
  if (c.rail_x > 0) {
    int64_t bottom = c.bottom;
    int64_t top = c.top;
    int64_t clear_bottom = 0;
    int64_t clear_top = 0;
    if (c.rail_y > 0) {
      // The side copper runs only beside the boards, clear of the bottom and top rails.
      bottom += file(rail_y + spacing_y);
      top -= file(rail_y + spacing_y);
    } else {
      clear_top = tooling_on ? file(rail_x) : 0;
      clear_bottom = clear_top + (fiducials_on ? file(rail_x) : 0);
    }
    write_side_copper(out, c, bottom, top, clear_bottom, clear_top,
                      registration_clearance(frame, EdgeLeft, height, file),
                      registration_clearance(frame, EdgeRight, height, file));
  }
}

namespace {
/// An offset in file units, rounded by its size: the conversion rounds halves upward, so a negative
/// offset rounded as it stands would come out one unit longer than the same offset taken the other way.
int64_t offset_units(const FileScale& file, double mm) { return mm < 0 ? -file(-mm) : file(mm); }
}  // namespace

void write_fiducials(OutputFile& out, const LayerFile& layer, const std::vector<Fiducial>& fiducials,
                     BoardSide side) {
  auto first = std::find_if(fiducials.begin(), fiducials.end(), [side](const Fiducial& f) { return f.side == side; });
  if (first == fiducials.end()) return;
  const int kind = layer_kind_of(layer.file_function);
  const bool mask = kind == SoldermaskTop || kind == SoldermaskBottom;
  const int dcode = find_circle_aperture(layer, mask ? first->mask_opening : first->diameter, kSizeMatchTolerance);
  // Flashing without the fiducial's own aperture would flash whatever the board body selected last.
  if (dcode <= 0) return;

  const FileScale file = scale_of(layer);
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
