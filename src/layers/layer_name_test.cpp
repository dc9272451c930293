#include "layers/layer_name.h"

#include <gtest/gtest.h>

#include "layers/layer_kind.h"

namespace kestrow {
namespace {

struct Case {
  const char* name;
  int kind;  // Undetermined: no rule knows the name
  const char* convention;
};

// The layer file names each CAD tool writes, with the layer each means.
TEST(GerberFunctionFromName, NamesOfEachConvention) {
  const Case cases[] = {
      // KiCad, every version: "_" (5 and later) or "." (4), with .gbr, .pho or Protel extensions.
      {"board-F_Cu.gbr", CopperTop, "KiCad"},
      {"board-F.Cu.gbr", CopperTop, "KiCad"},
      {"dir/board-B_Cu.pho", CopperBottom, "KiCad"},
      {"board-In1_Cu.gbr", CopperInner, "KiCad"},
      {"board-In12_Cu.gbr", CopperInner, "KiCad"},
      {"board-Inner1.Cu.gbr", CopperInner, "KiCad"},
      {"board-F_Mask.gbr", SoldermaskTop, "KiCad"},
      {"board-B.Mask.gbr", SoldermaskBottom, "KiCad"},
      {"board-F_SilkS.gbr", LegendTop, "KiCad"},
      {"board-F_Silkscreen.gbr", LegendTop, "KiCad"},
      {"board-B.SilkS.gbr", LegendBottom, "KiCad"},
      {"board-B_Silkscreen.gbr", LegendBottom, "KiCad"},
      {"board-F_Paste.gbr", PasteTop, "KiCad"},
      {"board-B_Paste.gbr", PasteBottom, "KiCad"},
      {"board-Edge_Cuts.gbr", Profile, "KiCad"},
      {"board-Edge.Cuts.gbr", Profile, "KiCad"},
      {"board-F.Cu.gtl", CopperTop, "Protel"},  // the extension decides first, and agrees
      {"board-Edge_Cuts.gm1", Profile, "Protel"},
      // Altium / Protel, EasyEDA.
      {"board.GTL", CopperTop, "Protel"},
      {"board.gbs", SoldermaskBottom, "Protel"},
      {"board.gto", LegendTop, "Protel"},
      {"board.gbp", PasteBottom, "Protel"},
      {"board.g1", CopperInner, "Protel"},
      {"board.G17", CopperInner, "Protel"},
      {"board.gp1", CopperInner, "Protel"},
      {"board.gm3", Profile, "Protel"},
      {"board.GM16", Profile, "Protel"},
      {"board.gko", Profile, "Protel"},
      {"Gerber_TopSolderMaskLayer.GTS", SoldermaskTop, "Protel"},
      // Eagle: CAM processor extensions, the CAM jobs of Eagle 9 / Fusion, PCBNG and OSH Park.
      {"board.cmp", CopperTop, "Eagle"},
      {"board.SOL", CopperBottom, "Eagle"},
      {"board.tsm", SoldermaskTop, "Eagle"},
      {"board.bsm", SoldermaskBottom, "Eagle"},
      {"board.tsk", LegendTop, "Eagle"},
      {"board.bsk", LegendBottom, "Eagle"},
      {"board.tsp", PasteTop, "Eagle"},
      {"board.bsp", PasteBottom, "Eagle"},
      {"board.ly4", CopperInner, "Eagle"},
      {"board.gml", Profile, "Eagle"},
      {"board.dim", Profile, "Eagle"},
      {"copper_top.gbr", CopperTop, "Eagle"},
      {"copper_bottom.gbr", CopperBottom, "Eagle"},
      {"copper_l2.gbr", CopperInner, "Eagle"},
      {"soldermask_top.gbr", SoldermaskTop, "Eagle"},
      {"silkscreen_bottom.gbr", LegendBottom, "Eagle"},
      {"solderpaste_top.gbr", PasteTop, "Eagle"},
      {"profile.gbr", Profile, "Eagle"},
      {"board.top_copper.gbr", CopperTop, "Eagle"},
      {"board.bottom_mask.gbr", SoldermaskBottom, "Eagle"},
      {"board.top_silk.gbr", LegendTop, "Eagle"},
      {"board.bottom_paste.gbr", PasteBottom, "Eagle"},
      {"board-name.toplayer.ger", CopperTop, "Eagle"},
      {"board-name.bottomlayer.ger", CopperBottom, "Eagle"},
      {"board-name.internalplane2.ger", CopperInner, "Eagle"},
      {"board.topsoldermask.ger", SoldermaskTop, "Eagle"},
      {"board.bottomsilkscreen.ger", LegendBottom, "Eagle"},
      {"board-name.tcream.ger", PasteTop, "Eagle"},
      {"board-name.bcream.ger", PasteBottom, "Eagle"},
      {"board-name.boardoutline.ger", Profile, "DipTrace/Eagle"},
      {"board.outline.gbr", Profile, "gEDA/Eagle"},
      // OrCAD / Allegro.
      {"board.TOP", CopperTop, "OrCAD"},
      {"board.smb", SoldermaskBottom, "OrCAD"},
      {"board.SST", LegendTop, "OrCAD"},
      {"board.spb", PasteBottom, "OrCAD"},
      {"board.IN3", CopperInner, "OrCAD"},
      {"board.FAB", Profile, "OrCAD"},
      // gEDA / pcb and DipTrace.
      {"board.top.gbr", CopperTop, "gEDA/DipTrace"},
      {"board.bottom.gbr", CopperBottom, "gEDA/DipTrace"},
      {"board.group3.gbr", CopperInner, "gEDA"},
      {"board.topmask.gbr", SoldermaskTop, "gEDA/DipTrace"},
      {"board.bottommask.gbr", SoldermaskBottom, "gEDA/DipTrace"},
      {"board.bottomsilk.gbr", LegendBottom, "gEDA/DipTrace"},
      {"board.toppaste.gbr", PasteTop, "gEDA/DipTrace"},
      {"Top.gbr", CopperTop, "gEDA/DipTrace"},
      {"TopMask.gbr", SoldermaskTop, "gEDA/DipTrace"},
      {"BottomSilk.gbr", LegendBottom, "gEDA/DipTrace"},
      {"Inner2.gbr", CopperInner, "DipTrace"},
      {"BoardOutline.gbr", Profile, "DipTrace/Eagle"},
      // Proteus.
      {"board - CADCAM Top Copper.GBR", CopperTop, "Proteus"},
      {"board - CADCAM Bottom Solder Resist.GBR", SoldermaskBottom, "Proteus"},
      {"board - CADCAM Top Silk Screen.GBR", LegendTop, "Proteus"},
      {"board - CADCAM Mechanical 1.GBR", Profile, "Proteus"},
      // Names no convention knows, and near misses.
      {"board.fab.gbr", Undetermined, nullptr},  // gEDA's fabrication drawing
      {"board.gbr", Undetermined, nullptr},
      {"board-top.pos", Undetermined, nullptr},  // "top" only as the whole last word
      {"silk-top.gbr", Undetermined, nullptr},
      {"board-def_cu.gbr", Undetermined, nullptr},  // a KiCad mark must stand on its own
      {"board.g", Undetermined, nullptr},           // a number must follow
      {"rev.a\\board", Undetermined, nullptr},
  };
  for (const Case& c : cases) {
    auto named = gerber_function_from_name(c.name);
    if (c.kind == Undetermined) {
      EXPECT_EQ(named, std::nullopt) << c.name << " gave " << (named ? named->function : "");
      continue;
    }
    ASSERT_TRUE(named.has_value()) << c.name;
    EXPECT_EQ(layer_kind_of(named->function), c.kind) << c.name << " gave " << named->function;
    EXPECT_EQ(named->convention, c.convention) << c.name;
  }
}

TEST(DrillFunctionByName, PlatingMarksOfEachConvention) {
  struct DrillCase {
    const char* name;
    int kind;  // Undetermined: no mark
  };
  const DrillCase cases[] = {
      {"board-NPTH.drl", NonPlatedDrill},            // KiCad
      {"board-PTH.drl", PlatedDrill},                // KiCad, separate files
      {"board.unplated-drill.cnc", NonPlatedDrill},  // gEDA
      {"board.plated-drill.cnc", PlatedDrill},       // gEDA
      {"BOARD.NPT", NonPlatedDrill},                 // OrCAD
      {"Drill_NPTH_Through.DRL", NonPlatedDrill},    // EasyEDA
      {"Drill_PTH_Through.DRL", PlatedDrill},
      {"x\\Non_Plated.txt", NonPlatedDrill},
      {"depth.drl", Undetermined},
      {"board.drd", Undetermined},
      {"board.TAP", Undetermined},
  };
  for (const DrillCase& c : cases) {
    auto named = drill_function_by_name(c.name);
    EXPECT_EQ(layer_kind_of(named ? std::optional<std::string>(named->function) : std::nullopt), c.kind) << c.name;
  }
}

TEST(BaseName, EitherSeparator) {
  EXPECT_EQ(base_name_of("a/b\\c.gbr"), "c.gbr");
  EXPECT_EQ(base_name_of("a\\b/c.gbr"), "c.gbr");
  EXPECT_EQ(base_name_of("c.gbr"), "c.gbr");
}

}  // namespace
}  // namespace kestrow
