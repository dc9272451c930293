/*
 * Checks that placement_field_replacement escapes and quotes texts so they read back unchanged,
 * and that rewritten_placement_row keeps an aligned table's columns in line. Both tests use the
 * shared sample files.
 */
#include "placement/placement_rows.h"

#include <gtest/gtest.h>

#include "placement/placement_fields.h"
#include "placement/placement_reader.h"
#include "placement/placement_test_files.h"

namespace kestrow {
namespace {

using namespace placement_test;

// A text written into a field reads back as itself, whatever it holds.
TEST(PlacementRows, FieldTextsReadBackAsWritten) {
  PlacementFile csv = *read_placement(std::string_view(kAssemblyCsv), "a.csv").file;
  PlacementFile table = *read_placement(std::string_view(kAltiumText), "a.txt").file;
  struct Case {
    const PlacementFile* file;
    size_t column;
    bool quoted;
    const char* text;
    const char* expected;
  } cases[] = {
      {&csv, 0, false, "R1", "R1"},
      {&csv, 0, false, "R1,2", "\"R1,2\""},
      {&csv, 0, true, "say \"hi\"", "say \"\"hi\"\""},
      {&csv, 0, false, "\"q", "\"\"\"q\""},
      {&csv, 0, false, " padded", "\" padded\""},
      {&csv, 0, false, "", ""},
      {&table, 1, false, "", "-"},
      {&table, 1, false, "QFN 32", "\"QFN 32\""},
      {&table, 10, false, "MCU 32 pins", "MCU 32 pins"},  // the last column takes blanks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placement_field_replacement(*c.file, c.column, c.quoted, c.text), c.expected) << c.text;
    // Round trip: the quoted form is wrapped in quotes as a one-field comma line, which must split
    // into a single field that reads back as the original text.
    std::string line = "\"" + placement_field_replacement(*c.file, c.column, true, c.text) + "\"";
    std::optional<std::vector<PlacementField>> fields = split_placement_fields(line, ',');
    ASSERT_TRUE(fields && fields->size() == 1) << c.text;
    EXPECT_EQ(placement_field_value(line, (*fields)[0]), c.text);
  }
}

// Rewritten fields keep an aligned table's columns in line.
TEST(PlacementRows, RewritingKeepsAnAlignedTableInLine) {
  PlacementFile f = *read_placement(std::string_view(kKicadPos), "board.pos").file;
  const PlacementRowValues values = placement_row_values(f, f.rows[0]);
  // Traced: "C1" to "C1_100" grows by 4 and takes 4 of its 8 blanks; the right-aligned X grows by
  // 1 and takes 1 of the 2 blanks before it; "bottom" ends the line, so nothing there is padded.
  std::string line = rewritten_placement_row(f, std::string(f.lines[f.rows[0].line].text), values.fields,
                                             {{0, "C1_100", false}, {3, "1110.5000", true}, {6, "bottom", false}});
  EXPECT_EQ(line, "C1_100    100n      C_0603_1608Metric 1110.5000   -80.2500   90.0000  bottom");
}

}  // namespace
}  // namespace kestrow
