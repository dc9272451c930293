// End-to-end runs on board sets named and written as the CAD tools write them, without file attributes:
// every file must be read as the tool that wrote it means it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 2.0 x 1.2 inch board (50.80 x 30.48 mm) as older tools write it: no attributes, inch units.
const char* const kGerberHead = "G04 written by hand*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11C,0.0600*%\n";
const std::string kProfile =
    std::string(kGerberHead) + "D10*\nX0Y0D02*\nX20000Y0D01*\nX20000Y12000D01*\nX0Y12000D01*\nX0Y0D01*\nM02*\n";
const std::string kLayer = std::string(kGerberHead) + "D11*\nX5000Y5000D03*\nX15000Y7000D03*\nM02*\n";
const std::string kDrill = "M48\nINCH,TZ,00.0000\nT1C0.0320\n%\nT1\nX5000Y5000\nX15000Y7000\nM30\n";

/// One file of a set: its name, its content and the function it must get.
struct SetFile {
  std::string name;
  std::string content;
  std::string function;    // "" for a drill file that says nothing of its plating
  std::string convention;  // the convention named in the information line; "" when the file said it itself
};

SetFile layer(const std::string& name, const std::string& function, const std::string& convention) {
  bool profile = function == "Profile,NP";
  return {name, profile ? kProfile : kLayer, function, convention};
}
SetFile drill(const std::string& name, const std::string& function, const std::string& convention,
              const std::string& content = kDrill) {
  return {name, content, function, convention};
}

const char* const kTop = "Copper,L*,Top,Signal";
const char* const kBottom = "Copper,L*,Bot,Signal";
const char* const kInner = "Copper,L*,Inr";
const char* const kMaskTop = "Soldermask,Top";
const char* const kMaskBottom = "Soldermask,Bot";
const char* const kSilkTop = "Legend,Top";
const char* const kSilkBottom = "Legend,Bot";
const char* const kPasteTop = "Paste,Top";
const char* const kPasteBottom = "Paste,Bot";
const char* const kOutline = "Profile,NP";
const char* const kPth = "Plated,*,PTH";
const char* const kNpth = "NonPlated,*,NPTH";

struct BoardSet {
  const char* tool;
  std::vector<SetFile> files;
};

