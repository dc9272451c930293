/*
 * Tests for merging designs onto one grid. finest_grid picks the unit and decimals that every
 * input converts to exactly. convert_for_merge rewrites a layer read by read_gerber_statements in
 * place, and the tests check it by joining its lines back into text. One MergeNames carries taken
 * aperture numbers and macro names from one conversion to the next, and failures are checked
 * through the report text that ReportCapture collects.
 */
#include "gerber/merge_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// Rebuilds the layer's text with a newline after each statement, so a whole converted layer
// compares against one expected string.
std::string joined(const LayerFile& layer) {
  std::string text;
  for (const LayerLine& line : layer.lines) text.append(line.text).append("\n");
  return text;
}

TEST(FinestGrid, TheFinestUnitAndFormatEveryInputConvertsToExactly) {
  struct Case {
    std::vector<Grid> grids;
    Unit unit;
    int decimals;
    std::string error;
  };
  // Inch 4 beside mm 3 needs mm 5, since 0.0001 in is 0.00254 mm, and mm 5 also holds mm 3
  // exactly; a case with an error expects no grid at all.
  const Case cases[] = {
      {{{Unit::MM, 6}}, Unit::MM, 6, ""},
      {{{Unit::Inch, 4}, {Unit::Inch, 6}}, Unit::Inch, 6, ""},
      // An inch value of 5 decimals is a millimetre value of 6: 0.00001 in = 0.000254 mm.
      {{{Unit::MM, 4}, {Unit::Inch, 5}}, Unit::MM, 6, ""},
      {{{Unit::Inch, 4}, {Unit::MM, 3}}, Unit::MM, 5, ""},
      {{{Unit::MM, 6}, {Unit::Inch, 6}},
       Unit::MM,
       0,
       "An inch file of 6 decimals cannot be converted exactly to millimetres beside a metric file (at most 6 "
       "decimals)."},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<MergeGrid> grid = finest_grid(c.grids, error);
    EXPECT_EQ(error, c.error);
    if (!c.error.empty()) {
      EXPECT_FALSE(grid);
      continue;
    }
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->grid.unit, c.unit);
    EXPECT_EQ(grid->grid.decimals, c.decimals);
  }
}

// A design in inches (2.5) whose aperture numbers and macro name the first design already took.
const char* const kInchLayer =
    "%FSLAX25Y25*%\n%MOIN*%\n%TF.FileFunction,Copper,L1,Top*%\n"
    "%AMBOX*0 a box*$3=$1x0.5*21,1,$1,$2,0,0,45*4,1,3,0,0,0.1,0,0.1,0.05,0,0,$3*%\n"
    "%TA.AperFunction,SMDPad,CuDef*%\n%ADD10C,0.0100*%\n%ADD11R,0.05X0.025*%\n%ADD12P,0.1X6X30X0.02*%\n"
    "%ADD13BOX,0.04X0.02*%\n%TD*%\n"
    "G54D11*\nG01X100000Y-50000D02*\nX125000D01*\nD10*\nG75*\nG03X150000Y0I0J25000D01*\n"
    "%SRX2Y1I0.5J0*%\nD13*\nX1D03*\n%SR*%\nM02*\n";

