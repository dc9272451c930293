#pragma once
// The drawing state that every walk through a Gerber body carries: where the pen is, whether it draws,
// which interpolation mode and which aperture are in force.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "geometry/point.h"
#include "layers/layer_store.h"

namespace kestrow {

/// A point in a layer's integer file units.
using FilePoint = Point;

/// How a draw reaches its end point.
enum class Interpolation {
  Linear = 1,            // G01
  Clockwise = 2,         // G02, a clockwise arc
  CounterClockwise = 3,  // G03, a counter-clockwise arc
};

/// The interpolation mode a G code number sets (1, 2 or 3), or nothing for every other number.
std::optional<Interpolation> interpolation_of_g_code(int32_t code);

/// The statement that sets `mode`: "G01*", "G02*" or "G03*".
std::string_view interpolation_statement(Interpolation mode);

/// Whether `mode` draws an arc.
inline bool is_arc(Interpolation mode) { return mode != Interpolation::Linear; }

/// The state of the plotter while a body is read statement by statement.
struct DrawingState {
  FilePoint point;    // the current point, (0, 0) at the start
  bool draw = false;  // D01 in force (a coordinate statement draws)
  Interpolation interpolation = Interpolation::Linear;
  int32_t aperture = 0;  // the selected D-code (10 or more), 0 before any selection
};

/// The state at the start of the layer's body: interpolation from its header, everything else reset.
DrawingState start_drawing_state(const LayerFile& layer);

/// Interprets one statement in three stages: a leading "D" code (below 10 sets the draw flag, 10 or more
/// selects the aperture), then a "G" code (1, 2 or 3 set the interpolation mode), then coordinates. Returns
/// true for a coordinate statement, with its new point in `next`; the current point is left for the caller
/// to move (state.point = next) once it has used both. G04 comments are never coordinate statements.
bool interpret_statement(DrawingState& state, std::string_view statement, FilePoint& next);

/// Whether the coordinate statement just interpreted (new point `next`) is a straight draw along an axis.
bool is_axis_parallel_draw(const DrawingState& state, FilePoint next);

/// Whether a statement begins with a G code other than a G04 comment.
bool is_g_code_statement(std::string_view statement);

/// Where the coordinates of a coordinate statement begin: 0 for "X..." or "Y...", after the code for a G
/// code followed by coordinates ("G01X..."); npos for every other statement, comments included.
size_t coordinate_start(std::string_view statement);

/// Reads an optional sign and the decimal digits at `pos` (none read as 0) and moves `pos` past them.
/// A value beyond the 32-bit range is saturated and the result is false.
bool read_int32(std::string_view text, size_t& pos, int32_t& value);

/// The number after the first `letter` of `s` (an arc's I or J offset), 0 when there is none.
int32_t offset_after(std::string_view s, char letter);

/// Whether every number of a statement fits the 32-bit value it is read into: the signed numbers after the
/// letters of a word statement (coordinates, offsets, D and G codes) and the D-code of an aperture
/// definition. Comments and other extended commands are not examined.
bool statement_numbers_fit(std::string_view statement);

}  // namespace kestrow
