#pragma once
// Writing the panel's placement file: every part once per copy, moved by the copy's offset, with a designator
// unique on the panel, and the panel's fiducials as parts; all in the input's format, header, column order,
// number style and line ends.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placement/placement_file.h"

namespace kestrow {

/// Where one copy of the board lies on the panel relative to the board itself, in millimetres.
struct PlacementOffset {
  double x = 0.0;
  double y = 0.0;
};

/// A panel fiducial written as a part. An empty designator is written as FID_PANEL<k>, k its 1-based place in
/// the list handed to write_placement.
struct PlacementFiducial {
  std::string designator;
  double x = 0.0;  // millimetres, in the same frame as the parts (the Gerber files' origin)
  double y = 0.0;
  PlacementSide side = PlacementSide::Top;
};

/// The designator rule when none is set: "R1" of the third copy becomes "R1_3".
inline constexpr std::string_view kDefaultDesignatorPattern = "{ref}_{n}";

/// Why a designator pattern cannot be used, or nothing when it can. It must hold "{ref}" (the part's
/// designator) and "{n}" (the 1-based copy number) so every designator is unique, and no blank, quote,
/// comma, semicolon or control character, which would break the file's columns.
std::optional<std::string> designator_pattern_problem(std::string_view pattern);

/// The designator of part `ref` in copy `copy` (1-based): the pattern with "{ref}" and "{n}" replaced.
std::string copy_designator(std::string_view pattern, std::string_view ref, size_t copy);

/// Takes the panel's placement file piece by piece, in order.
using PlacementSink = std::function<void(std::string_view bytes)>;

/// The bytes of a panel placement file, or why they cannot be written.
struct PlacementOutput {
  std::string bytes;
  std::optional<PlacementError> error;
};

/// The panel's placement file: the lines before the first part, then every part row once per copy in the
/// order of `copies` (non-part lines among the rows go with the first copy only), then one row per fiducial
/// on a side the file has parts on, then the lines after the last part. Coordinates move by the copy's
/// offset in the file's unit with the field's decimals (at least placement_min_decimals); a coordinate the
/// offset does not change keeps its text. Bottom parts of a file with mirrored X move the other way.
/// Fiducial rows copy the first row of their side and replace its designator, coordinates (in that row's
/// style), rotation ("0"), value, package and description ("Fiducial"), and empty any other column ("-" in
/// blank-separated tables); the side stays. `pattern` must pass designator_pattern_problem.
PlacementOutput write_placement(const PlacementFile& file, const std::vector<PlacementOffset>& copies,
                                const std::vector<PlacementFiducial>& fiducials,
                                std::string_view pattern = kDefaultDesignatorPattern);

/// The file as it reads for the board turned counterclockwise by `degrees` (90, 180 or 270) about its
/// origin: every coordinate pair turned (with mirrored X, bottom parts turned as seen from the bottom) and
/// every rotation grown by the angle, modulo 360 (bottom parts of a file with mirrored X: shrunk), each in
/// its field's own style; every other byte stays. Only the file's bytes and rows are used: its list of
/// lines may be emptied before.
PlacementOutput turn_placement(const PlacementFile& file, int degrees);

/// The same bytes as write_placement, handed to `put` as they are made, so that a panel of many copies is
/// never held whole; why they cannot be written, or nothing. On failure the pieces already handed out are
/// no complete file.
std::optional<PlacementError> write_placement_to(const PlacementFile& file, const std::vector<PlacementOffset>& copies,
                                                 const std::vector<PlacementFiducial>& fiducials,
                                                 std::string_view pattern, const PlacementSink& put);

/// The designator of fiducial `index` (0-based) of the list: its own, or FID_PANEL<index + 1>.
std::string fiducial_designator(const PlacementFiducial& fiducial, size_t index);

/// Lines on their way to a sink. A line's end is settled when the next line comes: a row copied from a last
/// line without a line end gets the file's line end, and the output ends as the input did.
struct PlacementLineOut {
  PlacementSink put;
  std::string ending;  // the file's line end, for lines written without one that are followed by more
  std::string pending;
  std::string pending_ending;
  bool has_pending = false;
};

/// Lines of `file`'s panel copy handed to `put`.
PlacementLineOut placement_line_out(const PlacementFile& file, PlacementSink put);

/// Hands out the line before, and keeps this one until its end is settled.
void put_placement_line(PlacementLineOut& out, std::string_view text, std::string_view ending);

// write_placement_to in pieces, for a panel file that takes rows from elsewhere before its fiducials: head,
// copies, fiducials, tail, in this order.

/// The bytes before the first part: the prefix and the lines before it (for a file without parts, up to and
/// including its header).
void put_placement_head(const PlacementFile& file, PlacementLineOut& out);

/// Every part once per copy, as write_placement_to writes them; copy k's designators take number
/// `copy_numbers[k]` (k + 1 when the list is shorter).
std::optional<PlacementError> put_placement_copies(const PlacementFile& file,
                                                   const std::vector<PlacementOffset>& copies,
                                                   const std::vector<size_t>& copy_numbers, std::string_view pattern,
                                                   PlacementLineOut& out);

/// The fiducial as a row copied from the file's first part of its side; `written` false (and nothing written)
/// when the file has no part on that side.
std::optional<PlacementError> put_placement_fiducial(const PlacementFile& file, const PlacementFiducial& fiducial,
                                                     std::string_view designator, PlacementLineOut& out, bool& written);

/// The lines after the last part, and the last line's end.
void put_placement_tail(const PlacementFile& file, PlacementLineOut& out);

}  // namespace kestrow
