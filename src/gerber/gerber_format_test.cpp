#include "gerber/gerber_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber/gerber_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

TEST(GerberFormat, ParsesTheFormsRealFilesUse) {
  struct Case {
    const char* statement;
    bool parsed;
    char zeros;
    bool absolute;
    int xi, xd, yi, yd;
    bool extra;
  };
  const Case cases[] = {
      {"%FSLAX24Y24*%", true, 'L', true, 2, 4, 2, 4, false},
      {"%FSTAX24Y24*%", true, 'T', true, 2, 4, 2, 4, false},
      {"%FSAX34Y34*%", true, 'L', true, 3, 4, 3, 4, false},  // no zero letter: leading zeros omitted
      {"%FSLIX24Y24*%", true, 'L', false, 2, 4, 2, 4, false},
      {"%FSLAN2X24Y24*%", true, 'L', true, 2, 4, 2, 4, true},  // "N" sequence number field
      {"%FSLAX25Y34D2M2*%", true, 'L', true, 2, 5, 3, 4, true},
      {"%FSDAX24Y24*%", true, 'L', true, 2, 4, 2, 4, false},
      {"%FSLAY24X24*%", true, 'L', true, 2, 4, 2, 4, false},
      {"%FSLAX2Y24*%", false, 0, false, 0, 0, 0, 0, false},
      {"%FSLAX24*%", false, 0, false, 0, 0, 0, 0, false},
      {"%FSLAX24Y24Q1*%", false, 0, false, 0, 0, 0, 0, false},
      {"%FSLAX99Y99*%", false, 0, false, 0, 0, 0, 0, false},
      {"%MOMM*%", false, 0, false, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    auto f = parse_format_statement(c.statement);
    ASSERT_EQ(f.has_value(), c.parsed) << c.statement;
    if (!f) continue;
    EXPECT_EQ(f->zeros, c.zeros) << c.statement;
    EXPECT_EQ(f->absolute, c.absolute) << c.statement;
    EXPECT_EQ(f->x_integers * 10 + f->x_decimals, c.xi * 10 + c.xd) << c.statement;
    EXPECT_EQ(f->y_integers * 10 + f->y_decimals, c.yi * 10 + c.yd) << c.statement;
    EXPECT_EQ(f->extra_fields, c.extra) << c.statement;
  }
}

struct Layer {
  LayerFile file;
  explicit Layer(const std::string& text) {
    file.name = "old.gbr";
    read_gerber_statements(file, text);
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const LayerLine& l : file.lines) out.emplace_back(l.text);
    return out;
  }
};

TEST(GerberFormat, RewritesCoordinatesIntoThePlainForm) {
  struct Case {
    const char* input;
    int result;
    std::vector<std::string> output;
  };
  const Case cases[] = {
      // Already plain: nothing changes.
      {"%FSLAX24Y24*%\nD10*\nX100Y200D02*\n", 0, {"%FSLAX24Y24*%", "D10*", "X100Y200D02*"}},
      // Trailing zeros omitted: the digits stand left-aligned in a 2.4 field, leading zeros counting.
      {"%FSTAX24Y24*%\nD10*\nX15Y0015D02*\nX-1Y0D01*\nG02X12345I01J-2D01*\n",
       1,
       {"%FSLAX24Y24*%", "D10*", "X150000Y1500D02*", "X-100000Y0D01*", "G02X123450I10000J-200000D01*"}},
      // Incremental: X and Y add up from the origin, missing ones stay; arc offsets are never incremental.
      {"%FSLIX24Y24*%\nD10*\nX100Y100D02*\nX50D01*\nY-30I5J5D01*\n",
       1,
       {"%FSLAX24Y24*%", "D10*", "X100Y100D02*", "X150D01*", "Y70I5J5D01*"}},
      // No zero letter; Y written with one more decimal than X: both get the larger counts.
      {"%FSAX24Y25*%\nD10*\nX1Y1D03*\n", 1, {"%FSLAX25Y25*%", "D10*", "X10Y1D03*"}},
      // Sequence numbers go; one that stands alone stays; comments keep their letters.
      {"%FSLAN2X24Y24*%\nG04 X1 Y1*\nN1D10*\nN2X1Y2D03*\nN3*\n",
       1,
       {"%FSLAX24Y24*%", "G04 X1 Y1*", "D10*", "X1Y2D03*", "N3*"}},
  };
  for (const Case& c : cases) {
    Layer layer(c.input);
    EXPECT_EQ(normalise_gerber_format(layer.file), c.result) << c.input;
    EXPECT_EQ(layer.texts(), c.output) << c.input;
  }
}

TEST(GerberFormat, SequenceNumbersNoLongerHideTheBody) {
  Layer layer("%FSLAX24Y24*%\nN1G04 x*\nN2D10*\nN3X1Y1D03*\n");
  EXPECT_EQ(layer.file.header_count, 4u);
  EXPECT_EQ(normalise_gerber_format(layer.file), 1);
  EXPECT_EQ(layer.file.header_count, 2u);
}

TEST(GerberFormat, ACoordinateBeyondTheRangeIsAnError) {
  std::string messages;
  ReportCapture capture(messages);
  Layer layer("%FSTAX66Y66*%\nD10*\nX9Y9D03*\n");
  EXPECT_EQ(normalise_gerber_format(layer.file), -1);
  EXPECT_EQ(messages, "ERROR: Coordinate out of range in statement 'X9Y9D03*', file 'old.gbr'.\n");
}

}  // namespace
}  // namespace kestrow
