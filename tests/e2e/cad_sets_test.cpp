// End-to-end runs on board sets named and written as the CAD tools write them, without file attributes:
// every file must be read as the tool that wrote it means it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

// True when `part` occurs anywhere in `text`; used both on the run's output and on written panel
// files.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 2.0 x 1.2 inch board (50.80 x 30.48 mm) as older tools write it: no attributes, inch units.
const char* const kGerberHead = "G04 written by hand*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11C,0.0600*%\n";
// One closed rectangle in 2.4 inch format: X20000 is 2.0000 inch and Y12000 is 1.2000 inch, which
// every run must report as 50.80 x 30.48 mm.
const std::string kProfile =
    std::string(kGerberHead) + "D10*\nX0Y0D02*\nX20000Y0D01*\nX20000Y12000D01*\nX0Y12000D01*\nX0Y0D01*\nM02*\n";
const std::string kLayer = std::string(kGerberHead) + "D11*\nX5000Y5000D03*\nX15000Y7000D03*\nM02*\n";
// Two holes at the same coordinates as kLayer's pads, under one tool; a plated output is later
// expected to show the first as X0.5000Y0.5000.
const std::string kDrill = "M48\nINCH,TZ,00.0000\nT1C0.0320\n%\nT1\nX5000Y5000\nX15000Y7000\nM30\n";

/// One file of a set: its name, its content, the function it must get and how the layer table says that
/// was decided.
struct SetFile {
  // Written into the scratch directory and passed on the command line under this name; it is also
  // the key of the file's row in the layer table.
  std::string name;
  std::string content;
  // Expected fourth column of the file's row.
  std::string function;
  std::string decided_by;  // e.g. "name (KiCad)"
};

// The content follows the expected function. A file expected to be the outline gets kProfile and
// every other one gets kLayer, so the detected size comes from the file the set names as outline.
SetFile layer(const std::string& name, const std::string& function, const std::string& decided_by) {
  bool profile = function == "Profile,NP";
  return {name, profile ? kProfile : kLayer, function, decided_by};
}
// Drill files get kDrill unless the set needs its own content, such as the plating comments of the
// Altium set.
SetFile drill(const std::string& name, const std::string& function, const std::string& decided_by,
              const std::string& content = kDrill) {
  return {name, content, function, decided_by};
}
// A layer whose name says nothing: its content names it, in the header statements `head`.
SetFile named_inside(const std::string& name, const std::string& head, const std::string& function,
                     const std::string& decided_by) {
  // The header statements come before everything else in the file, including the hand-written
  // comment and format of the shared content.
  bool profile = function == "Profile,NP";
  return {name, head + (profile ? kProfile : kLayer), function, decided_by};
}

// Expected function strings as the table prints them. Only the Zuken set expects numbered copper
// layers; the others expect "L*", and drill files expect the "*" span.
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
// The decided-by text expected for drill files that are taken as plated; every use pairs it with
// kPth.
const char* const kNoMark = "content (no plating mark)";

// One tool's way of naming files: the label SCOPED_TRACE shows, and the files of one run.
struct BoardSet {
  const char* tool;
  std::vector<SetFile> files;
};

