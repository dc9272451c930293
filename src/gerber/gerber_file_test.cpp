#include "gerber/gerber_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "layers/layer_kind.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {
namespace {

// A layer read from text, outside the store.
struct TextLayer {
  LayerFile layer;
  explicit TextLayer(const std::string& text, const char* name = "board.gbr") {
    layer.name = name;
    read_gerber_statements(layer, text);
  }
};

std::vector<std::string> texts(const LayerFile& layer) {
  std::vector<std::string> out;
  for (const LayerLine& line : layer.lines) out.emplace_back(line.text);
  return out;
}

// Captures the reporter's messages for the life of the object.
struct Messages {
  std::string text;
  ReportCapture capture{text};
};

// Writes files into a scratch directory, loads them into its own store and removes the directory at the end.
class GerberLoad : public testing::Test {
 protected:
  LayerStore store;
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("kestrow_gerber_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(GerberLoad, CountsTheHeaderAndKeepsStatementsWithoutLineEnds) {
  std::string path = write("board.gtl",
                           "G04 test*\r\n%FSLAX46Y46*%\r\n%MOMM*%\r\nG01X100Y200D01*\r\n%ADD10C,0.5*%\r\n"
                           "D10*\r\nX0Y0D02*G01*X1Y1D01*\r\nM02*\r\n");
  ASSERT_TRUE(load_gerber_file(store, path, std::nullopt));
  LayerFile* layer = store.find(path);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->type, FileType::Gerber);
  // A G code with coordinates does not end the header; the first D code does.
  EXPECT_EQ(layer->header_count, 5u);
  EXPECT_EQ(texts(*layer), (std::vector<std::string>{"G04 test*", "%FSLAX46Y46*%", "%MOMM*%", "G01X100Y200D01*",
                                                     "%ADD10C,0.5*%", "D10*", "X0Y0D02*", "G01*", "X1Y1D01*", "M02*"}));
  EXPECT_EQ(layer->file_function, "Copper,L*,Top,Signal");  // from the extension, in any letter case
}

TEST_F(GerberLoad, FileFunctionPrecedence) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> given;
    std::optional<std::string> expected;
    FunctionSource source;
    const char* tool = "";
  };
  using enum FunctionSource;
  const std::string allegro_top =
      "G04 File Origin:  Cadence Allegro 17.4*\nG04 Layer:  BOARD GEOMETRY/OUTLINE*\nG04 Layer:  ETCH/TOP*\n"
      "G04 Layer:  PIN/TOP*\nG04 Layer:  VIA CLASS/TOP*\n%FSLAX25Y25*%\nX0Y0D02*\n";
  const Case cases[] = {
      // The file's own attribute beats the extension and the job file's entry; the last one wins.
      {"a.gbo", "%TF.FileFunction,Legend,Top*%\n", std::nullopt, "Legend,Top", Attribute},
      {"b.gbr", "%TF.FileFunction,Soldermask,Top*%\n", "Soldermask,Bot", "Soldermask,Top", Attribute},
      {"c.gbr", "%TF.FileFunction,Paste,Top*%\n%TF.FileFunction,Paste,Bot*%\n", std::nullopt, "Paste,Bot", Attribute},
      // A layer name fills only an empty function; an unknown name lets a later one decide.
      {"d.gbr", "%LNBOTTOM_SILK*%\n%LNSILKSCREEN_BOTTOM*%\n", std::nullopt, "Legend,Bot", LayerName},
      {"e.gtl", "%LNOUTLINE*%\n", "Copper,L2,Inr", "Copper,L2,Inr", JobFile},
      {"f.gbo", "%LNBOTTOM_SILK*%\n", std::nullopt, "Legend,Bot", Name, "Protel"},
      {"f2.gbr", "%LNTop*%\n", std::nullopt, "Copper,L*,Top,Signal", LayerName},  // DipTrace
      {"f3.gbr", "%LNko*%\n", std::nullopt, "Profile,NP", LayerName},             // FAB 3000
      // An empty function given by the job file counts as present.
      {"g.gko", "X0Y0D02*\n", "", "", JobFile},
      {"h.xyz", "X0Y0D02*\n", std::nullopt, std::nullopt, None},
      // Image names: TARGET 3001!'s "(X.<ext>)", or a layer file's name; a layer name comes first.
      {"i.gbr", "%IN16=Stop mask top(X.StopTop)*%\n", std::nullopt, "Soldermask,Top", ImageName, "TARGET 3001!"},
      {"j.gbr", "%IN\\\\server\\board\\RS232~CM.SMB*%\n", std::nullopt, "Soldermask,Bot", ImageName, "OrCAD"},
      {"k.gbr", "%LNTop*%\n%IN1=x(X.PosiBot)*%\n", std::nullopt, "Copper,L*,Top,Signal", LayerName},
      {"l.gbr", "%IN6 vbat*%\n", std::nullopt, std::nullopt, None},
      // Attributes written as comments come after the names, the header comments naming the layer last.
      {"m.gbr", "G04 #@! TF.FileFunction,Copper,L2,Bot*\nG04 Layer: ETCH/TOP*\n", std::nullopt, "Copper,L2,Bot",
       AttributeComment},
      {"n.art", allegro_top, std::nullopt, "Copper,L*,Top,Signal", HeaderComment, "Allegro"},
      {"o.art", "G04 Layer: BOARD GEOMETRY/OUTLINE*\nG04 Layer: BOARD GEOMETRY/DESIGN_OUTLINE*\nX0Y0D02*\n",
       std::nullopt, "Profile,NP", HeaderComment, "Allegro"},
      {"p.gbr", "*\nG04 Layer : EtchLayer2Bottom.gdo*\n%MOIN*%\n", std::nullopt, "Copper,L*,Bot,Signal", HeaderComment,
       "Mentor Xpedition"},
      // Only the header counts: a comment among the drawing is no header comment.
      {"q.gbr", "%FSLAX25Y25*%\nX0Y0D02*\nG04 Layer: ETCH/TOP*\n", std::nullopt, std::nullopt, None},
  };
  for (const Case& c : cases) {
    std::string path = write(c.name, c.bytes);
    ASSERT_TRUE(load_gerber_file(store, path, c.given)) << c.name;
    const LayerFile* file = store.find(path);
    EXPECT_EQ(file->file_function, c.expected) << c.name;
    EXPECT_EQ(file->function_source, c.source) << c.name;
    EXPECT_EQ(file->named_by, c.tool) << c.name;
  }
}

