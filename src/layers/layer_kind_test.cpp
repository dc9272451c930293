/*
 * Checks the layer_kind extractors and classifier against tables of inputs and expected results,
 * one table per function. A failing row is reported with its input.
 */
#include "layers/layer_kind.h"

#include <gtest/gtest.h>

namespace kestrow {
namespace {

TEST(LayerKind, ClassifiesFileFunctionTexts) {
  struct Case {
    std::optional<std::string> text;
    LayerKind kind;
  };
  // The rows follow the order of layer_kind_of's tests. "Copper,L1,Top,Bot" is the top side
  // because ",top" is looked for first. "Other,x,NPTH" is a non-plated drill though it starts with
  // no drill word. A mask or paste text without a side has no kind.
  const Case cases[] = {
      {std::nullopt, LayerKind::Undetermined},
      {"", LayerKind::Undetermined},
      {"profile", LayerKind::Profile},
      {"PROFILE,NP", LayerKind::Profile},
      {"Profile,P", LayerKind::Undetermined},  // only the exact profile texts count
      {"Copper,L1,Top", LayerKind::CopperTop},
      {"Copper,L4,Bot", LayerKind::CopperBottom},
      {"Copper,L2,Inr", LayerKind::CopperInner},
      {"Copper,L1,Top,Bot", LayerKind::CopperTop},
      {"Soldermask,Top", LayerKind::SoldermaskTop},
      {"Soldermask,Bot", LayerKind::SoldermaskBottom},
      {"Soldermask", LayerKind::Undetermined},
      {"Legend,Top", LayerKind::LegendTop},
      {"Legend,Bot", LayerKind::LegendBottom},
      {"Paste,Top", LayerKind::PasteTop},
      {"Paste,Bot", LayerKind::PasteBottom},
      {"Paste", LayerKind::Undetermined},
      {"Plated,1,4,PTH", LayerKind::PlatedDrill},
      {"NonPlated,1,4,NPTH", LayerKind::NonPlatedDrill},
      {"Other,x,NPTH", LayerKind::NonPlatedDrill},
      {"Drillmap", LayerKind::Undetermined},
      // Job files spell some functions as their tools do, in any letter case.
      {"SolderPaste,Top", LayerKind::PasteTop},
      {"solderpaste,bot", LayerKind::PasteBottom},
      {"SOLDERMASK,Top", LayerKind::SoldermaskTop},
      {"Silkscreen,Bot", LayerKind::LegendBottom},
      {"MixedPlating,1,2", LayerKind::PlatedDrill},
  };
  // value_or prints "(none)" for the absent text, so every failure names its input.
  for (const Case& c : cases) EXPECT_EQ(layer_kind_of(c.text), c.kind) << c.text.value_or("(none)");
}

// The value is whatever follows the first 16 characters, so "Profile,NP" needs no comma. A
// statement of the bare 16-character name yields "".
TEST(LayerKind, AttributeValue) {
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction,Copper,L1,Top*%"), "Copper,L1,Top");
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunctionProfile,NP*%"), "Profile,NP");
  // After the comma is dropped, only the two characters "*%" remain, and the closing is cut only
  // from a longer value.
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction,*%"), "*%");  // too short to lose its closing
  EXPECT_EQ(file_function_from_attribute("%TF.FileFunction"), "");
}

// Only a G04 comment with "#@!" and then "TF.FileFunction" counts. Other attributes, a comment
// without "#@!" and the real attribute statement all give nothing. Blanks around "#@!" and before
// the '*' are allowed.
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

// "%LNBOTTOM_SILK*%" gives nothing: "bottom_silk" starts with neither "silk", "legend" nor
// "botsilk", and is not a whole name in the table. "%LNPaste*%" names no side and is taken as top.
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
      // DipTrace's layer names and FAB 3000's outline, as whole names only.
      {"%LNTop*%", "Copper,L*,Top,Signal"},
      {"%LNBottom*%", "Copper,L*,Bot,Signal"},
      {"%LNBottomMask*%", "Soldermask,Bot"},
      {"%LNBottomSilk*%", "Legend,Bot"},
      {"%LNTopPaste*%", "Paste,Top"},
      {"%LNko*%", "Profile,NP"},
      {"%LNTopAssembly*%", std::nullopt},
      {"%LNBottomLayerNotes*%", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_function_from_layer_name(c.statement), c.function) << c.statement;
}

// "x\\b.GTL" keeps its extension because its backslash comes before the last dot, while in
// "rev.a\\board" it comes after. "gerb.er/outline" gives nothing because its text from the last
// dot, ".er/outline", matches no row.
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
