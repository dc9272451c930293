#pragma once
// A layer's body read once for step-and-repeat: the bytes that every copy writes unchanged, and the X and Y
// values between them. Writing a copy from it is a run of appends and integer formats, with no statement
// scanned again; a panel writes the same body many times over.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gerber/copy_state.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

namespace kestrow {

/// The bytes after a plan's text, so that a block of this size may be read from any place in it.
constexpr size_t kPlanPadding = 16;

/// One X or Y value of a planned body and where the unchanged bytes before it end.
struct PlannedValue {
  uint32_t text_end;  // the end of the text before the value; the top bit is set for a Y value
  int32_t value;
};

/// The body of one layer as a copy writes it: `text` holds every unchanged byte (line ends included; what
/// is_left_out_of_copies says and everything from "M02*" on left out), then kPlanPadding spaces that are never written,
/// so a short piece can be copied as a block of fixed size; value k is written after the text between the end of value
/// k - 1's text and its own. The body's first coordinate statement is kept apart (`first_*`) because a copy that
/// follows another may have to write it differently. About the size of the body itself: the digits leave the text, and
/// each value takes 8 bytes.
struct CopyPlan {
  bool usable = true;  // false for a body too large or odd to plan; it is then copied statement by statement
  std::vector<char, BigAllocator<char>> text;  // as large as the body, so held as a file's bytes are
  std::vector<PlannedValue, BigAllocator<PlannedValue>> values;
  int64_t least[2] = {0, 0};  // the smallest and largest X (index 0) and Y (index 1) values
  int64_t most[2] = {0, 0};
  bool any[2] = {false, false};
  size_t first_coordinate = 0;  // statement index of the first coordinate statement; lines.size() when none
  size_t first_text_begin = 0, first_text_end = 0;    // its bytes in `text`
  size_t first_value_begin = 0, first_value_end = 0;  // its values
  CopyState start;                                    // the state the body starts in
  CopyState end;                                      // the state the body leaves, its point unshifted
};

/// Reads the layer's body into a plan.
CopyPlan make_copy_plan(const LayerFile& layer);

/// Whether the plan can write a copy shifted by (dx, dy): it is usable and every value stays in the 32-bit
/// range.
bool plan_fits(const CopyPlan& plan, int32_t dx, int32_t dy);

/// The three parts of a planned body: the statements before its first coordinate statement, that statement,
/// and the rest.
enum class PlanPart { BeforeFirst, First, AfterFirst };

/// Writes one part of the plan's body shifted by (dx, dy), which must fit (plan_fits).
void write_plan_part(OutputFile& out, const CopyPlan& plan, PlanPart part, int32_t dx, int32_t dy);

/// The X or Y at or after `pos` in a statement, or the statement's size.
size_t next_axis_letter(std::string_view s, size_t pos);

/// Reads an optional sign and digits at `pos` as a 64-bit value that saturates far beyond the 32-bit range;
/// returns the position after them.
size_t read_axis_value(std::string_view s, size_t pos, int64_t& value);

/// The D code after the coordinates of a plain coordinate statement ("X1Y2D01*"), or 0 when it has none.
int32_t operation_of(std::string_view s);

/// What a copy leaves out of the body: object attributes and attribute deletions, and the program stops
/// ("M00*", "M01*"), at which a reader would stop reading the panel in the middle of its copies.
bool is_left_out_of_copies(std::string_view s);

}  // namespace kestrow