TEST_F(GerberLoad, GerberFilesGoToTheFrontOfTheStore) {
  ASSERT_TRUE(load_gerber_file(store, write("one.gtl", "D10*"), std::nullopt));
  ASSERT_TRUE(load_gerber_file(store, write("two.gbl", "D10*"), std::nullopt));
  EXPECT_EQ(store.at(0)->file_function, "Copper,L*,Bot,Signal");
}

TEST_F(GerberLoad, FailuresAreReported) {
  Messages messages;
  std::string missing = (dir_ / "missing.gtl").string();
  EXPECT_FALSE(load_gerber_file(store, missing, std::nullopt));
  EXPECT_EQ(messages.text, "ERROR: Failed to open file '" + missing + "': No such file or directory.\n");

  messages.text.clear();
  std::string path = write("big.gtl", "%FSLAX46Y46*%\nD10*\nX1Y1D02*\nX4294967296Y0D01*\nX2Y2D01*\n");
  EXPECT_FALSE(load_gerber_file(store, path, std::nullopt));
  EXPECT_EQ(messages.text, "ERROR: Number out of range in statement 'X4294967296Y0D01*', file '" + path + "'.\n");
}

// Files that hold no Gerber statement at all are refused, naming the file and the way out; a file whose
// statements end at a NUL keeps what came before it.
TEST_F(GerberLoad, FilesThatAreNoGerberAreRefused) {
  const std::string refused[] = {"",
                                 std::string(4096, '\0'),
                                 "\r\n \t\r\n",
                                 "G04 never terminated " + std::string(100000, 'x'),
                                 "name,x,y\nR1,1.0,2.0\n",
                                 "\x89PNG\r\n\x1a\n*"};
  int n = 0;
  for (const std::string& bytes : refused) {
    Messages messages;
    std::string name = "d" + std::to_string(n++) + ".gbr";
    std::string path = write(name, bytes);
    EXPECT_FALSE(load_gerber_file(store, path, std::nullopt)) << n;
    EXPECT_EQ(messages.text, "ERROR: File '" + path + "' is neither a Gerber file nor a drill file; leave it out, " +
                                 "or set its layer with -layer " + name + "=<kind>.\n");
  }
  ASSERT_TRUE(load_gerber_file(store, write("nul.gbr", std::string("D10*\0X1Y1D01*", 13)), std::nullopt));
  EXPECT_EQ(texts(*store.find((dir_ / "nul.gbr").string())), std::vector<std::string>{"D10*"});
}