std::vector<BoardSet> board_sets() {
  return {
      {"KiCad 5 and later",
       {layer("board-F_Cu.gbr", kTop, "KiCad"), layer("board-B_Cu.gbr", kBottom, "KiCad"),
        layer("board-In1_Cu.gbr", kInner, "KiCad"), layer("board-F_Mask.gbr", kMaskTop, "KiCad"),
        layer("board-B_Mask.gbr", kMaskBottom, "KiCad"), layer("board-F_Silkscreen.gbr", kSilkTop, "KiCad"),
        layer("board-B_SilkS.gbr", kSilkBottom, "KiCad"), layer("board-F_Paste.gbr", kPasteTop, "KiCad"),
        layer("board-Edge_Cuts.gbr", kOutline, "KiCad"), drill("board-PTH.drl", kPth, "name"),
        drill("board-NPTH.drl", kNpth, "name")}},
      {"KiCad 4",
       {layer("board-F.Cu.pho", kTop, "KiCad"), layer("board-B.Cu.gbl", kBottom, "Protel"),
        layer("board-F.Mask.pho", kMaskTop, "KiCad"), layer("board-B.SilkS.pho", kSilkBottom, "KiCad"),
        layer("board-Edge.Cuts.gm1", kOutline, "Protel"), drill("board.drl", kPth, ""),
        drill("board-NPTH.drl", kNpth, "name")}},
      {"Altium / Protel",
       {layer("board.GTL", kTop, "Protel"), layer("board.GBL", kBottom, "Protel"), layer("board.G2", kInner, "Protel"),
        layer("board.GP1", kInner, "Protel"), layer("board.GTS", kMaskTop, "Protel"),
        layer("board.GBS", kMaskBottom, "Protel"), layer("board.GTO", kSilkTop, "Protel"),
        layer("board.GBP", kPasteBottom, "Protel"), layer("board.GM13", kOutline, "Protel"),
        drill("board-Plated.TXT", kPth, ""), drill("board-NonPlated.TXT", kNpth, "name")}},
      {"EasyEDA",
       {layer("Gerber_TopLayer.GTL", kTop, "Protel"), layer("Gerber_BottomLayer.GBL", kBottom, "Protel"),
        layer("Gerber_TopSolderMaskLayer.GTS", kMaskTop, "Protel"),
        layer("Gerber_TopSilkscreenLayer.GTO", kSilkTop, "Protel"),
        layer("Gerber_BoardOutlineLayer.GKO", kOutline, "Protel"), drill("Drill_PTH_Through.DRL", kPth, "name"),
        drill("Drill_NPTH_Through.DRL", kNpth, "name")}},
      {"Eagle CAM processor",
       {layer("board.cmp", kTop, "Eagle"), layer("board.sol", kBottom, "Eagle"), layer("board.ly2", kInner, "Eagle"),
        layer("board.tsm", kMaskTop, "Eagle"), layer("board.bsm", kMaskBottom, "Eagle"),
        layer("board.plc", kSilkTop, "Eagle"), layer("board.bsk", kSilkBottom, "Eagle"),
        layer("board.tsp", kPasteTop, "Eagle"), layer("board.gml", kOutline, "Eagle"), drill("board.drd", kPth, "")}},
      {"Eagle 9 / Fusion CAM job",
       {layer("copper_top.gbr", kTop, "Eagle"), layer("copper_bottom.gbr", kBottom, "Eagle"),
        layer("soldermask_top.gbr", kMaskTop, "Eagle"), layer("silkscreen_bottom.gbr", kSilkBottom, "Eagle"),
        layer("solderpaste_top.gbr", kPasteTop, "Eagle"), layer("profile.gbr", kOutline, "Eagle"),
        drill("drill_1_16.xln", kPth, "")}},
      {"Eagle for OSH Park",
       {layer("board.toplayer.ger", kTop, "Eagle"), layer("board.bottomlayer.ger", kBottom, "Eagle"),
        layer("board.topsoldermask.ger", kMaskTop, "Eagle"), layer("board.bottomsilkscreen.ger", kSilkBottom, "Eagle"),
        layer("board.tcream.ger", kPasteTop, "Eagle"), layer("board.boardoutline.ger", kOutline, "DipTrace/Eagle"),
        drill("board.drills.xln", kPth, "")}},
      {"gEDA / pcb",
       {layer("board.top.gbr", kTop, "gEDA/DipTrace"), layer("board.bottom.gbr", kBottom, "gEDA/DipTrace"),
        layer("board.group2.gbr", kInner, "gEDA"), layer("board.topmask.gbr", kMaskTop, "gEDA/DipTrace"),
        layer("board.bottommask.gbr", kMaskBottom, "gEDA/DipTrace"),
        layer("board.topsilk.gbr", kSilkTop, "gEDA/DipTrace"), layer("board.toppaste.gbr", kPasteTop, "gEDA/DipTrace"),
        layer("board.outline.gbr", kOutline, "gEDA/Eagle"), drill("board.plated-drill.cnc", kPth, "gEDA"),
        drill("board.unplated-drill.cnc", kNpth, "name")}},
      {"OrCAD / Allegro",
       {layer("board.TOP", kTop, "OrCAD"), layer("board.BOT", kBottom, "OrCAD"), layer("board.IN1", kInner, "OrCAD"),
        layer("board.SMT", kMaskTop, "OrCAD"), layer("board.SMB", kMaskBottom, "OrCAD"),
        layer("board.SST", kSilkTop, "OrCAD"), layer("board.SPT", kPasteTop, "OrCAD"),
        layer("board.FAB", kOutline, "OrCAD"), drill("board.TAP", kPth, ""), drill("board.NPT", kNpth, "OrCAD")}},
      {"DipTrace",
       {layer("Top.gbr", kTop, "gEDA/DipTrace"), layer("Bottom.gbr", kBottom, "gEDA/DipTrace"),
        layer("Inner1.gbr", kInner, "DipTrace"), layer("TopMask.gbr", kMaskTop, "gEDA/DipTrace"),
        layer("BottomSilk.gbr", kSilkBottom, "gEDA/DipTrace"), layer("TopPaste.gbr", kPasteTop, "gEDA/DipTrace"),
        layer("BoardOutline.gbr", kOutline, "DipTrace/Eagle"), drill("Through.drl", kPth, "")}},
      {"Proteus",
       {layer("board - CADCAM Top Copper.GBR", kTop, "Proteus"),
        layer("board - CADCAM Bottom Copper.GBR", kBottom, "Proteus"),
        layer("board - CADCAM Top Solder Resist.GBR", kMaskTop, "Proteus"),
        layer("board - CADCAM Top Silk Screen.GBR", kSilkTop, "Proteus"),
        layer("board - CADCAM Mechanical 1.GBR", kOutline, "Proteus"), drill("board - CADCAM Drill.DRL", kPth, "")}},
      {"Altium with plating comments",
       {layer("board.GTL", kTop, "Protel"), layer("board.GKO", kOutline, "Protel"),
        drill("board.TXT", kPth, "", "M48\n;TYPE=PLATED\nINCH,TZ\nT1C0.0320\n%\nT1\nX5000Y5000\nM30\n"),
        drill("board-holes.TXT", kNpth, "", "M48\n;TYPE=NON_PLATED\nINCH,TZ\nT1C0.1260\n%\nT1\nX1000Y1000\nM30\n")}},
  };
}

