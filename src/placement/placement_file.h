#pragma once
// The model of a placement (pick-and-place) file as read: the file's own lines, kept byte for byte, and for
// every part row where its designator, coordinates and side are written and in what number style, so that a
// panel copy can be written in the same format, header and column order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placement/placement_number.h"

namespace kestrow {

/// The formats read. Only the names differ in how a file is handled: recognition and defaults.
enum class PlacementFormat {
  KicadCsv,     // "Ref,Val,Package,PosX,PosY,Rot,Side"
  KicadPos,     // KiCad's ASCII table: "## Unit = mm, ..." and "# Ref Val Package PosX PosY Rot Side"
  AltiumCsv,    // "Pick Place" report as CSV: header lines, then "Designator",...,"Center-X(mm)",...
  AltiumText,   // the same report as a blank-separated table ("Mid X", "Ref X", values like "1000mil")
  AssemblyCsv,  // a board house's CSV: "Designator,Mid X,Mid Y,Layer,Rotation" and its variants
  Eagle,        // .mnt / .mnb: "name x y rotation value package", millimetres, no header
  Geda,         // xy file: "# X,Y in mils." and "# RefDes, Description, Value, X, Y, rotation, top/bottom"
};

/// A short name of the format for messages ("KiCad CSV", ...).
std::string_view placement_format_name(PlacementFormat format);

/// The side of the board a part is placed on.
enum class PlacementSide : uint8_t { Top, Bottom };

/// One line of the file: its text without the line end, and the line end as written ("\r\n", "\n", "\r",
/// or empty for a last line without one), which follows the text in the file's bytes.
struct PlacementLine {
  std::string_view text;
  uint8_t ending_length = 0;

  std::string_view ending() const { return {text.data() + text.size(), ending_length}; }
};

/// Where a field's text is in its line. For a quoted field the span is the text between the quotes.
struct PlacementField {
  size_t start = 0;
  size_t length = 0;
  bool quoted = false;
};

/// The column of each role in the file's rows (-1: the file has no such column). A file may have several
/// coordinate pairs (an Altium report has the part's middle, reference point and pad); all of them move.
struct PlacementColumns {
  int designator = -1;
  int side = -1;
  int rotation = -1;
  int value = -1;
  int package = -1;
  int description = -1;
  std::vector<int> x;
  std::vector<int> y;
};

/// One part: its line and side. A file may hold a million parts, so the rest of a row (its fields and the
/// values read from them) is not kept but read again from its line when needed (placement_row_values).
struct PlacementRow {
  uint32_t line = 0;  // index into PlacementFile::lines (a file of more lines is refused)
  PlacementSide side = PlacementSide::Top;
  bool x_negative = false;  // the first X is below zero
};

/// What a part row holds, read from its line.
struct PlacementRowValues {
  std::vector<PlacementField> fields;
  std::string_view designator;
  std::vector<PlacementNumber> x;  // one per PlacementColumns::x
  std::vector<PlacementNumber> y;
};

/// A placement file as read.
struct PlacementFile {
  PlacementFormat format = PlacementFormat::KicadCsv;
  PlacementUnit unit = PlacementUnit::Mm;
  /// ',' ';' or '\t' for delimited files, ' ' for tables whose columns are separated by blanks.
  char separator = ',';
  /// A blank-separated table laid out in aligned columns: a rewritten field keeps the columns in line.
  bool aligned = false;
  /// For an aligned table, per column: values keep their right edge (numbers, as a rule) rather than their
  /// left one when a rewritten field changes width.
  std::vector<bool> right_aligned;
  /// Bytes before the first line (a UTF-8 byte order mark), written back unchanged.
  std::string prefix;
  /// The file's bytes; the lines are views into them. `owner` holds whatever buffer they are in, shared, so
  /// that a copy of the file stays valid.
  std::shared_ptr<const void> owner;
  std::string_view bytes;
  std::vector<PlacementLine> lines;
  /// A blank-separated table's rows hold at most this many fields: blanks inside the last column (a
  /// comment) start no new one. 0: no such bound.
  size_t row_columns = 0;
  PlacementColumns columns;
  /// The header's column names as written, one per column; empty for a file without a header (Eagle).
  std::vector<std::string> column_names;
  /// The index of the header line in `lines`, when the file has one.
  std::optional<size_t> header_line;
  std::vector<PlacementRow> rows;
  /// Bottom-side parts are written with their X mirrored (negated), as some tools offer; they move the other
  /// way.
  bool bottom_x_mirrored = false;
  /// The side of every part when the file says it once (an Eagle .mnb, a KiCad table of one side).
  std::optional<PlacementSide> file_side;
};

/// Why a file that looks like a placement file cannot be read.
struct PlacementError {
  size_t line = 0;  // 1-based; 0 when the fault is not on one line
  std::string reason;
};

/// The result of reading: no format when the bytes are not a placement file; a format and an error when they
/// look like one but cannot be read; a format and the file otherwise.
struct PlacementRead {
  std::optional<PlacementFormat> format;
  std::optional<PlacementFile> file;
  std::optional<PlacementError> error;
};

}  // namespace kestrow