// Each set becomes one run in its own directory, so names from different sets never meet. A file
// can be expected to be decided by another tool's rule, as board-B.Cu.gbl is by its Protel
// extension in the KiCad 4 set.
std::vector<BoardSet> board_sets() {
  // The header every Allegro film below shares. film7 has it alone; its one layer line names the
  // board outline, so film7 is expected to be the outline.
  const std::string allegro = "G04 File Origin:  Cadence Allegro 17.4-S012*\nG04 Layer:  BOARD GEOMETRY/OUTLINE*\n";
  // The Zuken set lists copper layer 4 before layer 3, so the layer number in each expected
  // function must come from the name, not from the order of the arguments.
  return {
      {"KiCad 5 and later",
       {layer("board-F_Cu.gbr", kTop, "name (KiCad)"), layer("board-B_Cu.gbr", kBottom, "name (KiCad)"),
        layer("board-In1_Cu.gbr", kInner, "name (KiCad)"), layer("board-F_Mask.gbr", kMaskTop, "name (KiCad)"),
        layer("board-B_Mask.gbr", kMaskBottom, "name (KiCad)"),
        layer("board-F_Silkscreen.gbr", kSilkTop, "name (KiCad)"),
        layer("board-B_SilkS.gbr", kSilkBottom, "name (KiCad)"), layer("board-F_Paste.gbr", kPasteTop, "name (KiCad)"),
        layer("board-Edge_Cuts.gbr", kOutline, "name (KiCad)"), drill("board-PTH.drl", kPth, "name"),
        drill("board-NPTH.drl", kNpth, "name")}},
      {"KiCad 4",
       {layer("board-F.Cu.pho", kTop, "name (KiCad)"), layer("board-B.Cu.gbl", kBottom, "name (Protel)"),
        layer("board-F.Mask.pho", kMaskTop, "name (KiCad)"), layer("board-B.SilkS.pho", kSilkBottom, "name (KiCad)"),
        layer("board-Edge.Cuts.gm1", kOutline, "name (Protel)"), drill("board.drl", kPth, kNoMark),
        drill("board-NPTH.drl", kNpth, "name")}},
      {"Altium / Protel",
       {layer("board.GTL", kTop, "name (Protel)"), layer("board.GBL", kBottom, "name (Protel)"),
        layer("board.G2", kInner, "name (Protel)"), layer("board.GP1", kInner, "name (Protel)"),
        layer("board.GTS", kMaskTop, "name (Protel)"), layer("board.GBS", kMaskBottom, "name (Protel)"),
        layer("board.GTO", kSilkTop, "name (Protel)"), layer("board.GBP", kPasteBottom, "name (Protel)"),
        layer("board.GM13", kOutline, "name (Protel)"), drill("board-Plated.TXT", kPth, kNoMark),
        drill("board-NonPlated.TXT", kNpth, "name")}},
      {"EasyEDA",
       {layer("Gerber_TopLayer.GTL", kTop, "name (Protel)"), layer("Gerber_BottomLayer.GBL", kBottom, "name (Protel)"),
        layer("Gerber_TopSolderMaskLayer.GTS", kMaskTop, "name (Protel)"),
        layer("Gerber_TopSilkscreenLayer.GTO", kSilkTop, "name (Protel)"),
        layer("Gerber_BoardOutlineLayer.GKO", kOutline, "name (Protel)"), drill("Drill_PTH_Through.DRL", kPth, "name"),
        drill("Drill_NPTH_Through.DRL", kNpth, "name")}},
      {"Eagle CAM processor",
       {layer("board.cmp", kTop, "name (Eagle)"), layer("board.sol", kBottom, "name (Eagle)"),
        layer("board.ly2", kInner, "name (Eagle)"), layer("board.tsm", kMaskTop, "name (Eagle)"),
        layer("board.bsm", kMaskBottom, "name (Eagle)"), layer("board.plc", kSilkTop, "name (Eagle)"),
        layer("board.bsk", kSilkBottom, "name (Eagle)"), layer("board.tsp", kPasteTop, "name (Eagle)"),
        layer("board.gml", kOutline, "name (Eagle)"), drill("board.drd", kPth, kNoMark)}},
      {"Eagle 9 / Fusion CAM job",
       {layer("copper_top.gbr", kTop, "name (Eagle)"), layer("copper_bottom.gbr", kBottom, "name (Eagle)"),
        layer("soldermask_top.gbr", kMaskTop, "name (Eagle)"),
        layer("silkscreen_bottom.gbr", kSilkBottom, "name (Eagle)"),
        layer("solderpaste_top.gbr", kPasteTop, "name (Eagle)"), layer("profile.gbr", kOutline, "name (Eagle)"),
        drill("drill_1_16.xln", kPth, kNoMark)}},
      {"Eagle CAM job, numbered copper",
       {layer("copper_top_l1.gbr", kTop, "name (Eagle)"), layer("copper_inner_l2.gbr", kInner, "name (Eagle)"),
        layer("copper_inner_l3.gbr", kInner, "name (Eagle)"), layer("copper_bottom_l4.gbr", kBottom, "name (Eagle)"),
        layer("profile.gbr", kOutline, "name (Eagle)"), drill("drill_1_4.xln", kPth, kNoMark)}},
      {"Eagle for OSH Park",
       {layer("board.toplayer.ger", kTop, "name (Eagle)"), layer("board.bottomlayer.ger", kBottom, "name (Eagle)"),
        layer("board.topsoldermask.ger", kMaskTop, "name (Eagle)"),
        layer("board.bottomsilkscreen.ger", kSilkBottom, "name (Eagle)"),
        layer("board.tcream.ger", kPasteTop, "name (Eagle)"), layer("board.boardoutline.ger", kOutline, "name (Eagle)"),
        drill("board.drills.xln", kPth, kNoMark)}},
      {"gEDA / pcb",
       {layer("board.top.gbr", kTop, "name (gEDA)"), layer("board.bottom.gbr", kBottom, "name (gEDA)"),
        layer("board.group2.gbr", kInner, "name (gEDA)"), layer("board.topmask.gbr", kMaskTop, "name (gEDA)"),
        layer("board.bottommask.gbr", kMaskBottom, "name (gEDA)"), layer("board.topsilk.gbr", kSilkTop, "name (gEDA)"),
        layer("board.toppaste.gbr", kPasteTop, "name (gEDA)"),
        layer("board.outline.gbr", kOutline, "name (gEDA/Eagle)"), drill("board.plated-drill.cnc", kPth, "name (gEDA)"),
        drill("board.unplated-drill.cnc", kNpth, "name")}},
      {"OrCAD / Allegro",
       {layer("board.TOP", kTop, "name (OrCAD/TARGET 3001!)"), layer("board.BOT", kBottom, "name (OrCAD/TARGET 3001!)"),
        layer("board.IN1", kInner, "name (OrCAD)"), layer("board.SMT", kMaskTop, "name (OrCAD)"),
        layer("board.SMB", kMaskBottom, "name (OrCAD)"), layer("board.SST", kSilkTop, "name (OrCAD)"),
        layer("board.SPT", kPasteTop, "name (OrCAD)"), layer("board.FAB", kOutline, "name (OrCAD)"),
        drill("board.TAP", kPth, kNoMark), drill("board.NPT", kNpth, "name (OrCAD)")}},
      {"DipTrace",
       {layer("Top.gbr", kTop, "name (DipTrace)"), layer("Bottom.gbr", kBottom, "name (DipTrace)"),
        layer("Inner1.gbr", kInner, "name (DipTrace)"), layer("TopMask.gbr", kMaskTop, "name (DipTrace)"),
        layer("BottomSilk.gbr", kSilkBottom, "name (DipTrace)"), layer("TopPaste.gbr", kPasteTop, "name (DipTrace)"),
        layer("BoardOutline.gbr", kOutline, "name (DipTrace)"), drill("Through.drl", kPth, kNoMark)}},
      {"DipTrace with the board's name",
       {layer("amp_Top.gbr", kTop, "name (DipTrace)"), layer("amp_Bottom.gbr", kBottom, "name (DipTrace)"),
        layer("amp_TopMask.gbr", kMaskTop, "name (DipTrace)"),
        layer("amp_BottomMask.gbr", kMaskBottom, "name (DipTrace)"),
        layer("amp_TopSilk.gbr", kSilkTop, "name (DipTrace)"),
        layer("amp_BottomSilk.gbr", kSilkBottom, "name (DipTrace)"),
        layer("amp_TopPaste.gbr", kPasteTop, "name (DipTrace)"),
        layer("amp_BottomPaste.gbr", kPasteBottom, "name (DipTrace)"),
        layer("amp_BoardOutline.gbr", kOutline, "name (DipTrace)"), drill("amp_Through.drl", kPth, kNoMark)}},
      {"DipTrace layer names",
       {named_inside("amp_1.gbr", "%LNTop*%\n", kTop, "%LN"),
        named_inside("amp_2.gbr", "%LNBottom*%\n", kBottom, "%LN"),
        named_inside("amp_3.gbr", "%LNBottomMask*%\n", kMaskBottom, "%LN"),
        named_inside("amp_4.gbr", "%LNBoardOutline*%\n", kOutline, "%LN")}},
      {"TARGET 3001!",
       {layer("amp.Top", kTop, "name (OrCAD/TARGET 3001!)"), layer("amp.Bot", kBottom, "name (OrCAD/TARGET 3001!)"),
        layer("amp.StopTop", kMaskTop, "name (TARGET 3001!)"), layer("amp.StopBot", kMaskBottom, "name (TARGET 3001!)"),
        layer("amp.PasteTop", kPasteTop, "name (TARGET 3001!)"),
        layer("amp.PasteBot", kPasteBottom, "name (TARGET 3001!)"),
        layer("amp.PosiTop", kSilkTop, "name (TARGET 3001!)"), layer("amp.PosiBot", kSilkBottom, "name (TARGET 3001!)"),
        layer("amp.Outline", kOutline, "name (TARGET 3001!)"), drill("amp.Drill", kPth, kNoMark)}},
      {"TARGET 3001! image names",
       {named_inside("amp_a.gbr", "%IN16=Copper top(X.Top)*%\n", kTop, "%IN (TARGET 3001!)"),
        named_inside("amp_b.gbr", "%IN15=Solder stop bottom(X.StopBot)*%\n", kMaskBottom, "%IN (TARGET 3001!)"),
        named_inside("amp_c.gbr", "%IN26=Outline(X.Outline)*%\n", kOutline, "%IN (TARGET 3001!)")}},
      {"Mentor Xpedition",
       {layer("EtchLayerTop.gdo", kTop, "name (Mentor Xpedition)"),
        layer("EtchLayer2Bottom.gdo", kBottom, "name (Mentor Xpedition)"),
        layer("SoldermaskTop.gdo", kMaskTop, "name (Mentor Xpedition)"),
        layer("silkscreentop.gdo", kSilkTop, "name (Mentor Xpedition)"),
        layer("SolderPasteTop.gdo", kPasteTop, "name (Mentor Xpedition)"),
        layer("BoardOutline.gdo", kOutline, "name (Mentor Xpedition)"), drill("ThruHolePlated.ncd", kPth, kNoMark)}},
      {"Mentor Xpedition header comments",
       {named_inside("art1.gdo", "G04 Layer : EtchLayer1Top.gdo*\n", kTop, "header comment (Mentor Xpedition)"),
        named_inside("art2.gdo", "G04 Layer : BoardOutline.gdo*\n", kOutline, "header comment (Mentor Xpedition)")}},
      {"Zuken CR-8000 / CADSTAR",
       {layer("amp_Conductive-1.gbr", "Copper,L1,Top,Signal", "name (Zuken)"),
        layer("amp_Conductive-2.gbr", "Copper,L2,Inr", "name (Zuken)"),
        layer("amp_Conductive-4.gbr", "Copper,L4,Bot,Signal", "name (Zuken)"),
        layer("amp_Conductive-3.gbr", "Copper,L3,Inr", "name (Zuken)"),
        layer("amp_Resist-A.gbr", kMaskTop, "name (Zuken)"), layer("amp_Resist-B.gbr", kMaskBottom, "name (Zuken)"),
        layer("amp_Symbol-A.gbr", kSilkTop, "name (Zuken)"), layer("amp_Metal-B.gbr", kPasteBottom, "name (Zuken)"),
        layer("amp.gko", kOutline, "name (Protel)"), drill("amp_plt.drl", kPth, "name (Zuken)"),
        drill("amp_nplt.drl", kNpth, "name (Zuken)")}},
      {"Allegro films by header comment",
       {named_inside("film1.art", allegro + "G04 Layer:  ETCH/TOP*\nG04 Layer:  PIN/TOP*\n", kTop,
                     "header comment (Allegro)"),
        named_inside("film2.art", allegro + "G04 Layer:  ETCH/BOTTOM*\nG04 Layer:  VIA CLASS/BOTTOM*\n", kBottom,
                     "header comment (Allegro)"),
        named_inside("film3.art", allegro + "G04 Layer:  ETCH/GND*\n", kInner, "header comment (Allegro)"),
        named_inside("film4.art", allegro + "G04 Layer:  PIN/SOLDERMASK_TOP*\nG04 Layer:  VIA CLASS/SOLDERMASK_TOP*\n",
                     kMaskTop, "header comment (Allegro)"),
        named_inside("film5.art", allegro + "G04 Layer:  PACKAGE GEOMETRY/PASTEMASK_TOP*\n", kPasteTop,
                     "header comment (Allegro)"),
        named_inside("film6.art", allegro + "G04 Layer:  REF DES/SILKSCREEN_TOP*\n", kSilkTop,
                     "header comment (Allegro)"),
        named_inside("film7.art", allegro, kOutline, "header comment (Allegro)"), drill("amp.tap", kPth, kNoMark)}},
      {"Allegro films by name",
       {layer("l1_primary.art", kTop, "name (Allegro)"), layer("l2_gnd.art", kInner, "name (Allegro)"),
        layer("l4_secondary.art", kBottom, "name (Allegro)"), layer("mask_prm.art", kMaskTop, "name (Allegro)"),
        layer("silk_sec.art", kSilkBottom, "name (Allegro)"), layer("outline.art", kOutline, "name (Allegro)")}},
      {"PADS",
       {layer("Routing Top.pho", kTop, "name (PADS)"), layer("Routing Bottom.pho", kBottom, "name (PADS)"),
        layer("Solder Mask Top.pho", kMaskTop, "name (PADS)"), layer("Silkscreen Top.pho", kSilkTop, "name (PADS)"),
        layer("Paste Mask Bottom.pho", kPasteBottom, "name (PADS)"),
        layer("Board Outline.pho", kOutline, "name (PADS)"), drill("amp.drl", kPth, kNoMark)}},
      {"FAB 3000 short names",
       {layer("amp.tl", kTop, "name (FAB 3000)"), layer("amp.bl", kBottom, "name (FAB 3000)"),
        layer("amp.ts", kMaskTop, "name (FAB 3000)"), layer("amp.bs", kMaskBottom, "name (FAB 3000)"),
        layer("amp.to", kSilkTop, "name (FAB 3000)"), layer("amp.bo", kSilkBottom, "name (FAB 3000)"),
        layer("amp.ko", kOutline, "name (FAB 3000)")}},
      {"FAB 3000 outline by layer name", {named_inside("amp_edge.gbr", "%LNko*%\n", kOutline, "%LN")}},
      {"Proteus",
       {layer("board - CADCAM Top Copper.GBR", kTop, "name (Proteus)"),
        layer("board - CADCAM Bottom Copper.GBR", kBottom, "name (Proteus)"),
        layer("board - CADCAM Top Solder Resist.GBR", kMaskTop, "name (Proteus)"),
        layer("board - CADCAM Top Silk Screen.GBR", kSilkTop, "name (Proteus)"),
        layer("board - CADCAM Mechanical 1.GBR", kOutline, "name (Proteus)"),
        drill("board - CADCAM Drill.DRL", kPth, kNoMark)}},
      {"Altium with plating comments",
       {layer("board.GTL", kTop, "name (Protel)"), layer("board.GKO", kOutline, "name (Protel)"),
        drill("board.TXT", kPth, "plating comment", "M48\n;TYPE=PLATED\nINCH,TZ\nT1C0.0320\n%\nT1\nX5000Y5000\nM30\n"),
        drill("board-holes.TXT", kNpth, "plating comment",
              "M48\n;TYPE=NON_PLATED\nINCH,TZ\nT1C0.1260\n%\nT1\nX1000Y1000\nM30\n")}},
  };
}

