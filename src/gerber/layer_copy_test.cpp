#include "gerber/layer_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

// The bytes write_layer_copy produces for a layer read from `text`.
std::string copy_of(const std::string& text, double dx_mm, double dy_mm, bool* ok = nullptr) {
  LayerFile layer;
  layer.name = "board.gtl";
  read_gerber_statements(layer, text);
  std::string bytes;
  {
    OutputFile out(&bytes);
    bool result = write_layer_copy(out, layer, dx_mm, dy_mm);
    if (ok != nullptr) *ok = result;
    out.close();
  }
  return bytes;
}

const std::string kMetric6 = "%FSLAX46Y46*%\n%MOMM*%\n";

TEST(LayerCopy, ShiftsCoordinatesOnly) {
  struct Case {
    std::string header;
    std::string body;
    double dx, dy;
    std::string expected;
  };
  const Case cases[] = {
      {kMetric6, "X1000000Y2000000D01*", 52.5, 0, "X53500000Y2000000D01*\r\n"},
      {kMetric6, "Y-500D02*", 0, 0, "Y-500D02*\r\n"},
      {kMetric6, "X-250000Y100000I50000J0D01*", 1, 0, "X750000Y100000I50000J0D01*\r\n"},
      {"%FSLAX33Y33*%\n%MOMM*%\n", "G01X100Y200D01*", 1, 0, "G01X1100Y200D01*\r\n"},
      {"%FSLAX33Y33*%\n%MOMM*%\n", "Y0D02*", 0, -2, "Y-1999D02*\r\n"},  // offsets round as every writer does
      {"%FSLAX33Y33*%\n%MOMM*%\n", "X+0100Y-0005D03*", 1, 1, "X1100Y995D03*\r\n"},
      {"%FSLAX25Y25*%\n%MOIN*%\n", "X0Y0D03*", 25.4, 50.8, "X100000Y200000D03*\r\n"},
      // A statement with more values than usual is shifted the same way.
      {"%FSLAX33Y33*%\n%MOMM*%\n", "X1Y2X3Y4X5Y6X7Y8X9Y10D01*", 1, 2,
       "X1001Y2002X1003Y2004X1005Y2006X1007Y2008X1009Y2010D01*\r\n"},
      // Everything that is not a coordinate statement stays as it is.
      {kMetric6, "D11*\nG04 X-ray check*\nG03*\n%LPC*%\nG36*\n%TA.AperFunction,Conductor*%\n", 5, 5,
       "D11*\r\nG04 X-ray check*\r\nG03*\r\n%LPC*%\r\nG36*\r\n%TA.AperFunction,Conductor*%\r\n"},
      // Object attributes and attribute deletions of the body are dropped.
      {kMetric6, "D11*\n%TO.C,R1*%\n%TO.N,GND*%\nX0Y0D03*\n%TD.C*%\n%TD*%\n", 0, 0, "D11*\r\nX0Y0D03*\r\n"},
      // Copying stops before M02; statements after it are never written.
      {kMetric6, "D11*\nX0Y0D03*\nM02*\nX5Y5D03*\n", 0, 0, "D11*\r\nX0Y0D03*\r\n"},
      {kMetric6, "D11*\nX0Y0D03*\nM02", 0, 0, "D11*\r\nX0Y0D03*\r\nM02\r\n"},
  };
  // A D code opens each body, so that statements like "Y-500D02*" are not taken for header statements.
  for (const Case& c : cases) {
    EXPECT_EQ(copy_of(c.header + "D10*\n" + c.body, c.dx, c.dy), "D10*\r\n" + c.expected) << c.body;
  }
}

TEST(LayerCopy, HeaderIsNotCopied) {
  EXPECT_EQ(copy_of("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.0*%\nD10*\nX0Y0D03*\nM02*\n", 0, 0), "D10*\r\nX0Y0D03*\r\n");
}

