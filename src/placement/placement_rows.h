#pragma once
// Rewriting the fields of a placement row in place: the rest of the line (separators, quotes, padding) stays
// as written, and an aligned table keeps its columns in line.

#include <string>
#include <string_view>
#include <vector>

#include "placement/placement_file.h"

namespace kestrow {

/// New text for one field of a row: it replaces the field's span (between the quotes of a quoted field).
struct PlacementReplacement {
  size_t field = 0;
  std::string text;
  bool right_aligned = false;  // numbers keep their right edge in an aligned table without a settled column
};

/// `line` (a row of `file` split into `fields`) with the replacements made. In an aligned table a field that
/// grows takes blanks from its padding (one always stays), one that shrinks gives them back.
std::string rewritten_placement_row(const PlacementFile& file, std::string line,
                                    const std::vector<PlacementField>& fields,
                                    std::vector<PlacementReplacement> replacements);

/// The replacement text that makes field `column` of a row (`quoted`: written between quotes there) read back
/// as `text`: quotes doubled inside quotes, and quotes added where the text would otherwise split or merge
/// fields (a separator, a leading quote, blanks at its ends, or a blank in a blank-separated table's column
/// other than its last). An empty text in a blank-separated table is written "-", as no field is no column.
std::string placement_field_replacement(const PlacementFile& file, size_t column, bool quoted, std::string_view text);

/// The text a field reads as: for a quoted field, its doubled quotes made single.
std::string placement_field_value(std::string_view line, const PlacementField& field);

}  // namespace kestrow