// The fields of the layer table's line for `file`: file, kind, side, function, decided by (the columns
// stand two or more blanks apart); empty when there is no such line.
std::vector<std::string> table_row(const std::string& out, const std::string& file) {
  // Looks for the name followed by two blanks at the start of a line. A hit inside a line (at > 0
  // and not after '\n') moves the search on by one byte. The two blanks keep a name from matching
  // the row of a longer name that begins with it.
  size_t at = 0;
  while ((at = out.find(file + "  ", at)) != std::string::npos && at > 0 && out[at - 1] != '\n') ++at;
  // No row for the file: the result is empty, and the callers' five-column checks then fail.
  if (at == std::string::npos) return {};
  // For a last line without a newline, find returns npos, and npos - at makes substr take the rest
  // of the output.
  const std::string line = out.substr(at, out.find('\n', at) - at);
  std::vector<std::string> fields;
  size_t pos = 0;
  while (pos < line.size()) {
    // Fields are split on runs of two or more blanks, so a single blank stays inside a field and
    // "left out" is one field. "odd.art  soldermask  top  Soldermask,Top  -layer" gives five
    // fields.
    size_t gap = line.find("  ", pos);
    if (gap == std::string::npos) gap = line.size();
    fields.push_back(line.substr(pos, gap - pos));
    // Skips the whole run of blanks; blanks at the end of the line end the loop without adding an
    // empty field.
    pos = line.find_first_not_of(' ', gap);
    if (pos == std::string::npos) break;
  }
  return fields;
}