TEST(CadSets, EveryFileIsReadAsItsToolMeansIt) {
  for (const BoardSet& set : board_sets()) {
    SCOPED_TRACE(set.tool);
    ScratchDir dir;
    std::vector<std::string> args = {"-grid", "2:2"};
    for (const SetFile& f : set.files) {
      dir.write(f.name, f.content);
      args.push_back(f.name);
    }
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
    EXPECT_FALSE(contains(r.err, "File function could not be determined")) << r.err;
    for (const SetFile& f : set.files) {
      std::string line;
      if (!f.convention.empty()) {
        line = "Layer function of file '" + f.name + "' from its name (" + f.convention + "): " + f.function + ".\n";
      } else if (f.content == kDrill) {
        line = "No plating mark in drill file '" + f.name + "', taken as plated holes.\n";
      }
      if (!line.empty()) {
        EXPECT_TRUE(contains(r.out, line)) << line << r.out;
      }
      EXPECT_TRUE(dir.exists("panel_" + f.name)) << f.name;
    }
    // The mouse-bites (0.5 mm, here 0.0197 inch) go into the non-plated file and nowhere else.
    for (const SetFile& f : set.files) {
      if (f.function != kNpth && f.function != kPth) continue;
      bool bites = contains(dir.read("panel_" + f.name), "C0.0197\r\n");
      EXPECT_EQ(bites, f.function == kNpth) << f.name;
    }
  }
}

size_t count_lines(const std::string& text, const std::string& prefix) {
  size_t n = 0;
  for (size_t p = 0; (p = text.find("\r\n" + prefix, p)) != std::string::npos; ++p) ++n;
  return n;
}

