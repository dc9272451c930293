#pragma once
// The plotter state that the copies of a body hand on to each other: a Gerber file is one stream of
// statements, so each board copy of a panel starts from whatever the copy before it left, not from the state
// the body was written for. This follows that state and works out what a copy must say again first.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "gerber/drawing_state.h"
#include "layers/layer_store.h"

namespace kestrow {

/// Everything a body may rely on from the statements before it.
struct CopyState {
  DrawingState drawing;  // current point, aperture, interpolation mode
  int operation = 0;     // the modal D code of coordinate statements: 1 draw, 2 move, 3 flash; 0 before any
  int quadrant = 0;      // 74 single or 75 multi quadrant; 0 before any
  char polarity = 'D';   // 'D' dark or 'C' clear
  bool region = false;   // between G36 and G37
};

/// What one statement did to the state.
struct StatementEffect {
  bool coordinate = false;  // a coordinate statement: it moved the point to `next`
  FilePoint next;
  int operation = 0;  // for a coordinate statement, the D code it carried out (its own or the modal one)
  bool has_x = false, has_y = false, has_d = false;
  bool sets_aperture = false, sets_interpolation = false, sets_quadrant = false, sets_polarity = false;
  bool sets_operation = false;
};

/// Follows one statement: the state moves on (the point included) and the effect says how.
StatementEffect track_statement(CopyState& state, std::string_view statement);

/// A bare "D01*" or "D03*" draws or flashes where the point stands, as older files write it: makes `effect`
/// say so, as the coordinate statement it stands for (`at` is the point before the statement). Other
/// statements are left as they are.
void take_bare_operation(StatementEffect& effect, const CopyState& state, FilePoint at);

/// The state the body starts in: the header's statements followed from the plotter's reset state.
CopyState body_start_state(const LayerFile& layer);

/// What a copy must write before the body, and how its first coordinate statement must read, so that the copy
/// starts from exactly the state the body starts from whatever an earlier copy left behind.
struct CopyPrelude {
  std::vector<std::string> statements;  // the statements to write first, coordinates unshifted
  size_t first_coordinate = 0;          // index of the body's first coordinate statement (lines.size() when none)
  std::string first_rewritten;          // that statement with both coordinates (and its D code where needed);
                                        // empty when it stays as it is
};

/// The prelude for a copy of `layer` whose body starts from `start` while the output stands at `output`
/// (both in the layer's own coordinates, that is with the copy's offset taken off the output's point).
/// Only what the body uses before setting it again is written, so a body that sets everything itself, as
/// most do, is copied as it is.
CopyPrelude plan_copy_prelude(const LayerFile& layer, const CopyState& start, const CopyState& output);

}  // namespace kestrow