// Each set runs in a fresh directory. It is checked for the board size, for no undetermined
// function, for the table's header, and for each file's row and panel copy.
TEST(CadSets, EveryFileIsReadAsItsToolMeansIt) {
  for (const BoardSet& set : board_sets()) {
    SCOPED_TRACE(set.tool);
    ScratchDir dir;
    // Rails are left at their default here; the files are appended in the set's order.
    std::vector<std::string> args = {"-grid", "2:2"};
    bool has_profile = false;
    for (const SetFile& f : set.files) {
      dir.write(f.name, f.content);
      args.push_back(f.name);
      // The check compares the function with kOutline, so an outline named only in a header
      // statement counts as well.
      has_profile = has_profile || f.function == kOutline;
    }
    // A set shown only for its names gets the outline of a file that says so.
    if (!has_profile) {
      dir.write("outline.gko", kProfile);
      args.push_back("outline.gko");
    }
    RunResult r = dir.run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The size comes only from kProfile, so this holds only when the set's outline file was read
    // as the outline.
    EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
    EXPECT_FALSE(contains(r.err, "File function could not be determined")) << r.err;
    // The table's header line begins with "file" and two blanks, whether it is the output's first
    // line or a later one.
    EXPECT_TRUE(r.out.starts_with("file  ") || contains(r.out, "\nfile  ")) << r.out;
    for (const SetFile& f : set.files) {
      const std::vector<std::string> row = table_row(r.out, f.name);
      // Five columns: file, kind, side, function, decided by.
      ASSERT_EQ(row.size(), 5u) << f.name << "\n" << r.out;
      EXPECT_EQ(row[3], f.function) << f.name;
      EXPECT_EQ(row[4], f.decided_by) << f.name;
      // Every input, whatever its function, gets a panel file named with the prefix panel_.
      EXPECT_TRUE(dir.exists("panel_" + f.name)) << f.name;
    }
    // The mouse-bites (0.5 mm, here 0.0197 inch) go into the non-plated file and nowhere else.
    for (const SetFile& f : set.files) {
      if (f.function != kNpth && f.function != kPth) continue;
      // Panel files are written with CRLF line ends; 0.0197 inch is the 0.5 mm bite tool the
      // comment above names.
      bool bites = contains(dir.read("panel_" + f.name), "C0.0197\r\n");
      // Both drill kinds are checked: every non-plated file must hold the bites, and no plated
      // file may.
      EXPECT_EQ(bites, f.function == kNpth) << f.name;
    }
    // The bottom copper, masks and pastes get their side's fiducials: the kind the table shows is the one
    // the panel is made by.
    for (const SetFile& f : set.files) {
      // Checked for the top and bottom copper only: each must hold the 1 mm fiducial aperture,
      // written as 0.0394 inch in these inch files.
      if (f.function.starts_with("Copper") && !contains(f.function, "Inr")) {
        EXPECT_TRUE(contains(dir.read("panel_" + f.name), "C,0.0394*%\r\n")) << f.name;
      }
    }
  }
}