// Gerber and drill files as older tools write them: G70 units, a file without any unit, trailing-zero
// coordinates with sequence numbers and lone '*', a macro closed by a '%' on its own line, G54 aperture
// selections; drill files with a '%' before "M48", M72 units, no declared format and tools in the body.
TEST(CadSets, OlderFormsOfGerberAndDrillFiles) {
  ScratchDir dir;
  const std::string head = "G75*\nG70*\n%OFA0B0*%\n%FSLAX24Y24*%\n%IPPOS*%\n%LPD*%\n";
  dir.write("board.gko", head +
                             "%ADD10C,0.0100*%\nG54D10*\nX0Y0D02*\nX20000Y0D01*\nX20000Y12000D01*\n"
                             "X0Y12000D01*\nX0Y0D01*\nM02*\n");
  dir.write("board.cmp",
            "G75*\nG70*\n%FSTAN2X24Y24*%\n%ADD10C,0.0100*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\n"
            "%ADD11C,0.0600*%\n*\nN1G54D11*\nN2X005Y005D03*\n*\nN3X015Y007D03*\nM02*\n");
  dir.write("board.sol", "%FSLAX24Y24*%\n%ADD10C,0.0600*%\nD10*\nX5000Y5000D03*\nM02*\n");
  dir.write("board.drd", "%\nM48\nM72\nT01C0.0320\n%\nT01\nX5000Y5000\nX15000Y7000\nM30\n");
  dir.write("board-npth.txt", "INCH\n%\nT02C0.1260\nX1000Y1000\nX19000Y11000\nM30\n");
  RunResult r = dir.run({"-grid", "2:2", "board.gko", "board.cmp", "board.sol", "board.drd", "board-npth.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Converted Gerber coordinates to absolute leading-zero form, file 'board.cmp'.\n"));
  EXPECT_TRUE(contains(r.err,
                       "WARNING: File unit (metric or inch) is not set, file 'board.sol'; taking inch as "
                       "the other Gerber files say.\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err,
                       "WARNING: Drill file coordinate format decided from its holes: inch 2:4 TZ, file "
                       "'board.drd'.\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err,
                       "WARNING: Drill file coordinate format decided from its holes: inch 2:4 TZ, file "
                       "'board-npth.txt'.\n"))
      << r.err;
  EXPECT_FALSE(contains(r.err, "ERROR")) << r.err;

  std::string copper = dir.read("panel_board.cmp");
  EXPECT_TRUE(contains(copper, "\r\n%FSLAX24Y24*%\r\n"));
  EXPECT_TRUE(contains(copper, "\r\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\r\n%ADD11C,0.0600*%\r\n"));
  EXPECT_TRUE(contains(copper, "\r\n%ADD12C,0.0394*%\r\n")) << "the fiducial takes the next free D-code";
  EXPECT_EQ(count_lines(copper, "X5000Y5000D03*"), 1u);
  EXPECT_EQ(count_lines(copper, "X35787Y19787D03*"), 1u);  // the last copy, moved by 52.80 x 32.48 mm
  EXPECT_TRUE(contains(dir.read("panel_board.sol"), "%MOIN*%\r\n"));

  // Every drill output holds four copies of the board's holes, the non-plated one the panel's holes too.
  std::string plated = dir.read("panel_board.drd");
  EXPECT_EQ(count_lines(plated, "X"), 8u) << plated;
  EXPECT_TRUE(contains(plated, "\r\nX0.5000Y0.5000\r\n"));
  std::string npth = dir.read("panel_board-npth.txt");
  EXPECT_GT(count_lines(npth, "X"), 8u);
  EXPECT_TRUE(contains(npth, "\r\nT02C0.1260\r\n"));  // its body's tool definition now in the header
  EXPECT_TRUE(contains(npth, "C0.0197\r\n"));
}

