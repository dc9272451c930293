#pragma once
// Profile (board outline) geometry: the straight edges of the outline, snapping its coordinates to the
// tolerance grid and merging collinear edges. The outline as a value is read by outline_reader.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point.h"
#include "layers/layer_store.h"

namespace kestrow {

/// One straight axis-parallel draw of the profile body, its end points ordered (x1 <= x2, y1 <= y2).
/// `mark` is 0 when made; the merge uses it for "merged away", the tab outline for "edge to be cut".
struct ProfileSegment {
  int32_t x1, y1, x2, y2, aperture;
  uint8_t mark;
};

/// The axis-parallel straight draws of the body, in draw order; empty when there is none.
std::vector<ProfileSegment> collect_segments(const LayerFile& profile);

/// Rounds every coordinate and arc offset of the body to the nearest multiple of the tolerance (halves
/// away from zero). False when the tolerance is one file unit or less and nothing was done.
bool snap_profile(LayerFile& profile, double tolerance_mm);

/// Makes every straight draw that runs within the tolerance of an axis run along it: its end moves across
/// onto the axis through its start. Returns how many draws were straightened.
int straighten_profile(LayerFile& profile, double tolerance_mm);

/// Merges collinear draws of one aperture that overlap or touch, so that each straight edge is drawn by
/// one statement, and turns the draws it covers into moves. True when anything was merged.
bool merge_profile_segments(LayerFile& profile);

/// Deletes every move of the body that the next move makes pointless; returns how many were deleted.
int drop_redundant_moves(LayerFile& layer);

/// A coordinate statement rebuilt to reach the point `n` instead of `reached`, the point it reaches now: a
/// coordinate it leaves out is written in when `n` differs there.
std::string with_point(std::string_view statement, Point n, Point reached);

/// Turns a draw statement into a move: the last "D01"/"D1" becomes "D02"/"D2"; a statement without any
/// "D" gets "D02*" in place of its closing "*" (added after it when the statement has none).
std::string draw_to_move(std::string_view statement);

}  // namespace kestrow