// Counts lines that start with `prefix`, each found right after a CRLF. A match on the file's very
// first line has no CRLF before it and is not counted. Stepping one past each match keeps a match
// from being counted twice.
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
  // Old-style head for the outline: G70 sets inch, with an offset, image polarity and layer
  // polarity statement. The body below selects its aperture with G54.
  const std::string head = "G75*\nG70*\n%OFA0B0*%\n%FSLAX24Y24*%\n%IPPOS*%\n%LPD*%\n";
  dir.write("board.gko", head +
                             "%ADD10C,0.0100*%\nG54D10*\nX0Y0D02*\nX20000Y0D01*\nX20000Y12000D01*\n"
                             "X0Y12000D01*\nX0Y0D01*\nM02*\n");
  // A trailing-zero format with sequence numbers. In 2.4 format X005 is padded on the right to
  // 00.5000 inch, so the pads stand at 0.5,0.5 and 1.5,0.7 inch as in the other files. Lone '*'
  // lines and a macro closed by a '%' on its own line lie between.
  dir.write("board.cmp",
            "G75*\nG70*\n%FSTAN2X24Y24*%\n%ADD10C,0.0100*%\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\n"
            "%ADD11C,0.0600*%\n*\nN1G54D11*\nN2X005Y005D03*\n*\nN3X015Y007D03*\nM02*\n");
  // No unit statement at all: the warning below says inch is taken from the other Gerber files,
  // and the output gains %MOIN*%.
  dir.write("board.sol", "%FSLAX24Y24*%\n%ADD10C,0.0600*%\nD10*\nX5000Y5000D03*\nM02*\n");
  // A '%' before M48, M72 for inch, and no declared format: the format has to be worked out from
  // the holes.
  dir.write("board.drd", "%\nM48\nM72\nT01C0.0320\n%\nT01\nX5000Y5000\nX15000Y7000\nM30\n");
  // Only "INCH" precedes the '%'; tool T02 is defined in the body, not the header.
  dir.write("board-npth.txt", "INCH\n%\nT02C0.1260\nX1000Y1000\nX19000Y11000\nM30\n");
  RunResult r = dir.run({"-grid", "2:2", "board.gko", "board.cmp", "board.sol", "board.drd", "board-npth.txt"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  // board.cmp's trailing-zero coordinates are rewritten in leading-zero form, which the FSLAX24Y24
  // check below confirms.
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
  // The macro keeps the LF line ends it was read with inside; only the lines around it get CRLF.
  EXPECT_TRUE(contains(copper, "\r\n%AMOC8*\n5,1,8,0,0,1.08239X$1,22.5*\n%\r\n%ADD11C,0.0600*%\r\n"));
  EXPECT_TRUE(contains(copper, "\r\n%ADD12C,0.0394*%\r\n")) << "the fiducial takes the next free D-code";
  // The first copy's pad stays where it was and appears once.
  EXPECT_EQ(count_lines(copper, "X5000Y5000D03*"), 1u);
  // 1.5 + 52.80/25.4 = 3.57874 inch and 0.7 + 32.48/25.4 = 1.97874 inch, written in 2.4 format as
  // X35787Y19787.
  EXPECT_EQ(count_lines(copper, "X35787Y19787D03*"), 1u);  // the last copy, moved by 52.80 x 32.48 mm
  EXPECT_TRUE(contains(dir.read("panel_board.sol"), "%MOIN*%\r\n"));

  // Every drill output holds four copies of the board's holes, the non-plated one the panel's holes too.
  std::string plated = dir.read("panel_board.drd");
  // Two holes in four copies: eight coordinate lines.
  EXPECT_EQ(count_lines(plated, "X"), 8u) << plated;
  // The plated output writes coordinates with a decimal point.
  EXPECT_TRUE(contains(plated, "\r\nX0.5000Y0.5000\r\n"));
  std::string npth = dir.read("panel_board-npth.txt");
  // More than the eight copied holes, because the bites are added to this file.
  EXPECT_GT(count_lines(npth, "X"), 8u);
  EXPECT_TRUE(contains(npth, "\r\nT02C0.1260\r\n"));  // its body's tool definition now in the header
  EXPECT_TRUE(contains(npth, "C0.0197\r\n"));
}

// KiCad plotted without X2 attributes writes them as comments; they decide over the names.
TEST(CadSets, AttributeCommentsDecide) {
  ScratchDir dir;
  // The file function goes into a G04 comment on the first line, ahead of the shared content.
  auto with_comment = [](const std::string& function, const std::string& content) {
    return "G04 #@! TF.FileFunction," + function + "*\n" + content;
  };
  dir.write("a.gbr", with_comment("Profile,NP", kProfile));
  dir.write("b.gbr", with_comment("Copper,L1,Top", kLayer));
  dir.write("c.gtl", with_comment("Soldermask,Bot", kLayer));  // the comment beats the extension
  // -fiducial 1 asks for a 1 mm fiducial, whose mask opening is checked below.
  RunResult r = dir.run({"-grid", "2:2", "-fiducial", "1", "a.gbr", "b.gbr", "c.gtl"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  for (const char* file : {"a.gbr", "b.gbr", "c.gtl"}) {
    const std::vector<std::string> row = table_row(r.out, file);
    ASSERT_EQ(row.size(), 5u) << r.out;
    // The fifth column names the attribute comment for each file. That includes c.gtl, whose
    // extension alone would make it top copper.
    EXPECT_EQ(row[4], "attribute comment") << file;
  }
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
  // "SolderPaste,Top" and "soldermask,bot" are spelled differently from the function strings the
  // table prints, and "Profile" has no plating field.
  dir.write("board.gbrjob", R"({"Header": {"GenerationSoftware": {"Vendor": "KiCad"}},
 "FilesAttributes": [
  {"Path": "board-Edge_Cuts.gbr", "FileFunction": "Profile", "FilePolarity": "Positive"},
  {"Path": "board-F_Paste.gbr", "FileFunction": "SolderPaste,Top", "FilePolarity": "Positive"},
  {"Path": "board-B_Mask.gbr", "FileFunction": "soldermask,bot", "FilePolarity": "Negative"}]})");
  // Only the job file is passed; the three layers are reached through its "Path" entries.
  RunResult r = dir.run({"-grid", "2:2", "-fix", "placeAll", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(contains(r.err, "File function could not be determined")) << r.err;
  EXPECT_TRUE(contains(dir.read("panel_board-F_Paste.gbr"), "%TA.AperFunction,Profile*%\r\n"));
  // The bottom mask, named in lower case, gets the 3 mm fiducial openings (0.1181 inch), the same
  // as with "-fiducial 1" in the previous test.
  EXPECT_TRUE(contains(dir.read("panel_board-B_Mask.gbr"), "C,0.1181*%\r\n"));
}

// "-layer" sets a function by hand, wherever it stands, over every other rule.
TEST(CadSets, LayerOptionOverridesEveryRule) {
  ScratchDir dir;
  dir.write("outline.art", kProfile);
  dir.write("odd.art", kLayer);
  dir.write("board.gtl", "%TF.FileFunction,Copper,L1,Top*%\n" + kLayer);
  dir.write("holes.drl", kDrill);
  // -layer appears both as two arguments and in the joined "-layer=file=kind" form, before and
  // after the files it names. One use names a file that is not among the inputs.
  RunResult r = dir.run({"-grid", "2:2", "-layer", "outline.art=profile", "outline.art", "odd.art", "board.gtl",
                         "holes.drl", "-layer=odd.art=TopMask", "-layer", "board.gtl=other", "-layer", "holes.drl=npth",
                         "-layer", "missing.gbr=top"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Each row shows the kind, side and function that the option's word maps to, all decided by
  // "-layer": "profile" maps to Profile,NP with no side, and "TopMask" to a top soldermask.
  // "other" maps to Other, and "npth" to a non-plated drill file.
  const std::vector<std::vector<std::string>> rows = {
      {"outline.art", "profile", "-", "Profile,NP", "-layer"},
      {"odd.art", "soldermask", "top", "Soldermask,Top", "-layer"},
      {"board.gtl", "other", "-", "Other", "-layer"},
      {"holes.drl", "non-plated drill", "-", "NonPlated,*,NPTH", "-layer"},
  };
  // The X2 attribute in board.gtl says top copper, yet its row is expected to show Other.
  for (const auto& row : rows) EXPECT_EQ(table_row(r.out, row[0]), row) << r.out;
  EXPECT_TRUE(contains(r.out, "Detected PCB size (envelope): 50.80 x 30.48 mm.\n")) << r.out;
  // "other" copies the layer without panel features and without a warning.
  EXPECT_EQ(r.err, "WARNING: No input file 'missing.gbr' for option '-layer'.\n");
  // No 1 mm fiducial (0.0394 inch) goes into the file set to "other".
  EXPECT_FALSE(contains(dir.read("panel_board.gtl"), "C,0.0394*%"));
  // holes.drl holds kDrill, which the set test reads as plated under another name; here it gets
  // the bites once it is set to npth.
  EXPECT_TRUE(contains(dir.read("panel_holes.drl"), "C0.0197\r\n"));
}

// A file the tool cannot read is never written as a panel file: the run ends before anything is written,
// after naming every such file of the run, and without a layer table.
TEST(CadSets, EveryUnreadableFileIsNamedAndTheRunEnds) {
  ScratchDir dir;
  dir.write("board.gko", kProfile);
  dir.write("board.gtl", kLayer);
  // A bill of materials: no positions, so not a placement file either.
  dir.write("board-bom.csv", "Ref,Qty,Value,Footprint\nR1,1,10k,0603\n");
  dir.write("readme.txt", "Fabrication notes: 1.6 mm FR4\n");
  // Unreadable files are mixed with good ones. The errors come in argument order, one per bad
  // file, followed by "Processing aborted".
  RunResult r = dir.run({"-grid", "2:2", "board-bom.csv", "board.gko", "missing.gbr", "board.gtl", "readme.txt"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: File 'board-bom.csv' is neither a Gerber file nor a drill file; leave it out, or set its layer "
            "with -layer board-bom.csv=<kind>.\n"
            "ERROR: Failed to open file 'missing.gbr': No such file or directory.\n"
            "ERROR: File 'readme.txt' is neither a Gerber file nor a drill file; leave it out, or set its layer "
            "with -layer readme.txt=<kind>.\n"
            "Processing aborted\n");
  // Nothing on standard output: no layer table and no size line.
  EXPECT_EQ(r.out, "");
  // Only the four written inputs remain, so no panel file was written.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"board-bom.csv", "board.gko", "board.gtl", "readme.txt"}));
}

// Files that come with a board set but are no layer: each is left out with one line that names it and
// says what it is, shown in the layer table, and never copied as a layer.
TEST(CadSets, FilesThatAreNoLayerAreLeftOut) {
  ScratchDir dir;
  dir.write("board.gko", kProfile);
  dir.write("board.gtl", kLayer);
  // A drill file named .txt, which must still be read as a layer alongside the files left out.
  dir.write("board.txt", kDrill);
  struct NonLayer {
    const char* name;
    std::string content;
    const char* what;
    const char* told_by;
  };
  // told_by is the expected fifth column: "name" where the name tells the kind, and "content"
  // where only the bytes do, as for apertures.lst or board-job.gbr with its JobInfo function.
  const NonLayer files[] = {
      {"board.REP", "****\nFileName = board.GBR\nGenerating : Top Layer\n", "a text report", "name"},
      {"Status_Report.txt", "Output: Generates pick and place files\n", "a text report", "name"},
      {"board.apr", "D10   ROUNDED   13,000   13,000   0,000 LINE\n", "an aperture list", "name"},
      {"board.Tool", "T1 0.8mm\n", "an aperture list", "name"},
      {"apertures.lst", "D10 ROUND 0.010\nD11 RECTANGULAR 0.024 0.080\n", "an aperture list", "content"},
      {"board-job.gbr", "G04 job*\n%TF.FileFunction,JobInfo*%\n%TF.Part,Single*%\nM02*\n", "an X2 job file", "content"},
      {"board.dsn", "(pcb board.dsn\n (parser)\n)\n", "a Specctra design file", "name"},
      {"board.ipc", "P  JOB   board\nP  UNITS CUST 0\n999\n", "an IPC-D-356 netlist", "name"},
      // Drawings and pictures that come with a set, told by their first bytes.
      {"Assembly_Drawings.pdf", "%PDF-1.3\n%\xc7\xec\x8f\xa2\n", "a PDF document", "content"},
      {"board.ps", "%!PS-Adobe-2.0\n%%Title: board\n", "a PostScript document", "content"},
      {"board.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a picture (PNG)", "content"},
      {"example.jpg", "\xff\xd8\xff\xe0\x00\x10JFIF\x00", "a picture (JPEG)", "content"},
  };
  std::vector<std::string> args = {"-grid", "2:2", "board.gko", "board.gtl", "board.txt"};
  std::string warnings;
  for (const NonLayer& f : files) {
    dir.write(f.name, f.content);
    args.push_back(f.name);
    // Warnings are expected in argument order, one line per file.
    warnings += "WARNING: File '" + std::string(f.name) + "' is " + f.what + ", not a layer: it is left out.\n";
  }
  // A tool's own job file without the list of files.
  dir.write("tool.gbrjob", R"({"Header": {"GenerationSoftware": {"Vendor": "Other"}}, "Layers": []})");
  args.push_back("tool.gbrjob");
  // A .gbrjob file without a "FilesAttributes" list is told apart by its content and is not used
  // as a job file.
  warnings += "WARNING: File 'tool.gbrjob' is JSON without a \"FilesAttributes\" list, not a layer: it is left out.\n";
  RunResult r = dir.run(args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // err must match exactly: the left-out files cause warnings only and no error, and the run ends
  // with 0.
  EXPECT_EQ(r.err, warnings);
  for (const NonLayer& f : files) {
    // A left-out file's row shows the kind "left out", with "-" for side and function.
    EXPECT_EQ(table_row(r.out, f.name), (std::vector<std::string>{f.name, "left out", "-", "-", f.told_by}));
    EXPECT_FALSE(dir.exists(std::string("panel_") + f.name)) << f.name;
  }
  EXPECT_EQ(table_row(r.out, "tool.gbrjob"),
            (std::vector<std::string>{"tool.gbrjob", "left out", "-", "-", "content"}));
  EXPECT_FALSE(dir.exists("panel_tool.gbrjob"));
  // The real layers are still written.
  EXPECT_TRUE(dir.exists("panel_board.gtl"));
}

}  // namespace
}  // namespace kestrow_e2e
