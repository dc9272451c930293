/*
 * Walks the profile's body statements through a drawing state and sorts each draw into the pieces
 * an outline is built from: every draw with its bounding box, its axis-parallel straight edges,
 * its multi-quadrant arcs and its other straight lines, each piece tagged with its statement
 * index. make_outline then builds the result from these lists.
 */
#include "gerber/outline_reader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "gerber/drawing_state.h"

namespace kestrow {

Outline read_outline(const LayerFile& profile) {
  std::vector<Draw> draws;
  std::vector<Segment> segments;
  std::vector<OutlineArc> arcs;
  std::vector<OutlineLine> lines;
  DrawingState state = start_drawing_state(profile);
  bool multi_quadrant = true;  // a full circle needs it; in force unless the file says otherwise
  for (size_t i = profile.header_count; i < profile.lines.size(); ++i) {
    const std::string_view s = profile.lines[i].text;
    // Any region statement makes the whole layer untraced.
    if (s == "G36*" || s == "G37*") return Outline{};
    // The quadrant mode is modal, so it is read before the statement is interpreted and holds for
    // later arcs.
    if (s.starts_with("G74")) multi_quadrant = false;
    if (s.starts_with("G75")) multi_quadrant = true;
    FilePoint next;
    if (!interpret_statement(state, s, next)) continue;
    if (state.draw) {
      Draw d{state.point, next, Rect::at(state.point)};
      include(d.box, next);
      if (is_arc(state.interpolation)) {
        const Arc arc = arc_through(state.point, next, offset_after(s, 'I'), offset_after(s, 'J'),
                                    state.interpolation == Interpolation::Clockwise, multi_quadrant);
        include_arc_extremes(arc, d.box);
        // A zero-radius arc still widens the box but is not kept as a cuttable arc.
        if (multi_quadrant && arc.radius > 0) arcs.push_back(OutlineArc{arc, state.aperture, i});
      } else if (!(state.point == next)) {
        lines.push_back(OutlineLine{state.point, next, state.aperture, i});
      }
      if (is_axis_parallel_draw(state, next)) {
        segments.push_back(Segment{std::min(state.point.x, next.x), std::min(state.point.y, next.y),
                                   std::max(state.point.x, next.x), std::max(state.point.y, next.y), state.aperture,
                                   i});
      }
      draws.push_back(d);
    }
    // Moves advance the point too, so the next draw starts from the point the move reached.
    state.point = next;
  }
  return make_outline(draws, std::move(segments), std::move(arcs), std::move(lines));
}

}  // namespace kestrow
