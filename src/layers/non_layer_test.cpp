/*
 * Checks non_layer_kind against a table of file names and heads, each with what it should be taken
 * for and whether its name decided, and is_plain_text against text, binary and empty heads.
 */
#include "layers/non_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow {
namespace {

TEST(NonLayer, KnownFilesThatAreNoLayer) {
  struct Case {
    const char* name;
    // A std::string so that a head may hold NUL bytes, as the PNG case built with an explicit
    // length does.
    std::string head;
    const char* what;  // nullptr: a file the layer loaders must read
    bool by_name;
  };
  // The '*' in this head and the "M48" in the drill head below are what keep "report.gbr" and
  // "drill_report.txt" away from the name check for "report".
  const std::string gerber = "%FSLAX23Y23*%\n%MOIN*%\n";
  const std::string drill = "M48\nINCH,TZ\nT1C0.032\n%\n";
  // Extensions match whatever their letter case ("board.Apr", "board.IPC") and even with an empty
  // head.
  const Case cases[] = {
      {"SE_SG_IF_V2.REP", "*****\nFileName = SE_SG_IF_V2.GBR\n", "a text report", true},
      {"SE_SG_IF_V2.DRR", "-----\nNCDrill File Report For: x\n", "a text report", true},
      {"board.gpi", "Gerber info\n", "a text report", true},
      {"board.dri", "Drill info\n", "a text report", true},
      {"SE_SG_IF_V2.apr", "D10   ROUNDED  13,000  13,000  0,000 LINE\n", "an aperture list", true},
      {"board.Apr", "", "an aperture list", true},
      {"board.Tool", "", "an aperture list", true},
      {"board.dsn", "(pcb board\n", "a Specctra design file", true},
      {"board.IPC", "P  JOB board\n", "an IPC-D-356 netlist", true},
      {"hellboard.pcb", "PCB[\"\" 400000 400000]\n", "a board design file", true},
      // By content: an aperture table under any name, an X2 job file, a report without statements.
      {"apertures.txt", "\r\nD10 ROUND 0.010\nD11 RECTANGULAR 0.02 0.03\n", "an aperture list", false},
      {"board-job.gbr", "G04 job*\n%TF.FileFunction,JobInfo*%\n", "an X2 job file", false},
      {"Status_Report.txt", "Output: Generates pick and place files\n", "a text report", true},
      // Documents and pictures by the bytes they begin with, whatever their names.
      {"drawing.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", "a PDF document", false},
      {"cslk.ps", "%!PS-Adobe-2.0\n", "a PostScript document", false},
      {"board.gtl.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a picture (PNG)", false},
      {"example.jpg", "\xff\xd8\xff\xe0\x00\x10JFIF", "a picture (JPEG)", false},
      {"view.gif", "GIF89a\x10\x00", "a picture (GIF)", false},
      // Layers and drill files stay with their loaders, whatever their names hold.
      {"report.gbr", gerber, nullptr, false},
      {"drill_report.txt", drill, nullptr, false},
      {"board.gtl", gerber, nullptr, false},
      {"board.drl", drill, nullptr, false},
      {"D10.gbr", "D10*\nX0Y0D03*\n", nullptr, false},
      {"notes.txt", "D1 is the diode\n", nullptr, false},
      {"readme.txt", "Fabrication notes\n", nullptr, false},
  };
  for (const Case& c : cases) {
    const auto found = non_layer_kind(c.name, c.head);
    // A nullptr `what` expects nothing found; every other case must be found with the given text
    // and by_name.
    if (c.what == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.name;
      continue;
    }
    // ASSERT ends the case on a miss, since `found` is dereferenced next.
    ASSERT_TRUE(found.has_value()) << c.name;
    EXPECT_STREQ(found->what, c.what) << c.name;
    EXPECT_EQ(found->by_name, c.by_name) << c.name;
  }
}

TEST(NonLayer, PlainTextHasNoControlCharacters) {
  EXPECT_TRUE(is_plain_text("This board is the\tdemo.\r\nIt is 1.6 mm thick, \xc2\xb1 0.1 mm.\n"));
  // The \a and \x02 bytes are control characters, so the head is refused.
  EXPECT_FALSE(is_plain_text(std::string("T\a\x02\x80T\x04", 6)));  // a binary drill file
  // Built with its length so the NUL byte stays in the string and refuses it.
  EXPECT_FALSE(is_plain_text(std::string("text\0more", 9)));
  // An empty head is never plain text.
  EXPECT_FALSE(is_plain_text(""));
}

}  // namespace
}  // namespace kestrow