TEST(LayerCopy, ShiftOutOfRangeIsReportedNotWrapped) {
  std::string messages;
  ReportCapture capture(messages);
  bool ok = true;
  std::string bytes = copy_of(kMetric6 + "D10*\nX0Y0D03*\nX2100000000Y0D03*\nX1Y1D03*\n", 100, 0, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(bytes, "D10*\r\nX100000000Y0D03*\r\n");
  EXPECT_EQ(messages,
            "ERROR: Coordinate out of range after shifting, statement 'X2100000000Y0D03*', file 'board.gtl'.\n");

  messages.clear();
  EXPECT_EQ(copy_of(kMetric6 + "D10*\nX1Y1X1Y1X1Y1X1Y1X2147483600Y1D01*\n", 1, 0, &ok), "D10*\r\n");
  EXPECT_FALSE(ok);

  messages.clear();
  EXPECT_EQ(copy_of(kMetric6 + "D10*\nX0Y0D03*\n", 5000, 0, &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(messages, "ERROR: Board offset 5000.00 x 0.00 mm does not fit the coordinates of file 'board.gtl'.\n");
}

// The bytes of successive copies of one layer through one context, at the given x offsets.
std::string copies_of(LayerFile& layer, std::initializer_list<double> dx_mm) {
  std::string bytes;
  OutputFile out(&bytes);
  CopyContext context;
  for (double dx : dx_mm) EXPECT_TRUE(write_layer_copy(out, layer, dx, 0, context));
  out.close();
  return bytes;
}

TEST(LayerCopy, SuccessiveCopiesThroughOneContext) {
  struct Case {
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      // A body that sets everything itself is copied as it is.
      {"D10*\nX1Y2D02*\nX3Y4D01*\n", "D10*\r\nX1Y2D02*\r\nX3Y4D01*\r\nD10*\r\nX1001Y2D02*\r\nX1003Y4D01*\r\n"},
      // Its first coordinate statement leaves out X: the second copy writes the body's own X.
      {"D10*\nY2D02*\nX3Y4D01*\n", "D10*\r\nY2D02*\r\nX3Y4D01*\r\nD10*\r\nX1000Y2D02*\r\nX1003Y4D01*\r\n"},
      // The body draws from where it starts: the second copy moves there first.
      {"D10*\nX3Y4D01*\nX5Y4D02*\n",
       "D10*\r\nX3Y4D01*\r\nX5Y4D02*\r\nX1000Y0D02*\r\nD10*\r\nX1003Y4D01*\r\nX1005Y4D02*\r\n"},
  };
  for (const Case& c : cases) {
    LayerFile layer;
    layer.name = "board.gtl";
    read_gerber_statements(layer, "%FSLAX33Y33*%\n%MOMM*%\n%ADD10C,0.1*%\n" + c.body);
    EXPECT_EQ(copies_of(layer, {0, 1}), c.expected) << c.body;
  }
}

TEST(LayerCopy, StatementListChangedBetweenCopies) {
  LayerFile layer;
  layer.name = "board.gm1";
  read_gerber_statements(layer, "%FSLAX33Y33*%\n%MOMM*%\nD10*\nX1Y1D02*\n");
  std::string bytes;
  {
    OutputFile out(&bytes);
    CopyContext context;
    EXPECT_TRUE(write_layer_copy(out, layer, 0, 0, context));
    append_line(layer, "X2Y1D01*");  // as the profile's outline changes with each board's tabs
    context.plan.reset();
    EXPECT_TRUE(write_layer_copy(out, layer, 1, 0, context));
    out.close();
  }
  EXPECT_EQ(bytes, "D10*\r\nX1Y1D02*\r\nD10*\r\nX1001Y1D02*\r\nX1002Y1D01*\r\n");
}

TEST(LayerCopy, EndOfFile) {
  std::string bytes;
  {
    OutputFile out(&bytes);
    write_end_of_file(out);
    out.close();
  }
  EXPECT_EQ(bytes, "M02*\r\n");
}

}  // namespace
}  // namespace kestrow
