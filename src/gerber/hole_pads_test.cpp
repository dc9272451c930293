/*
 * Checks gerber_has_hole_pads against a table of short copper layers. Each body is read after a
 * metric format header and closed with M02*, and the expected answer says whether an aperture is
 * defined while a pad-on-hole function is in force. The cases cover X2 attributes and their
 * comment form, deletion by TD, replacement, near-miss names and plain comments.
 */
#include "gerber/hole_pads.h"

#include <gtest/gtest.h>

#include <string>

#include "gerber/gerber_file.h"

namespace kestrow {
namespace {

TEST(HolePads, ApertureFunctionsOfPadsOnHoles) {
  const std::string start = "%FSLAX46Y46*%\n%MOMM*%\n";
  struct Case {
    const char* name;
    std::string body;
    bool holes;
  };
  // "defined in the body" shows the search is not limited to the header.
  const Case cases[] = {
      {"through-hole pad", "%TA.AperFunction,ComponentPad*%\n%ADD10C,1.7*%\n%TD*%\n", true},
      {"via", "%TA.AperFunction,ViaPad*%\n%ADD10C,0.6*%\n%TD*%\n", true},
      {"castellated hole", "%TA.AperFunction,CastellatedPad*%\n%ADD10C,1.0*%\n%TD*%\n", true},
      {"comment form of older exports", "G04 #@! TA.AperFunction,ComponentPad*\n%ADD10C,1.7*%\nG04 #@! TD*\n", true},
      {"defined in the body", "%ADD10C,0.25*%\nD10*\nX0Y0D03*\n%TA.AperFunction,ViaPad*%\n%ADD11C,0.6*%\n", true},
      {"surface-mount pads and tracks only",
       "%TA.AperFunction,SMDPad,CuDef*%\n%ADD10R,1.5X0.6*%\n%TD*%\n%TA.AperFunction,Conductor*%\n%ADD11C,0.25*%\n",
       false},
      {"function deleted before the aperture", "%TA.AperFunction,ComponentPad*%\n%TD*%\n%ADD10C,1.7*%\n", false},
      {"function deleted by name", "%TA.AperFunction,ViaPad*%\n%TD.AperFunction*%\n%ADD10C,0.6*%\n", false},
      {"replaced by another function", "%TA.AperFunction,ViaPad*%\n%TA.AperFunction,SMDPad,CuDef*%\n%ADD10C,0.6*%\n",
       false},
      {"attribute without an aperture", "%TA.AperFunction,ComponentPad*%\n%TD*%\n", false},
      {"a name that only begins the same", "%TA.AperFunction,ComponentPadding*%\n%ADD10C,1.7*%\n", false},
      {"plain comment", "G04 TA.AperFunction,ComponentPad*\n%ADD10C,1.7*%\n", false},
      {"no attributes", "%ADD10C,1.7*%\nD10*\nX0Y0D03*\n", false},
  };
  for (const Case& c : cases) {
    LayerFile layer;
    layer.name = "board-F_Cu.gbr";
    // The read must succeed, so that a false answer never comes from a layer left partly read.
    ASSERT_TRUE(read_gerber_statements(layer, start + c.body + "M02*\n")) << c.name;
    EXPECT_EQ(gerber_has_hole_pads(layer), c.holes) << c.name;
  }
}

}  // namespace
}  // namespace kestrow