// KiCad plotted without X2 attributes writes them as comments; they decide over the names.
TEST(CadSets, AttributeCommentsDecide) {
  ScratchDir dir;
  auto with_comment = [](const std::string& function, const std::string& content) {
    return "G04 #@! TF.FileFunction," + function + "*\n" + content;
  };
  dir.write("a.gbr", with_comment("Profile,NP", kProfile));
  dir.write("b.gbr", with_comment("Copper,L1,Top", kLayer));
  dir.write("c.gtl", with_comment("Soldermask,Bot", kLayer));  // the comment beats the extension
  RunResult r = dir.run({"-grid", "2:2", "-fiducial", "1", "a.gbr", "b.gbr", "c.gtl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "from its name")) << r.out;
  EXPECT_FALSE(contains(r.err, "File function could not be determined")) << r.err;
  // The mask takes fiducial openings three times the fiducial size: 3 mm.
  EXPECT_TRUE(contains(dir.read("panel_c.gtl"), "C,0.1181*%\r\n"));
}

// A job file as KiCad 6 writes it: paste layers as "SolderPaste", in its own letter case.
TEST(CadSets, JobFileFunctionsSpelledAsToolsWriteThem) {
  ScratchDir dir;
  dir.write("board-Edge_Cuts.gbr", kProfile);
  dir.write("board-F_Paste.gbr", kLayer);
  dir.write("board-B_Mask.gbr", kLayer);
  dir.write("board.gbrjob", R"({"Header": {"GenerationSoftware": {"Vendor": "KiCad"}},
 "FilesAttributes": [
  {"Path": "board-Edge_Cuts.gbr", "FileFunction": "Profile", "FilePolarity": "Positive"},
  {"Path": "board-F_Paste.gbr", "FileFunction": "SolderPaste,Top", "FilePolarity": "Positive"},
  {"Path": "board-B_Mask.gbr", "FileFunction": "soldermask,bot", "FilePolarity": "Negative"}]})");
  RunResult r = dir.run({"-grid", "2:2", "-fix", "placeAll", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(contains(r.err, "File function could not be determined")) << r.err;
  EXPECT_TRUE(contains(dir.read("panel_board-F_Paste.gbr"), "%TA.AperFunction,Profile*%\r\n"));
  EXPECT_TRUE(contains(dir.read("panel_board-B_Mask.gbr"), "C,0.1181*%\r\n"));
}

// "-layer" sets a function by hand, wherever it stands, over every other rule.
TEST(CadSets, LayerOptionOverridesEveryRule) {
  ScratchDir dir;
  dir.write("outline.art", kProfile);
  dir.write("odd.art", kLayer);
  dir.write("board.gtl", "%TF.FileFunction,Copper,L1,Top*%\n" + kLayer);
  dir.write("holes.drl", kDrill);
  RunResult r = dir.run({"-grid", "2:2", "-layer", "outline.art=profile", "outline.art", "odd.art", "board.gtl",
                         "holes.drl", "-layer=odd.art=TopMask", "-layer", "board.gtl=other", "-layer", "holes.drl=npth",
                         "-layer", "missing.gbr=top"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Layer function of file 'outline.art' set by option: Profile,NP.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Layer function of file 'odd.art' set by option: Soldermask,Top.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Layer function of file 'board.gtl' set by option: Other.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Layer function of file 'holes.drl' set by option: NonPlated,*,NPTH.\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  // "other" copies the layer without panel features and without a warning.
  EXPECT_EQ(r.err, "WARNING: No input file 'missing.gbr' for option '-layer'.\n");
  EXPECT_FALSE(contains(dir.read("panel_board.gtl"), "C,0.0394*%"));
  EXPECT_TRUE(contains(dir.read("panel_holes.drl"), "C0.0197\r\n"));
}

// A file the tool cannot read is never written as a panel file: the run ends before anything is written.
TEST(CadSets, AFileThatIsNeitherGerberNorDrillEndsTheRun) {
  ScratchDir dir;
  dir.write("board.gko", kProfile);
  dir.write("board.gtl", kLayer);
  // A bill of materials: no positions, so not a placement file either.
  dir.write("board-bom.csv", "Ref,Qty,Value,Footprint\nR1,1,10k,0603\n");
  RunResult r = dir.run({"-grid", "2:2", "board.gko", "board.gtl", "board-bom.csv"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: File 'board-bom.csv' is neither a Gerber file nor a drill file; leave it out, or set its layer "
            "with -layer board-bom.csv=<kind>.\nProcessing aborted\n");
  EXPECT_FALSE(dir.exists("panel_board.gko"));
  EXPECT_FALSE(dir.exists("panel_board.gtl"));
  EXPECT_FALSE(dir.exists("panel_board-bom.csv"));
}

}  // namespace
}  // namespace kestrow_e2e
