/*
 * Checks that write_merged_layer puts two designs, converted in turn with one MergeNames onto one
 * grid, into a single layer: the first header, the second's definitions between %TD*% statements,
 * then each copy.
 */
#include "gerber/merged_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "gerber/merge_convert.h"
#include "layers/report.h"

namespace kestrow {
namespace {

TEST(MergedLayer, EveryDesignsCopiesFollowTheFirstHeaderWithTheirOwnApertures) {
  LayerFile first;
  first.name = "big.gtl";
  read_gerber_statements(first,
                         "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n"
                         "%TA.AperFunction,ComponentPad*%\n%ADD10C,1.000000*%\n%TD*%\n"
                         "G01*\nD10*\nX1000000Y1000000D03*\n%LPC*%\nX2000000Y1000000D03*\nM02*\n");
  LayerFile second;
  second.name = "small.gtl";
  // Its body relies on its header's aperture and polarity, which the first design's copies changed.
  read_gerber_statements(second,
                         "%FSLAX25Y25*%\n%MOIN*%\n%TA.AperFunction,SMDPad,CuDef*%\n%ADD10R,0.05X0.05*%\n%TD*%\n"
                         "%LPD*%\nG54D10*\nX10000Y10000D03*\nM02*\n");
  MergeNames names;
  const MergeGrid grid{{Unit::MM, 6}, 4};
  // The first design converts first and keeps aperture 10, so the second's 10 becomes 11 and its
  // 0.05 in square becomes 1.27 mm.
  ASSERT_TRUE(convert_for_merge(first, grid, names));
  ASSERT_TRUE(convert_for_merge(second, grid, names));
  std::string bytes;
  {
    OutputFile out(&bytes);
    // Offsets are in mm: the first design's second copy adds 10 mm (10000000 units), and the
    // second design's flash at 0.1 in (2540000 units), moved by (20, 5), lands at X22540000
    // Y7540000.
    ASSERT_TRUE(write_merged_layer(out, {{&first, {{0, 0}, {10, 0}}}, {&second, {{20, 5}}}}));
    write_end_of_file(out);
    out.close();
  }
  // Each copy after the first restores dark polarity and selects its aperture before its flashes,
  // whatever the copy before it left.
  EXPECT_EQ(bytes,
            "%FSLAX46Y46*%\r\n%MOMM*%\r\n%TF.FileFunction,Copper,L1,Top*%\r\n"
            "%TA.AperFunction,ComponentPad*%\r\n%ADD10C,1.000000*%\r\n%TD*%\r\nG01*\r\n"
            "%TD*%\r\n%TA.AperFunction,SMDPad,CuDef*%\r\n%ADD11R,1.27X1.27*%\r\n%TD*%\r\n%TD*%\r\n"
            "D10*\r\nX1000000Y1000000D03*\r\n%LPC*%\r\nX2000000Y1000000D03*\r\n"
            "%LPD*%\r\nD10*\r\nX11000000Y1000000D03*\r\n%LPC*%\r\nX12000000Y1000000D03*\r\n"
            "%LPD*%\r\nD11*\r\nX22540000Y7540000D03*\r\nM02*\r\n");
}

}  // namespace
}  // namespace kestrow
