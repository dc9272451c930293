/*
 * Tests drill merging: two files in different units are converted into one millimetre table and
 * the merged header is checked, and the two refusals are checked by their error messages.
 */
#include "excellon/drill_merge.h"

#include <gtest/gtest.h>

#include <string>

#include "excellon/excellon_test_files.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// Joins the lines with "\n" so that a whole file compares as one string.
std::string joined(const LayerFile& drill) {
  std::string text;
  for (const LayerLine& line : drill.lines) text.append(line.text).append("\n");
  return text;
}

TEST(DrillMerge, OneToolPerDiameterWhicheverDesignDrillsIt) {
  LayerStore store;
  LayerFile& metric = make_drill(
      store, {"M48", "METRIC", "T1C0.500", "T2C1.270", "%", "T1", "X1.000Y2.000", "T2", "X3.500Y-1.250", "T0", "M30"},
      5, "a-PTH.drl");
  // In inches: 0.05 in is the 1.27 mm tool of the first file; 0.02 in (0.508 mm) is a tool of its own.
  LayerFile& inch = make_drill(
      store,
      {"M48", "INCH", "T3C0.0500", "T7C0.0200", "%", "T7", "X0.1000Y0.2000", "T3", "X0.5000Y0.0000G85X0.7500Y0.0000",
       "G00X1.0000Y1.0000", "M15", "G01X1.2000Y1.0000", "M16", "T0", "M30"},
      5, "b-PTH.drl");
  ASSERT_EQ(merged_drill_unit({Unit::Inch, Unit::MM}), Unit::MM);
  DrillToolTable tools;
  tools.unit = Unit::MM;
  std::string messages;
  ReportCapture capture(messages);
  // Order matters: the metric file defines tools 1 and 2, so the inch file's 0.05 in reuses 2 and
  // its 0.02 in becomes 3.
  ASSERT_TRUE(convert_drill_for_merge(metric, tools));
  ASSERT_TRUE(convert_drill_for_merge(inch, tools)) << messages;
  EXPECT_EQ(tools.diameters, (std::vector<std::string>{"0.5", "1.27", "0.508"}));
  EXPECT_EQ(joined(metric), "M48\nMETRIC\nT1C0.5\nT2C1.27\n%\nT1\nX1.000Y2.000\nT2\nX3.500Y-1.250\nT0\nM30\n");
  // Expects G85 slot ends to be converted too and "0.0000" to be written as "0".
  EXPECT_EQ(joined(inch),
            "M48\nMETRIC\nT2C1.27\nT3C0.508\n%\nT3\nX2.54Y5.08\nT2\nX12.7Y0G85X19.05Y0\nG00X25.4Y25.4\nM15\n"
            "G01X30.48Y25.4\nM16\nT0\nM30\n");
  std::string bytes;
  {
    OutputFile out(&bytes);
    write_merged_drill_header(out, metric, tools);
    out.close();
  }
  // The header comes from the metric file and the full table replaces its two definitions;
  // OutputFile ends each line with "\r\n".
  EXPECT_EQ(bytes, "M48\r\nMETRIC\r\nT1C0.5\r\nT2C1.27\r\nT3C0.508\r\n%\r\n");
}

// Checks the two refusals: a metric file into an inch table, and a selection of an undefined tool.
TEST(DrillMerge, WhatCannotBeMergedIsNamed) {
  LayerStore store;
  LayerFile& metric = make_drill(store, {"M48", "METRIC", "T1C0.500", "%", "T1", "X1.000Y2.000", "M30"}, 4, "a.drl");
  LayerFile& unknown = make_drill(store, {"M48", "METRIC", "T1C0.500", "%", "T4", "X1.000Y2.000", "M30"}, 4, "b.drl");
  DrillToolTable inches;
  inches.unit = Unit::Inch;
  DrillToolTable mm;
  std::string messages;
  ReportCapture capture(messages);
  EXPECT_FALSE(convert_drill_for_merge(metric, inches));
  EXPECT_FALSE(convert_drill_for_merge(unknown, mm));
  EXPECT_EQ(messages,
            "ERROR: Drill file 'a.drl' in millimetres cannot be converted exactly to inches.\n"
            "ERROR: Line 'T4' of drill file 'b.drl' cannot be merged with the other designs' drills.\n");
}

}  // namespace
}  // namespace kestrow
