/*
 * Checks the name-based layer guesses against tables of file names. Each Gerber name goes through
 * gerber_function_from_name, its function string is mapped to a LayerKind by layer_kind_of, and
 * the kind and convention are compared with the row's. The drill table checks only the kind from
 * drill_function_by_name. The last test checks base_name_of with both path separators. Rows
 * expecting Undetermined demand that no result at all comes back, so a rule that starts to claim a
 * near miss fails here as surely as one that stops matching.
 */
#include "layers/layer_name.h"

#include <gtest/gtest.h>

#include "layers/layer_kind.h"

namespace kestrow {
namespace {

// One expected outcome. The kind is compared through layer_kind_of rather than as the raw function
// string, so two function strings that layer_kind_of maps to the same kind pass alike.
struct Case {
  // Passed as a whole path, so it may hold directories and any letter case; the function
  // lowercases only the base name before applying its rules.
  const char* name;
  LayerKind kind;  // Undetermined: no rule knows the name
  // Compared with NameFunction::convention only when a result is expected; it is null only in
  // Undetermined rows, whose loop branch never reads it.
  const char* convention;
};

// The layer file names each CAD tool writes, with the layer each means.
TEST(GerberFunctionFromName, NamesOfEachConvention) {
  // Many rows pin the order of the rules rather than one rule alone. "board-F.Cu.gtl" gives Protel
  // because the extension table is asked before any rule. "board-F_SilkS.pho" gives KiCad because
  // the Mark rules run before the layer-word check of ".pho". "top.gbx" hits DipTrace's Suffix
  // rule "top", but its extension is not "gbr", so the convention is "name". In
  // "board_mask_top.gbr" the part before the last "_" is "mask", a layer word, so the Suffix rule
  // refuses. No later rule matches "board_mask_top", and the result is nothing. In "board.g" the
  // "#" of "g#" needs at least one digit, so match_at fails. In "rev.a\\board" only the base name
  // "board" is split, so the "." in the directory is not taken for an extension. "Conductive-3" is
  // inner because zuken_conductive makes only number 1 the top.
  const Case cases[] = {
      // KiCad, every version: "_" (5 and later) or "." (4), with .gbr, .pho or Protel extensions.
      {"board-F_Cu.gbr", LayerKind::CopperTop, "KiCad"},
      {"board-F.Cu.gbr", LayerKind::CopperTop, "KiCad"},
      {"dir/board-B_Cu.pho", LayerKind::CopperBottom, "KiCad"},
      {"board-In1_Cu.gbr", LayerKind::CopperInner, "KiCad"},
      {"board-In12_Cu.gbr", LayerKind::CopperInner, "KiCad"},
      {"board-Inner1.Cu.gbr", LayerKind::CopperInner, "KiCad"},
      {"board-F_Mask.gbr", LayerKind::SoldermaskTop, "KiCad"},
      {"board-B.Mask.gbr", LayerKind::SoldermaskBottom, "KiCad"},
      {"board-F_SilkS.gbr", LayerKind::LegendTop, "KiCad"},
      {"board-F_Silkscreen.gbr", LayerKind::LegendTop, "KiCad"},
      {"board-B.SilkS.gbr", LayerKind::LegendBottom, "KiCad"},
      {"board-B_Silkscreen.gbr", LayerKind::LegendBottom, "KiCad"},
      {"board-F_Paste.gbr", LayerKind::PasteTop, "KiCad"},
      {"board-B_Paste.gbr", LayerKind::PasteBottom, "KiCad"},
      {"board-Edge_Cuts.gbr", LayerKind::Profile, "KiCad"},
      {"board-Edge.Cuts.gbr", LayerKind::Profile, "KiCad"},
      {"board-F.Cu.gtl", LayerKind::CopperTop, "Protel"},  // the extension decides first, and agrees
      {"board-Edge_Cuts.gm1", LayerKind::Profile, "Protel"},
      // Altium / Protel, EasyEDA.
      {"board.GTL", LayerKind::CopperTop, "Protel"},
      {"board.gbs", LayerKind::SoldermaskBottom, "Protel"},
      {"board.gto", LayerKind::LegendTop, "Protel"},
      {"board.gbp", LayerKind::PasteBottom, "Protel"},
      {"board.g1", LayerKind::CopperInner, "Protel"},
      {"board.G17", LayerKind::CopperInner, "Protel"},
      {"board.gp1", LayerKind::CopperInner, "Protel"},
      {"board.gm3", LayerKind::Profile, "Protel"},
      {"board.GM16", LayerKind::Profile, "Protel"},
      {"board.gko", LayerKind::Profile, "Protel"},
      {"Gerber_TopSolderMaskLayer.GTS", LayerKind::SoldermaskTop, "Protel"},
      // Eagle: CAM processor extensions, the CAM jobs of Eagle 9 / Fusion, PCBNG and OSH Park.
      {"board.cmp", LayerKind::CopperTop, "Eagle"},
      {"board.SOL", LayerKind::CopperBottom, "Eagle"},
      {"board.tsm", LayerKind::SoldermaskTop, "Eagle"},
      {"board.bsm", LayerKind::SoldermaskBottom, "Eagle"},
      {"board.tsk", LayerKind::LegendTop, "Eagle"},
      {"board.bsk", LayerKind::LegendBottom, "Eagle"},
      {"board.tsp", LayerKind::PasteTop, "Eagle"},
      {"board.bsp", LayerKind::PasteBottom, "Eagle"},
      {"board.ly4", LayerKind::CopperInner, "Eagle"},
      {"board.gml", LayerKind::Profile, "Eagle"},
      {"board.dim", LayerKind::Profile, "Eagle"},
      {"copper_top.gbr", LayerKind::CopperTop, "Eagle"},
      {"copper_bottom.gbr", LayerKind::CopperBottom, "Eagle"},
      {"copper_l2.gbr", LayerKind::CopperInner, "Eagle"},
      {"soldermask_top.gbr", LayerKind::SoldermaskTop, "Eagle"},
      {"silkscreen_bottom.gbr", LayerKind::LegendBottom, "Eagle"},
      {"solderpaste_top.gbr", LayerKind::PasteTop, "Eagle"},
      {"profile.gbr", LayerKind::Profile, "Eagle"},
      {"board.top_copper.gbr", LayerKind::CopperTop, "Eagle"},
      {"board.bottom_mask.gbr", LayerKind::SoldermaskBottom, "Eagle"},
      {"board.top_silk.gbr", LayerKind::LegendTop, "Eagle"},
      {"board.bottom_paste.gbr", LayerKind::PasteBottom, "Eagle"},
      {"board-name.toplayer.ger", LayerKind::CopperTop, "Eagle"},
      {"board-name.bottomlayer.ger", LayerKind::CopperBottom, "Eagle"},
      {"board-name.internalplane2.ger", LayerKind::CopperInner, "Eagle"},
      {"board.topsoldermask.ger", LayerKind::SoldermaskTop, "Eagle"},
      {"board.bottomsilkscreen.ger", LayerKind::LegendBottom, "Eagle"},
      {"board-name.tcream.ger", LayerKind::PasteTop, "Eagle"},
      {"board-name.bcream.ger", LayerKind::PasteBottom, "Eagle"},
      {"board-name.boardoutline.ger", LayerKind::Profile, "Eagle"},
      {"board.outline.gbr", LayerKind::Profile, "gEDA/Eagle"},
      // OrCAD / Allegro.
      {"board.TOP", LayerKind::CopperTop, "OrCAD/TARGET 3001!"},
      {"board.smb", LayerKind::SoldermaskBottom, "OrCAD"},
      {"board.SST", LayerKind::LegendTop, "OrCAD"},
      {"board.spb", LayerKind::PasteBottom, "OrCAD"},
      {"board.IN3", LayerKind::CopperInner, "OrCAD"},
      {"board.FAB", LayerKind::Profile, "OrCAD"},
      // gEDA / pcb and DipTrace.
      {"board.top.gbr", LayerKind::CopperTop, "gEDA"},
      {"board.bottom.gbr", LayerKind::CopperBottom, "gEDA"},
      {"board.group3.gbr", LayerKind::CopperInner, "gEDA"},
      {"board.topmask.gbr", LayerKind::SoldermaskTop, "gEDA"},
      {"board.bottommask.gbr", LayerKind::SoldermaskBottom, "gEDA"},
      {"board.bottomsilk.gbr", LayerKind::LegendBottom, "gEDA"},
      {"board.toppaste.gbr", LayerKind::PasteTop, "gEDA"},
      {"hellboard.front.gbr", LayerKind::CopperTop, "gEDA"},
      {"hellboard.back.gbr", LayerKind::CopperBottom, "gEDA"},
      {"board.backsilk.gbr", LayerKind::LegendBottom, "gEDA"},
      {"numpres.pcb.output_componentmask.grb", LayerKind::SoldermaskTop, "gEDA"},
      {"numpres.pcb.output_soldermask.grb", LayerKind::SoldermaskBottom, "gEDA"},
      {"numpres.pcb.output_componentsilk.grb", LayerKind::LegendTop, "gEDA"},
      {"numpres.pcb.output_group1.grb", LayerKind::CopperInner, "gEDA"},
      // DipTrace: the layer alone, or after the board's name and a "_".
      {"Top.gbr", LayerKind::CopperTop, "DipTrace"},
      {"TopMask.gbr", LayerKind::SoldermaskTop, "DipTrace"},
      {"BottomSilk.gbr", LayerKind::LegendBottom, "DipTrace"},
      {"Inner2.gbr", LayerKind::CopperInner, "DipTrace"},
      {"BoardOutline.gbr", LayerKind::Profile, "DipTrace"},
      {"my board_Top.gbr", LayerKind::CopperTop, "DipTrace"},
      {"board_Bottom.gbr", LayerKind::CopperBottom, "DipTrace"},
      {"board_Inner1.gbr", LayerKind::CopperInner, "DipTrace"},
      {"board_TopMask.gbr", LayerKind::SoldermaskTop, "DipTrace"},
      {"board_BottomMask.gbr", LayerKind::SoldermaskBottom, "DipTrace"},
      {"board_TopSilk.gbr", LayerKind::LegendTop, "DipTrace"},
      {"board_BottomPaste.gbr", LayerKind::PasteBottom, "DipTrace"},
      {"board_BoardOutline.gbr", LayerKind::Profile, "DipTrace"},
      {"top.gbx", LayerKind::CopperTop, "name"},                 // not DipTrace's: it writes ".gbr"
      {"board_mask_top.gbr", LayerKind::Undetermined, nullptr},  // a mask's "_top" is no copper
      {"board_silk_bottom.gbr", LayerKind::Undetermined, nullptr},
      // Eagle's CAM jobs with numbered copper.
      {"copper_top_l1.gbr", LayerKind::CopperTop, "Eagle"},
      {"copper_inner_l2.gbr", LayerKind::CopperInner, "Eagle"},
      {"copper_bottom_l4.gbr", LayerKind::CopperBottom, "Eagle"},
      // TARGET 3001!.
      {"board.Bot", LayerKind::CopperBottom, "OrCAD/TARGET 3001!"},
      {"board.StopTop", LayerKind::SoldermaskTop, "TARGET 3001!"},
      {"board.StopBot", LayerKind::SoldermaskBottom, "TARGET 3001!"},
      {"board.PasteTop", LayerKind::PasteTop, "TARGET 3001!"},
      {"board.PasteBot", LayerKind::PasteBottom, "TARGET 3001!"},
      {"board.PosiTop", LayerKind::LegendTop, "TARGET 3001!"},
      {"board.PosiBot", LayerKind::LegendBottom, "TARGET 3001!"},
      {"board.Outline", LayerKind::Profile, "TARGET 3001!"},
      // Mentor Xpedition: layer words in any case.
      {"EtchLayerTop.gdo", LayerKind::CopperTop, "Mentor Xpedition"},
      {"EtchLayer2Bottom.gdo", LayerKind::CopperBottom, "Mentor Xpedition"},
      {"etchlayer3.gdo", LayerKind::CopperInner, "Mentor Xpedition"},
      {"SoldermaskTop.gdo", LayerKind::SoldermaskTop, "Mentor Xpedition"},
      {"SOLDERMASKBOTTOM.GDO", LayerKind::SoldermaskBottom, "Mentor Xpedition"},
      {"SilkscreenTop.gdo", LayerKind::LegendTop, "Mentor Xpedition"},
      {"SolderPasteTop.gdo", LayerKind::PasteTop, "Mentor Xpedition"},
      {"BoardOutline.gdo", LayerKind::Profile, "Mentor Xpedition"},
      {"AssemblyTop.gdo", LayerKind::Undetermined, nullptr},
      {"DrillDrawingThrough.gdo", LayerKind::Undetermined, nullptr},
      // Allegro films by name.
      {"l1_primary.art", LayerKind::CopperTop, "Allegro"},
      {"l2_gnd.art", LayerKind::CopperInner, "Allegro"},
      {"l4_secondary.art", LayerKind::CopperBottom, "Allegro"},
      {"TOP.art", LayerKind::CopperTop, "Allegro"},
      {"mask_prm.art", LayerKind::SoldermaskTop, "Allegro"},
      {"silk_sec.art", LayerKind::LegendBottom, "Allegro"},
      {"pastemask_top.art", LayerKind::PasteTop, "Allegro"},
      {"soldermask_bottom.art", LayerKind::SoldermaskBottom, "Allegro"},
      {"fab_drawing.art", LayerKind::Undetermined, nullptr},
      {"top_bottom.art", LayerKind::Undetermined, nullptr},  // the words disagree
      // PADS: layer words in ".pho" files; KiCad's marks come first.
      {"Silkscreen Top.pho", LayerKind::LegendTop, "PADS"},
      {"Solder Mask Bottom.pho", LayerKind::SoldermaskBottom, "PADS"},
      {"Paste Mask Top.pho", LayerKind::PasteTop, "PADS"},
      {"Routing Bottom.pho", LayerKind::CopperBottom, "PADS"},
      {"Board Outline.pho", LayerKind::Profile, "PADS"},
      {"board-F_SilkS.pho", LayerKind::LegendTop, "KiCad"},
      // Zuken CR-8000 / CADSTAR: side A on top.
      {"board_Conductive-1.gbr", LayerKind::CopperTop, "Zuken"},
      {"Conductive-3.gbr", LayerKind::CopperInner, "Zuken"},  // the bottom only among the set's layers
      {"board_Resist-A.gbr", LayerKind::SoldermaskTop, "Zuken"},
      {"board_Resist-B.gbr", LayerKind::SoldermaskBottom, "Zuken"},
      {"board_Symbol-A.gbr", LayerKind::LegendTop, "Zuken"},
      {"board_Metal-B.gbr", LayerKind::PasteBottom, "Zuken"},
      // FAB 3000 short names.
      {"board.tl", LayerKind::CopperTop, "FAB 3000"},
      {"board.BL", LayerKind::CopperBottom, "FAB 3000"},
      {"board.ts", LayerKind::SoldermaskTop, "FAB 3000"},
      {"board.bs", LayerKind::SoldermaskBottom, "FAB 3000"},
      {"board.to", LayerKind::LegendTop, "FAB 3000"},
      {"bo.gbr", LayerKind::LegendBottom, "FAB 3000"},
      {"ko.gbr", LayerKind::Profile, "FAB 3000"},
      // Proteus.
      {"board - CADCAM Top Copper.GBR", LayerKind::CopperTop, "Proteus"},
      {"board - CADCAM Bottom Solder Resist.GBR", LayerKind::SoldermaskBottom, "Proteus"},
      {"board - CADCAM Top Silk Screen.GBR", LayerKind::LegendTop, "Proteus"},
      {"board - CADCAM Mechanical 1.GBR", LayerKind::Profile, "Proteus"},
      // Names no convention knows, and near misses.
      {"board.fab.gbr", LayerKind::Undetermined, nullptr},  // gEDA's fabrication drawing
      {"board.gbr", LayerKind::Undetermined, nullptr},
      {"board-top.pos", LayerKind::Undetermined, nullptr},  // "top" only as the whole last word
      {"silk-top.gbr", LayerKind::Undetermined, nullptr},
      {"board-def_cu.gbr", LayerKind::Undetermined, nullptr},  // a KiCad mark must stand on its own
      {"board.g", LayerKind::Undetermined, nullptr},           // a number must follow
      {"rev.a\\board", LayerKind::Undetermined, nullptr},
  };
  // Undetermined rows must yield nullopt. Every other row must yield a result whose kind and
  // convention both agree.
  for (const Case& c : cases) {
    auto named = gerber_function_from_name(c.name);
    if (c.kind == LayerKind::Undetermined) {
      // The stream prints the function that came back, or an empty string when there is none, so a
      // stray rule shows what it claimed.
      EXPECT_EQ(named, std::nullopt) << c.name << " gave " << (named ? named->function : "");
      continue;
    }
    // ASSERT_TRUE returns from the test on failure, which keeps named from being dereferenced
    // below when empty. Rows after the first missing result are then not checked.
    ASSERT_TRUE(named.has_value()) << c.name;
    // The failure message names the raw function string, since two strings can differ while still
    // mapping to the same kind.
    EXPECT_EQ(layer_kind_of(named->function), c.kind) << c.name << " gave " << named->function;
    // EXPECT_EQ between std::string and const char* compares their characters, not pointers.
    EXPECT_EQ(named->convention, c.convention) << c.name;
  }
}

// Plating marks only; the convention each mark reports is not checked here.
TEST(DrillFunctionByName, PlatingMarksOfEachConvention) {
  struct DrillCase {
    const char* name;
    LayerKind kind;  // Undetermined: no mark
  };
  // Several rows trace the order of the checks. "board.unplated-drill.cnc" holds "unplated", found
  // in the first loop before "plated-drill" is ever looked for. "Drill_PTH_Through.DRL" lowercases
  // to "drill_pth_through.drl", and its "pth" follows "_", not a letter, so it is plated.
  // "depth.drl" has "pth" after "e" and gets nothing. "x\\Non_Plated.txt" is caught because the
  // non-plated marks are searched in the whole lowercased path, not just the base name.
  // "board_plt_1_4.drl" holds "_plt", which is Zuken's plated mark.
  const DrillCase cases[] = {
      {"board-NPTH.drl", LayerKind::NonPlatedDrill},            // KiCad
      {"board-PTH.drl", LayerKind::PlatedDrill},                // KiCad, separate files
      {"board.unplated-drill.cnc", LayerKind::NonPlatedDrill},  // gEDA
      {"board.plated-drill.cnc", LayerKind::PlatedDrill},       // gEDA
      {"BOARD.NPT", LayerKind::NonPlatedDrill},                 // OrCAD
      {"Drill_NPTH_Through.DRL", LayerKind::NonPlatedDrill},    // EasyEDA
      {"Drill_PTH_Through.DRL", LayerKind::PlatedDrill},
      {"x\\Non_Plated.txt", LayerKind::NonPlatedDrill},
      {"depth.drl", LayerKind::Undetermined},
      {"board.drd", LayerKind::Undetermined},
      {"board.TAP", LayerKind::Undetermined},
      {"board_nplt.drl", LayerKind::NonPlatedDrill},  // Zuken
      {"board_plt_1_4.drl", LayerKind::PlatedDrill},
      {"board-NPLT.txt", LayerKind::NonPlatedDrill},
  };
  // The result's function is handed to layer_kind_of as an optional string. An absent result
  // passes as nullopt, which these rows expect to map to Undetermined.
  for (const DrillCase& c : cases) {
    auto named = drill_function_by_name(c.name);
    EXPECT_EQ(layer_kind_of(named ? std::optional<std::string>(named->function) : std::nullopt), c.kind) << c.name;
  }
}

// The cut falls after whichever of "/" and "\" comes last, whatever their order in the path.
TEST(BaseName, EitherSeparator) {
  EXPECT_EQ(base_name_of("a/b\\c.gbr"), "c.gbr");
  EXPECT_EQ(base_name_of("a\\b/c.gbr"), "c.gbr");
  // With no separator the whole path is the base name.
  EXPECT_EQ(base_name_of("c.gbr"), "c.gbr");
}

}  // namespace
}  // namespace kestrow
