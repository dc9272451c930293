#include "layers/layer_kind.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(LayerKind, ClassifiesFileFunctionTexts) {
  struct Case {
    std::optional<std::string> text;
    int kind;
  };
  const Case cases[] = {
      {std::nullopt, Undetermined},
      {"", Undetermined},
      {"profile", Profile},
      {"PROFILE,NP", Profile},
      {"Profile,P", Undetermined},  // only the exact profile texts count
      {"Copper,L1,Top", CopperTop},
      {"Copper,L4,Bot", CopperBottom},
      {"Copper,L2,Inr", CopperInner},
      {"Copper,L1,Top,Bot", CopperTop},
      {"Soldermask,Top", SoldermaskTop},
      {"Soldermask,Bot", SoldermaskBottom},
      {"Soldermask", Undetermined},
      {"Legend,Top", LegendTop},
      {"Legend,Bot", LegendBottom},
      {"Paste,Top", PasteTop},
      {"Paste,Bot", PasteBottom},
      {"Paste", Undetermined},
      {"Plated,1,4,PTH", PlatedDrill},
      {"NonPlated,1,4,NPTH", NonPlatedDrill},
      {"Other,x,NPTH", NonPlatedDrill},
      {"Drillmap", Undetermined},
      // Job files spell some functions as their tools do, in any letter case.
      {"SolderPaste,Top", PasteTop},
      {"solderpaste,bot", PasteBottom},
      {"SOLDERMASK,Top", SoldermaskTop},
      {"Silkscreen,Bot", LegendBottom},
      {"MixedPlating,1,2", PlatedDrill},
  };
  for (const Case& c : cases) EXPECT_EQ(layer_kind_of(c.text), c.kind) << c.text.value_or("(none)");
}

TEST(LayerKind, AttributeValue) {
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction,Copper,L1,Top*%"), "Copper,L1,Top");
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunctionProfile,NP*%"), "Profile,NP");
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction,*%"), "*%");  // too short to lose its closing
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction"), "");
}

TEST(LayerKind, AttributeComments) {
  struct Case {
    const char* statement;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"G04 #@! TF.FileFunction,Copper,L1,Top*", "Copper,L1,Top"},
      {"G04 #@! TF.FileFunction,Profile,NP*", "Profile,NP"},
      {"G04  #@!  TF.FileFunction,Legend,Bot *", "Legend,Bot"},
      {"G04 #@! TF.GenerationSoftware,KiCad,Pcbnew,5*", std::nullopt},
      {"G04 #@! TA.AperFunction,Conductor*", std::nullopt},
      {"G04 TF.FileFunction,Copper,L1,Top*", std::nullopt},
      {"%TF.FileFunction,Copper,L1,Top*%", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_function_from_comment(c.statement), c.function) << c.statement;
}

TEST(LayerKind, LayerNameStatements) {
  struct Case {
    const char* statement;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"%LNBOTTOM_SILK*%", std::nullopt},
      {"%LNSILKSCREEN_BOTTOM*%", "Legend,Bot"},
      {"%LNSilk*%", "Legend,Top"},
      {"%LNTOPSILK*%", "Legend,Top"},
      {"%LNbotsilk*%", "Legend,Bot"},
      {"%LNLegend*%", "Legend,Top"},
      {"%LNSoldermask_Bot*%", "Soldermask,Bot"},
      {"%LNTopMask*%", "Soldermask,Top"},
      {"%LNBotMask*%", "Soldermask,Bot"},
      {"%LNPaste*%", "Paste,Top"},
      {"%LNPasteBottom*%", "Paste,Bot"},
      {"%LNCopper*%", "Copper,L*,Top,Signal"},
      {"%LNCopperBot*%", "Copper,L*,Bot,Signal"},
      {"%LNOutline*%", "Profile,NP"},
      {"%LNBoardOutline*%", "Profile,NP"},
      {"%LNContour*%", "Profile,NP"},
      {"%LNProfile*%", "Profile,NP"},
      {"%LNDrawing*%", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_function_from_layer_name(c.statement), c.function) << c.statement;
}

TEST(LayerKind, FileNameExtensions) {
  struct Case {
    const char* path;
    std::optional<std::string> function;
  };
  const Case cases[] = {
      {"board.GKO", "Profile,NP"},
      {"b.gm1", "Profile,NP"},
      {"b.mil", "Profile,NP"},
      {"b.gto", "Legend,Top"},
      {"b.pls", "Legend,Bot"},
      {"b.crc", "Paste,Top"},
      {"b.gbp", "Paste,Bot"},
      {"b.stc", "Soldermask,Top"},
      {"b.gbs", "Soldermask,Bot"},
      {"x\\b.GTL", "Copper,L*,Top,Signal"},
      {"b.sol", "Copper,L*,Bot,Signal"},
      {"b.ly3", "Copper,L*,Inr"},
      {"b.g1", "Copper,L*,Inr"},
      {"rev.a\\board", std::nullopt},
      {"gerb.er/outline", std::nullopt},
      {"board", std::nullopt},
      {"b.gtl.bak", std::nullopt},
      {"b.", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_function_from_extension(c.path), c.function) << c.path;
}

}  // namespace
}  // namespace kestrow
