/*
 * Walks a layer's body once with statement tracking and hands each draw, flash and region to a
 * callback, with a box in mm. Aperture sizes come from definitions in the header and then in the
 * body, as they appear. Draws are grown by half their aperture's size and by an arc's bulge, while
 * a region gathers the boxes of its D01 edges between its start and its end. Bodies with block
 * apertures or a repeating step-and-repeat are refused before any call.
 */
#include "gerber/object_extents.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/arc.h"
#include "geometry/rect.h"
#include "gerber/aperture_extents.h"
#include "gerber/copy_state.h"
#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "layers/units.h"

namespace kestrow {

void widen(BoxMM& box, const BoxMM& other) {
  box.xmin = std::min(box.xmin, other.xmin);
  box.ymin = std::min(box.ymin, other.ymin);
  box.xmax = std::max(box.xmax, other.xmax);
  box.ymax = std::max(box.ymax, other.ymax);
}

namespace {

// The statements after which a body's images are no longer where its coordinates put them.
bool moves_images(std::string_view s) {
  if (s.starts_with("%AB")) return true;
  // An %SR statement moves images unless it is the closing %SR*% or repeats once, with X1Y1.
  if (!s.starts_with("%SR") || s == "%SR*%") return false;
  return s.find("X1Y1") == std::string_view::npos;
}

}  // namespace

bool for_each_object(const LayerFile& layer, const std::function<void(const GerberObject&)>& take) {
  const Unit unit = gerber_unit(layer);
  const int decimals = gerber_decimals_quiet(layer);
  // Without decimals or a unit, no coordinate can be placed in mm.
  if (decimals == 0 || unit == Unit::None) return false;
  const size_t body = std::min(layer.header_count, layer.lines.size());
  size_t end = body;
  while (end < layer.lines.size() && layer.lines[end].text != "M02*") ++end;
  // Checked over the whole body first, so a refusal comes before the callback has seen anything.
  for (size_t i = body; i < end; ++i) {
    if (moves_images(layer.lines[i].text)) return false;
  }
  const double to_mm = unit == Unit::Inch ? 25.4 : 1.0;
  ApertureExtents extents;
  for (size_t i = 0; i < body; ++i) {
    read_aperture_extent(layer.lines[i].text, to_mm, extents);
  }
  // Converts a rectangle in file units to mm and grows it by `half` on each side; a region passes
  // no growth.
  auto box_of = [&](const Rect& r, ApertureExtent half) {
    return BoxMM{file_coord_to_mm(r.xmin, unit, decimals) - half.x, file_coord_to_mm(r.ymin, unit, decimals) - half.y,
                 file_coord_to_mm(r.xmax, unit, decimals) + half.x, file_coord_to_mm(r.ymax, unit, decimals) + half.y};
  };

  CopyState state = body_start_state(layer);
  bool in_region = false;
  bool region_drawn = false;
  Rect region_box;
  GerberObject region;
  for (size_t i = body; i < end; ++i) {
    const std::string_view s = layer.lines[i].text;
    read_aperture_extent(s, to_mm, extents);
    // The point before this statement is a draw's start, so it is read before tracking moves it.
    const FilePoint from = state.drawing.point;
    const bool region_before = state.region;
    StatementEffect e = track_statement(state, s);
    take_bare_operation(e, state, from);
    // The region's start statement only opens it; edges up to its end feed one box, and a region
    // with no edge is never passed on.
    if (state.region && !region_before) {
      in_region = true;
      region_drawn = false;
      region = GerberObject{};
      region.first = i;
      region.region = true;
      continue;
    }
    if (!state.region && region_before) {
      in_region = false;
      if (region_drawn) {
        region.last = i;
        region.box = box_of(region_box, {});
        take(region);
      }
      continue;
    }
    // Only statements with a coordinate that draw (1) or flash (3) make an object; moves (2) do
    // not.
    if (!e.coordinate || (e.operation != 1 && e.operation != 3)) continue;
    Rect r = Rect::at(e.operation == 3 ? e.next : from);
    include(r, e.next);
    long bulge = 0;  // file units
    // A multi-quadrant arc adds its extreme points; under G74 (quadrant 74) the bulge is bounded
    // by the radius, rounded up in file units.
    if (e.operation == 1 && is_arc(state.drawing.interpolation)) {
      const bool multi = state.quadrant != 74;
      const Arc arc = arc_through(from, e.next, offset_after(s, 'I'), offset_after(s, 'J'),
                                  state.drawing.interpolation == Interpolation::Clockwise, multi);
      if (multi) {
        include_arc_extremes(arc, r);
      } else {
        // A single-quadrant arc bulges from its chord by less than its radius.
        bulge = static_cast<long>(std::ceil(arc.radius));
      }
    }
    if (in_region) {
      if (e.operation != 1) continue;
      if (bulge > 0) {
        // The bulge is capped at 2^30 and each side is clamped to the 32-bit range, so a huge
        // radius cannot overflow the rectangle.
        const auto b = static_cast<int32_t>(std::min<long>(bulge, 1L << 30));
        r = Rect{static_cast<int32_t>(std::max<long>(long{r.xmin} - b, INT32_MIN)),
                 static_cast<int32_t>(std::max<long>(long{r.ymin} - b, INT32_MIN)),
                 static_cast<int32_t>(std::min<long>(long{r.xmax} + b, INT32_MAX)),
                 static_cast<int32_t>(std::min<long>(long{r.ymax} + b, INT32_MAX))};
      }
      if (!region_drawn) {
        region_box = r;
        region_drawn = true;
      } else {
        widen(region_box, r);
      }
      continue;
    }
    auto found = extents.find(state.drawing.aperture);
    // An aperture with no entry gets a default extent; the bulge, converted to mm, widens both
    // halves.
    ApertureExtent half = found == extents.end() ? ApertureExtent{} : found->second;
    const double grow = file_coord_to_mm(bulge, unit, decimals);
    half.x += grow;
    half.y += grow;
    GerberObject object;
    object.first = object.last = i;
    object.flash = e.operation == 3;
    object.from = e.operation == 3 ? e.next : from;
    object.to = e.next;
    object.box = box_of(r, half);
    object.extent_known = half.known;
    take(object);
  }
  return true;
}

}  // namespace kestrow