TEST(ConvertForMerge, AnInchLayerBecomesMillimetresExactlyWithFreeNumbersAndNames) {
  LayerFile layer;
  layer.name = "small.gtl";
  // In 2.5 inch format a unit is 0.00001 in, which is 0.000254 mm or 254 units of the 6-decimal
  // target, so X100000 becomes X25400000 and X1 becomes X254.
  read_gerber_statements(layer, kInchLayer);
  MergeNames names;
  // With 10, 11 and 12 taken, the layer's 10 to 13 become 13 to 16; its own 13 moves as well,
  // because 13 has by then gone to its 10.
  names.apertures = {10, 11, 12};
  names.macros = {"BOX"};
  std::string messages;
  ReportCapture capture(messages);
  ASSERT_TRUE(convert_for_merge(layer, MergeGrid{{Unit::MM, 6}, 4}, names)) << messages;
  // Standard aperture sizes, step distances and macro outline coordinates are multiplied by 25.4
  // (0.0100 to 0.254, I0.5 to I12.7), while vertex counts, rotations and the BOX aperture's own
  // parameters stay as written.
  EXPECT_EQ(joined(layer),
            "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n"
            "%AMBOX_2*0 a box*$3=$1x0.5*21,1,25.4x($1),25.4x($2),0,0,45*"
            "4,1,3,0,0,2.54,0,2.54,1.27,0,0,$3*%\n"
            "%TA.AperFunction,SMDPad,CuDef*%\n%ADD13C,0.254*%\n%ADD14R,1.27X0.635*%\n%ADD15P,2.54X6X30X0.508*%\n"
            "%ADD16BOX_2,0.04X0.02*%\n%TD*%\n"
            "G54D14*\nG01X25400000Y-12700000D02*\nX31750000D01*\nD13*\nG75*\n"
            "G03X38100000Y0I0J6350000D01*\n%SRX2Y1I12.7J0*%\nD16*\nX254D03*\n%SR*%\nM02*\n");
  EXPECT_EQ(names.apertures, (std::set<int>{10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(names.macros, (std::set<std::string>{"BOX", "BOX_2"}));
}

TEST(ConvertForMerge, AFinerFormatInTheSameUnitOnlyScalesCoordinates) {
  LayerFile layer;
  layer.name = "a.gtl";
  // Same unit at 4 decimals against 6: each coordinate gains two zeros, so X12345 becomes
  // X1234500, Y-1 becomes Y-100, and the aperture size stays.
  read_gerber_statements(layer, "%FSLAX34Y34*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX12345Y-1D03*\nM02*\n");
  MergeNames names;
  ASSERT_TRUE(convert_for_merge(layer, MergeGrid{{Unit::MM, 6}, 4}, names));
  EXPECT_EQ(joined(layer), "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX1234500Y-100D03*\nM02*\n");
}

// On the grid it already has a layer keeps its statements, unless an aperture had to take a new number.
TEST(ConvertForMerge, OnItsOwnGridOnlyRenumberedAperturesChange) {
  const std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX+12Y0012D03*\nG54D10*\nM02*\n";
  // Runs once with nothing taken, expecting the text unchanged, and once with 10 taken, expecting
  // only the aperture's definition and uses to move to 11.
  for (const bool taken : {false, true}) {
    LayerFile layer;
    layer.name = "a.gtl";
    read_gerber_statements(layer, text);
    MergeNames names;
    if (taken) names.apertures.insert(10);
    ASSERT_TRUE(convert_for_merge(layer, MergeGrid{{Unit::MM, 6}, 4}, names));
    // The flash between them stays as written, signs and zeros and all.
    EXPECT_EQ(joined(layer),
              taken ? "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.5*%\nD11*\nX+12Y0012D03*\nG54D11*\nM02*\n" : text);
  }
}

TEST(ConvertForMerge, WhatCannotBeConvertedExactlyIsNamed) {
  struct Case {
    std::string text;
    MergeGrid target;
    std::string message;
  };
  // Millimetres onto an inch grid or onto fewer decimals report the file only; the rest name one
  // statement: macro primitive code 9, an offset statement, X900000000 (which times 254 leaves 32
  // bits), and D12, which the header never defines.
  const Case cases[] = {
      {"%FSLAX46Y46*%\n%MOMM*%\nX1D02*\nM02*\n",
       {{Unit::Inch, 6}, 3},
       "ERROR: File 'x.gbr' cannot be converted exactly onto the panel's grid.\n"},
      {"%FSLAX46Y46*%\n%MOMM*%\nX1D02*\nM02*\n",
       {{Unit::MM, 5}, 4},
       "ERROR: File 'x.gbr' cannot be converted exactly onto the panel's grid.\n"},
      {"%FSLAX25Y25*%\n%MOIN*%\n%AMODD*9,1,2*%\nM02*\n",
       {{Unit::MM, 6}, 4},
       "ERROR: Statement '%AMODD*9,1,2*%' of file 'x.gbr' cannot be converted onto the panel's grid.\n"},
      {"%FSLAX25Y25*%\n%MOIN*%\n%OFA0.1B0*%\nM02*\n",
       {{Unit::MM, 6}, 4},
       "ERROR: Statement '%OFA0.1B0*%' of file 'x.gbr' cannot be converted onto the panel's grid.\n"},
      {"%FSLAX25Y25*%\n%MOIN*%\nX900000000D02*\nM02*\n",
       {{Unit::MM, 6}, 4},
       "ERROR: Statement 'X900000000D02*' of file 'x.gbr' cannot be converted onto the panel's grid.\n"},
      {"%FSLAX46Y46*%\n%MOMM*%\nD12*\nM02*\n",
       {{Unit::MM, 6}, 4},
       "ERROR: Statement 'D12*' of file 'x.gbr' cannot be converted onto the panel's grid.\n"},
  };
  for (const Case& c : cases) {
    LayerFile layer;
    layer.name = "x.gbr";
    read_gerber_statements(layer, c.text);
    MergeNames names;
    std::string messages;
    {
      ReportCapture capture(messages);
      EXPECT_FALSE(convert_for_merge(layer, c.target, names)) << c.text;
    }
    EXPECT_EQ(messages, c.message);
  }
}

}  // namespace
}  // namespace kestrow
