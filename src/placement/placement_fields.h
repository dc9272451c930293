#pragma once
// The text layer of placement files: lines with their line ends, fields of a line, and the role a column
// name stands for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placement/placement_file.h"

namespace kestrow {

/// The line of `bytes` that starts at `at` (below the size of `bytes`), with the line end that closes it;
/// `at` moves past it.
PlacementLine next_placement_line(std::string_view bytes, size_t& at);

/// The lines of `bytes`, each with the line end that closes it ("\r\n", "\n" or a lone "\r"); views into
/// `bytes`.
std::vector<PlacementLine> split_placement_lines(std::string_view bytes);

/// The fields of a line. With separator ' ' fields are runs of non-blank characters; otherwise they are
/// separated by the separator and trimmed of blanks. A field starting with '"' runs to its closing quote
/// ("" inside stands for one quote). Nothing when a quote is not closed.
std::optional<std::vector<PlacementField>> split_placement_fields(std::string_view line, char separator);

/// The text of a field.
std::string_view field_text(std::string_view line, const PlacementField& field);

/// What a column holds.
enum class ColumnRole { Other, Designator, X, Y, Side, Rotation, Value, Package, Description };

/// A column name read: its role and the unit its name carries ("Center-X(mm)").
struct ColumnName {
  ColumnRole role = ColumnRole::Other;
  std::optional<PlacementUnit> unit;
};

/// The role of a column name, any case, blanks, '-', '_' and '.' ignored.
ColumnName column_name(std::string_view name);

/// The column names of a blank-separated header, with two-word names joined ("Mid X", "Ref Y").
std::vector<std::string> blank_header_names(std::string_view line);

/// The side a side field names ("top", "T", "TopLayer", "bottom", "B", "BottomLayer", "front", "back", any
/// case); nothing for anything else.
std::optional<PlacementSide> side_of(std::string_view text);

/// The word for `side` in the vocabulary of `like`, a side field naming either side: "top" gives "bottom",
/// "TopLayer" "BottomLayer", "T" "B", "F.Cu" "B.Cu", "Front" "Back", keeping the case of the word it
/// replaces; "top" or "bottom" when `like` is no side word read.
std::string side_word(std::string_view like, PlacementSide side);

}  // namespace kestrow