// A file whose first bytes cannot begin a Gerber file is passed over in an archive: that must never be a
// file the reader would have taken.
TEST_F(GerberLoad, WhatCannotBeginAGerberFileIsNeverReadAsOne) {
  const struct {
    std::string bytes;
    bool begins;
  } cases[] = {
      {"%FSLAX24Y24*%\n%MOMM*%\nD10*\nM02*\n", true},
      {"\r\n  \tG04 comment*\nX0Y0D03*\n", true},
      {"*\n*\nD10*\nX0Y0D03*\n", true},  // lone stars of older tools
      {"N1G04*\nX0Y0D03*\n", true},
      {"\xEF\xBB\xBF%FSLAX24Y24*%\n", true},  // read, and refused there
      {"", false},
      {std::string(64, '\0'), false},
      {"This file is sent by ...\n*", false},
      {"GNU GENERAL PUBLIC LICENSE\n Version 2 * June 1991\n", false},  // a licence beside the layers
      {"Drill report*\n", false},
      {"name,x,y\nR1,1.0,2.0\n", false},
      {"\x89PNG\r\n\x1a\n*", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(begins_as_gerber(c.bytes), c.begins) << n;
    if (!c.begins) {
      Messages messages;
      EXPECT_FALSE(load_gerber_file(store, write("b" + std::to_string(n) + ".gbr", c.bytes), std::nullopt)) << n;
    }
    ++n;
  }
}

TEST(GerberHeader, Unit) {
  EXPECT_EQ(gerber_unit(TextLayer("%MOMM*%\n%MOIN*%\nD10*").layer), Unit::MM);
  EXPECT_EQ(gerber_unit(TextLayer("%FSLAX24Y24*%\n%MOIN*%\nD10*").layer), Unit::Inch);
  // A block of several parameters sets each of them, as its statements of their own.
  EXPECT_EQ(gerber_unit(TextLayer("%MOmm*%\n%FSLAX24Y24*MOIN*%\nD10*").layer), Unit::Inch);
  EXPECT_EQ(
      texts(TextLayer("%FSLAX25Y25*\r\nMOIN*IPPOS*%\n%AMT*1,1,0.5,0,0*21,1,1,1,0,0,0*%\nD10*").layer),
      (std::vector<std::string>{"%FSLAX25Y25*%", "%MOIN*%", "%IPPOS*%", "%AMT*1,1,0.5,0,0*21,1,1,1,0,0,0*%", "D10*"}));
  EXPECT_EQ(gerber_decimals(TextLayer("%FSLAX25Y25*MOIN*%\nD10*").layer), 5);
  EXPECT_EQ(gerber_unit(TextLayer("D10*\n%MOMM*%").layer), Unit::None);  // only the header counts
  // Older files give the unit as G70 (inch) or G71 (mm); the first unit statement decides.
  EXPECT_EQ(gerber_unit(TextLayer("G75*\nG70*\n%FSLAX24Y24*%\nD10*").layer), Unit::Inch);
  EXPECT_EQ(gerber_unit(TextLayer("G71*\n%MOIN*%\nD10*").layer), Unit::MM);
}

TEST(GerberHeader, Decimals) {
  struct Case {
    std::string text;
    int decimals;
    std::string message;
  };
  const std::string bad_mode =
      "ERROR: Only 'leading zero' and 'absolute coordinates' are supported, file 'board.gbr'.\n";
  const std::string bad_format = "ERROR: Format error in '%FS' command, file 'board.gbr'.\n";
  const Case cases[] = {
      {"%FSLAX46Y46*%\nD10*", 6, ""},
      {"%FSLAX24Y24*%\nD10*", 4, ""},
      {"%MOMM*%\nD10*", 0, ""},
      {"%FSTAX24Y24*%\nD10*", 0, bad_mode},
      {"%FSLIX24Y24*%\nD10*", 0, bad_mode},
      {"%FS*%\nD10*", 0, bad_mode},
      {"%FSLAY24X24*%\nD10*", 0, bad_format},
      {"%FSLAX2*%\nD10*", 0, bad_format},
      {"%FSLAY24X24*%\n%FSLAX46Y46*%\nD10*", 0, bad_format},  // only the first is looked at
  };
  for (const Case& c : cases) {
    TextLayer layer(c.text);
    Messages messages;
    EXPECT_EQ(gerber_decimals(layer.layer), c.decimals) << c.text;
    EXPECT_EQ(messages.text, c.message) << c.text;
    messages.text.clear();
    EXPECT_EQ(gerber_decimals_quiet(layer.layer), c.decimals) << c.text;
    EXPECT_EQ(messages.text, "") << c.text;
  }
}

TEST(GerberHeader, InitialInterpolation) {
  EXPECT_EQ(initial_interpolation(TextLayer("%MOMM*%\nD10*").layer), Interpolation::Linear);
  EXPECT_EQ(initial_interpolation(TextLayer("G03*\nG75*\nG04 G01*\nD10*").layer), Interpolation::CounterClockwise);
  EXPECT_EQ(initial_interpolation(TextLayer("G02*\nG01*\nG36*\nG02*").layer),
            Interpolation::Linear);  // G36 opens the body
  EXPECT_EQ(initial_interpolation(TextLayer("G02*\nD10*\nG01*").layer), Interpolation::Clockwise);
}

TEST(GerberApertures, FindsCirclesOfTheHeaderWithinTolerance) {
  TextLayer metric(
      "%MOMM*%\n%ADD10R,1.0X1.0*%\n%ADD11O,1.0X2.0*%\n%ADD12C,1.015*%\n%ADD13C,2.0X0.5*%\nD10*\n"
      "%ADD20C,3.0*%\n");
  EXPECT_EQ(find_circle_aperture(metric.layer, 1.0, 0.02), 12);
  EXPECT_EQ(find_circle_aperture(metric.layer, 0.995, 0.02), 12);  // both bounds inclusive
  EXPECT_EQ(find_circle_aperture(metric.layer, 2.0, 0.02), 13);
  EXPECT_EQ(find_circle_aperture(metric.layer, 3.0, 0.02), 0);  // defined in the body
  TextLayer off("%MOMM*%\n%ADD12C,1.021*%\nD12*");
  EXPECT_EQ(find_circle_aperture(off.layer, 1.0, 0.02), 0);
  TextLayer inch("%MOIN*%\n%ADD15C,0.0394*%\nD15*");
  EXPECT_EQ(find_circle_aperture(inch.layer, 1.0, 0.02), 15);
  // A definition written over two lines: the diameter after its line end is still read.
  TextLayer split("%MOMM*%\n%ADD16C,\r\n 0.8*%\nD16*");
  EXPECT_EQ(find_circle_aperture(split.layer, 0.8, 0.02), 16);
  EXPECT_EQ(find_circle_aperture(split.layer, 0.0, 0.02), 0);
}

TEST(GerberApertures, AddsAfterTheLastDefinitionWithTheNextNumber) {
  TextLayer layer("%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,1.0X2.0*%\nD10*\nX0Y0D03*");
  EXPECT_EQ(add_circle_aperture(layer.layer, 0.1, nullptr), 11);
  // The definition closed the header, so the new one joins the header right after it.
  EXPECT_EQ(layer.layer.header_count, 4u);
  EXPECT_EQ(texts(layer.layer), (std::vector<std::string>{"%FSLAX46Y46*%", "%MOMM*%", "%ADD10R,1.0X2.0*%",
                                                          "%ADD11C,0.1000*%", "D10*", "X0Y0D03*"}));
  EXPECT_EQ(find_circle_aperture(layer.layer, 0.1, 0.02), 11);

  EXPECT_EQ(add_circle_aperture(layer.layer, 5.0, "Profile"), 12);
  EXPECT_EQ(layer.layer.header_count, 7u);
  EXPECT_EQ(texts(layer.layer)[4], "%TA.AperFunction,Profile*%");
  EXPECT_EQ(texts(layer.layer)[5], "%ADD12C,5.0000*%");
  EXPECT_EQ(texts(layer.layer)[6], "%TD*%");
  EXPECT_EQ(texts(layer.layer)[7], "D10*");
}

TEST(GerberApertures, AddsBeforeTheLastHeaderStatementWithoutDefinitions) {
  TextLayer layer("%FSLAX24Y24*%\n%MOIN*%\nG01*\nD10*");
  EXPECT_EQ(add_circle_aperture(layer.layer, 1.0, nullptr), 10);
  EXPECT_EQ(texts(layer.layer),
            (std::vector<std::string>{"%FSLAX24Y24*%", "%MOIN*%", "%ADD10C,0.0394*%", "G01*", "D10*"}));
  EXPECT_EQ(layer.layer.header_count, 4u);

  TextLayer empty_header("D10*\nX0Y0D03*");
  EXPECT_EQ(add_circle_aperture(empty_header.layer, 1.0, nullptr), 10);
  EXPECT_EQ(texts(empty_header.layer)[0], "%ADD10C,0.0394*%");  // no unit: converted as inch
  EXPECT_EQ(empty_header.layer.header_count, 1u);
}

TEST(GerberApertures, NumbersStayValidApertureCodes) {
  // Codes below 10 are operations; a new aperture never takes one.
  TextLayer low("%MOMM*%\n%ADD05C,1.0*%\nD05*");
  EXPECT_EQ(add_circle_aperture(low.layer, 2.0, nullptr), 10);

  TextLayer full("%MOMM*%\n%ADD2147483647C,1.0*%\nD10*");
  Messages messages;
  EXPECT_EQ(add_circle_aperture(full.layer, 2.0, nullptr), 0);
  EXPECT_EQ(messages.text, "ERROR: No aperture number left for a new aperture, file 'board.gbr'.\n");
  EXPECT_EQ(full.layer.lines.size(), 3u);
}

}  // namespace
}  // namespace kestrow
