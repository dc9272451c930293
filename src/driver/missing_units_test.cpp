#include "driver/missing_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber/gerber_file.h"
#include "layers/report.h"

namespace kestrow {
namespace {

/// One Gerber file of a set: its name, its text, and whether it is the board's outline.
struct SetFile {
  std::string name;
  std::string text;
  bool profile = false;
};

// A 2 x 1.5 (file units of 2.4 format) outline and a copper layer, with the unit statement `unit` (none
// when empty).
SetFile outline(const std::string& unit, const std::string& size = "20000") {
  return {"board.gm1",
          "%FSLAX24Y24*%\n" + unit + "X0Y0D02*\nX" + size + "Y0D01*\nX" + size +
              "Y15000D01*\nX0Y15000D01*\nX0Y0D01*\nM02*\n",
          true};
}
SetFile copper(const std::string& unit) {
  return {"board.gtl", "%FSLAX24Y24*%\n" + unit + "%ADD10C,0.05*%\nD10*\nM02*\n"};
}

TEST(MissingUnits, AFileWithoutUnitTakesItsBoardsOrInchWhenPlausible) {
  struct Case {
    std::vector<SetFile> files;
    bool settled;
    bool assumed_inch;
    std::string messages;
    std::string copper_header;  // the copper layer's header after settling
  };
  const Case cases[] = {
      // The other files agree: their unit, with a warning, written after the format statement.
      {{outline("%MOMM*%\n"), copper("")},
       true,
       false,
       "WARNING: File unit (metric or inch) is not set, file 'board.gtl'; taking millimetre as the other Gerber "
       "files say.\n",
       "%FSLAX24Y24*%|%MOMM*%|%ADD10C,0.05*%|"},
      // None says one: inch, where the outline in inch is a board of plausible size (50.8 x 38.1 mm).
      {{outline(""), copper("")},
       true,
       true,
       "WARNING: No unit set in any Gerber file: assuming inch, in which the outline gives a board of 50.80 x "
       "38.10 mm.\n",
       "%FSLAX24Y24*%|%MOIN*%|%ADD10C,0.05*%|"},
      // A 0.1 inch wide outline is no board: no unit to take.
      {{outline("", "1000"), copper("")},
       false,
       false,
       "ERROR: File unit (metric or inch) is not set, file 'board.gtl'.\n"
       "ERROR: File unit (metric or inch) is not set, file 'board.gm1'.\n",
       "%FSLAX24Y24*%|%ADD10C,0.05*%|"},
      // The others disagree among themselves.
      {{outline("%MOMM*%\n"), {"board.gbl", "%FSLAX24Y24*%\n%MOIN*%\nM02*\n"}, copper("")},
       false,
       false,
       "ERROR: File unit (metric or inch) is not set, file 'board.gtl'.\n",
       "%FSLAX24Y24*%|%ADD10C,0.05*%|"},
  };
  for (const Case& c : cases) {
    LayerStore store;
    for (const SetFile& f : c.files) {
      LayerFile* file = store.create(f.name, FileType::Gerber);
      read_gerber_statements(*file, f.text);
      if (f.profile) file->file_function = "Profile,NP";
    }
    std::string messages;
    bool assumed_inch = false;
    bool settled = false;
    {
      ReportCapture capture(messages);
      settled = settle_missing_units(store, assumed_inch);
    }
    EXPECT_EQ(settled, c.settled) << c.messages;
    EXPECT_EQ(assumed_inch, c.assumed_inch) << c.messages;
    EXPECT_EQ(messages, c.messages);
    const LayerFile* gtl = store.find("board.gtl");
    std::string header;
    for (size_t i = 0; i < gtl->header_count; ++i) header += std::string(gtl->lines[i].text) + "|";
    EXPECT_EQ(header, c.copper_header) << c.messages;
  }
}

}  // namespace
}  // namespace kestrow
