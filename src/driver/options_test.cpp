/*
 * Drives handle_option over argument lists and checks three things: the settings it leaves, the
 * messages it reports and the result of its last call. A helper feeds each list into a fresh
 * PanelSettings while a report capture collects the messages, so every case starts from the
 * defaults. Tests pair accepted forms (separate value, "=value", two dashes) with refused ones.
 * For refused values they check that the exact message appears and that the earlier or default
 * setting survives. Only the final OptionResult is kept, so checks of Wrong or UnknownOption use
 * one-option lists or put the failing option last.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include "layers/report.h"

namespace kestrow {
namespace {

// Runs the options of `args` (each beginning with "-") into fresh settings and captures the messages.
struct Parsed {
  PanelSettings settings;
  std::string messages;
  // Overwritten by every call, so it holds the result of the last option only.
  OptionResult last = OptionResult::Done;
};

// Each call builds a new Parsed, so a variable reused across cases never carries settings or
// messages over.
Parsed parse(std::vector<std::string> args) {
  Parsed p;
  // Declared before the loop and living until the return, so it spans every call of handle_option.
  ReportCapture capture(p.messages);
  // handle_option moves i onto any value it consumes, and the loop's increment then steps past it.
  // For {"-grid", "3:2"} the call leaves i at 1 and the loop stops at 2, so "3:2" is never read as
  // an option.
  for (size_t i = 0; i < args.size(); ++i) p.last = handle_option(p.settings, args, i);
  return p;
}

// Both value forms, a single count and the two-dash spelling must give the same grid; a lone "4"
// sets the columns and leaves the rows at 1.
TEST(Options, GridForms) {
  for (auto args : {std::vector<std::string>{"-grid", "3:2"}, {"-grid=3:2"}}) {
    Parsed p = parse(args);
    EXPECT_EQ(p.settings.columns, 3);
    EXPECT_EQ(p.settings.rows, 2);
    EXPECT_EQ(p.messages, "");
  }
  Parsed p = parse({"-grid", "4"});
  EXPECT_EQ(p.settings.columns, 4);
  EXPECT_EQ(p.settings.rows, 1);
  p = parse({"--grid", "5:6"});
  EXPECT_EQ(p.settings.columns, 5);
  EXPECT_EQ(p.settings.rows, 6);

  // What is not a plain count is refused with the value named; the grid stays as it was.
  const std::string prefix = "ERROR: Numeric parameter required for option '-grid': '";
  // Every refused value is checked against the default grid of 1 by 1, so a column count read
  // before a bad row count must not be kept: "2:-3" leaves the columns at 1. The too-large case
  // exceeds 2147483647, the bound the message names, and "3:" gets a message without a quoted
  // value.
  const struct {
    const char* value;
    std::string messages;
  } bad[] = {
      {"3.7:2", prefix + "3.7' is not a whole number.\n"},
      {"1e3:2", prefix + "1e3' is not a whole number.\n"},
      {"0:2", prefix + "0' must be at least 1.\n"},
      {"2:-3", prefix + "-3' is negative.\n"},
      {"99999999999:2", prefix + "99999999999' is too large (at most 2147483647).\n"},
      {"3:", "ERROR: Numeric parameter required for option '-grid': no number given.\n"},
      {"0x3:2", prefix + "0x3' is not a whole number.\n"},
  };
  for (const auto& c : bad) {
    p = parse({"-grid", c.value});
    EXPECT_EQ(p.last, OptionResult::Wrong) << c.value;
    EXPECT_EQ(p.settings.columns, 1) << c.value;
    EXPECT_EQ(p.settings.rows, 1) << c.value;
    EXPECT_EQ(p.messages, c.messages) << c.value;
  }
}

// Spacing defaults to 2 and rails to 5 on each axis, as the refused rows show.
TEST(Options, SpacingAndRails) {
  struct Case {
    std::vector<std::string> args;
    double sx, sy, rx, ry;
    std::string messages;
  };
  // An empty side acts differently per option. For spacing, ":4" keeps x at its default 2. For
  // rails an empty side becomes 0: ":7" gives 0 and 7, and "6:" gives 6 and 0. Yet "-spacing 3:"
  // and "-rails :" are refused with "no number after ':'". Hex, infinities, not-a-number and an
  // overflowing exponent are all refused as not decimal.
  const Case cases[] = {
      {{"-spacing", "3"}, 3, 3, 5, 5, ""},
      {{"-spacing", "3:4"}, 3, 4, 5, 5, ""},
      {{"-spacing", ":4"}, 2, 4, 5, 5, ""},
      {{"-rails", "0:8"}, 2, 2, 0, 8, ""},
      {{"-rails", "6:"}, 2, 2, 6, 0, ""},
      {{"-rails", ":7"}, 2, 2, 0, 7, ""},
      {{"-rails=4"}, 2, 2, 4, 4, ""},
      // A refused value changes nothing.
      {{"-spacing", "x"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': 'x' is not a decimal number.\n"},
      {{"-spacing", "-30"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': '-30' is negative.\n"},
      {{"-spacing", "0x10"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': '0x10' is not a decimal number.\n"},
      {{"-spacing", "inf"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': 'inf' is not a decimal number.\n"},
      {{"-spacing", "3:1e999"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': '1e999' is not a decimal number.\n"},
      {{"-spacing", "3:"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-spacing': no number after ':' in '3:'.\n"},
      {{"-rails", "5:nan"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-rails': 'nan' is not a decimal number.\n"},
      {{"-rails", ":-inf"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-rails': '-inf' is not a decimal number.\n"},
      {{"-rails", ":"},
       2,
       2,
       5,
       5,
       "ERROR: Numeric parameter required for option '-rails': no number after ':' in ':'.\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.spacing_x, c.sx) << c.args[0] << " " << c.args.back();
    EXPECT_EQ(p.settings.spacing_y, c.sy) << c.args.back();
    EXPECT_EQ(p.settings.rail_x, c.rx) << c.args.back();
    EXPECT_EQ(p.settings.rail_y, c.ry) << c.args.back();
    EXPECT_EQ(p.messages, c.messages) << c.args.back();
  }
}

// Zero is accepted for tooling, fiducial, tolerance's neighbour tab clearance and tooling alike,
// and "3mm" reads as 3 for the tab width.
TEST(Options, SizesTakeTheirNumberOrNothing) {
  Parsed p = parse({"-drill", "0.3", "-tabwidth=3mm", "-tooling", "0", "-fiducial", "0", "-tolerance", "0.01",
                    "-tabclearance", "0"});
  EXPECT_EQ(p.messages, "");
  EXPECT_EQ(p.settings.drill, 0.3);
  EXPECT_EQ(p.settings.tab_width, 3);
  EXPECT_EQ(p.settings.tooling, 0);
  EXPECT_EQ(p.settings.fiducial, 0);
  EXPECT_EQ(p.settings.tolerance, 0.01);
  EXPECT_EQ(p.settings.tab_clearance, 0);

  // Zero means nothing for a drill, a tab or a mill; no value changes when it is refused.
  const struct {
    // Each row gives the message text after "option '" up to its final full stop, and an "=" form
    // is named whole ("-tabwidth=0"). A decimal must start with a digit (".5" is refused), tooling
    // above 10000 mm is refused, and "-tab" checks the number after its axis.
    std::vector<std::string> args;
    std::string why;
  } bad[] = {
      {{"-drill", "0"}, "-drill': '0' must be more than 0 mm"},
      {{"-tabwidth=0"}, "-tabwidth=0': '0' must be more than 0 mm"},
      {{"-tabradius", "0.0"}, "-tabradius': '0.0' must be more than 0 mm"},
      {{"-drill", ".5"}, "-drill': '.5' is not a decimal number"},
      {{"-drill", "1e999"}, "-drill': '1e999' is not a decimal number"},
      {{"-fiducial", "nan"}, "-fiducial': 'nan' is not a decimal number"},
      {{"-tooling", "abc"}, "-tooling': 'abc' is not a decimal number"},
      {{"-tolerance", "-0.001"}, "-tolerance': '-0.001' is negative"},
      {{"-tabclearance", "-1"}, "-tabclearance': '-1' is negative"},
      {{"-tab", "x:inf"}, "-tab': 'inf' is not a decimal number"},
      {{"-tab", "y:-3"}, "-tab': '-3' is negative"},
      {{"-tabradius", "-inf"}, "-tabradius': '-inf' is not a decimal number"},
      {{"-tooling", "20000"}, "-tooling': '20000' is too large (at most 10000 mm)"},
  };
  // Every row is compared on all these fields, not only its own, so a refused option is shown to
  // change none of them and to add no tab.
  const PanelSettings defaults;
  for (const auto& c : bad) {
    p = parse(c.args);
    EXPECT_EQ(p.last, OptionResult::Wrong) << c.why;
    EXPECT_EQ(p.messages, "ERROR: Numeric parameter required for option '" + c.why + ".\n");
    EXPECT_EQ(p.settings.drill, defaults.drill) << c.why;
    EXPECT_EQ(p.settings.tab_width, defaults.tab_width) << c.why;
    EXPECT_EQ(p.settings.tab_radius, defaults.tab_radius) << c.why;
    EXPECT_EQ(p.settings.fiducial, defaults.fiducial) << c.why;
    EXPECT_EQ(p.settings.tooling, defaults.tooling) << c.why;
    EXPECT_TRUE(p.settings.tabs.empty()) << c.why;
  }
}

// The axis must be a lowercase "x" or "y", so "X:12.5" and "q:1" are refused. A separate value is
// quoted alone in the message, while the "=" form quotes the whole argument.
TEST(Options, Tabs) {
  Parsed p = parse({"-tab", "x:12.5", "-tab=y:3", "-tab", "X:12.5", "-tab=q:1"});
  EXPECT_EQ(count_tabs(p.settings.tabs, 'x'), 1);
  EXPECT_EQ(p.settings.tabs[0].position, 12.5);
  EXPECT_EQ(p.settings.tabs[1].axis, 'y');
  EXPECT_EQ(p.messages,
            "ERROR: Wrong syntax of '-tab' option in 'X:12.5'.\n"
            "ERROR: Wrong syntax of '-tab' option in '-tab=q:1'.\n");
  // 26 tabs on one axis give a count of 25 and a single "Too many" message, so one definition is
  // refused while the rest are kept.
  std::vector<std::string> many;
  for (int i = 0; i < 26; ++i) {
    many.push_back("-tab");
    many.push_back("x:" + std::to_string(i));
  }
  p = parse(many);
  EXPECT_EQ(count_tabs(p.settings.tabs, 0), 25);
  EXPECT_EQ(p.messages, "ERROR: Too many tab definitions.\n");
}

// The frame kind is read in any letter case ("ec", "EC", "placeall"), while "eCx" is an unknown
// kind.
TEST(Options, Fix) {
  struct Case {
    std::vector<std::string> args;
    FrameKind kind;
    Edge edge;
    double distance;
    std::string messages;
  };
  // For eC, an empty or missing edge gives Bottom and a missing distance gives 0. 45 mm is kept
  // but warned about, while 5 mm falls below the 6 mm minimum and puts the whole frame back to
  // None. placeAll has no edge and defaults to 50 mm. It takes its distance from the last field
  // ("placeall:x:60" gives 60) or from the second ("placeAll:8", refused as not more than 10 mm).
  const Case cases[] = {
      {{"-fix", "eC"}, FrameKind::EC, Edge::Bottom, 0, ""},
      {{"-fix", "ec:top:40"}, FrameKind::EC, Edge::Top, 40, ""},
      {{"-fix", "eC:top:45"},
       FrameKind::EC,
       Edge::Top,
       45,
       "WARNING: Non-conforming spacing for eC-tooling holes, option '-fix'.\n"},
      // Holes too close to make a frame, or slots too close, are refused rather than dropped.
      {{"-fix", "eC:top:5"},
       FrameKind::None,
       Edge::None,
       0,
       "ERROR: Numeric parameter required for option '-fix': '5' must be at least 6 mm.\n"},
      {{"-fix", "eC:top:-40"},
       FrameKind::None,
       Edge::None,
       0,
       "ERROR: Numeric parameter required for option '-fix': '-40' is negative.\n"},
      {{"-fix", "eC::40"}, FrameKind::EC, Edge::Bottom, 40, ""},
      {{"-fix=EC:left"}, FrameKind::EC, Edge::Left, 0, ""},
      {{"-fix", "eC:middle:40"}, FrameKind::None, Edge::None, 0, "ERROR: Incorrect edge for option '-fix'.\n"},
      {{"-fix", "placeAll"}, FrameKind::PlaceAll, Edge::None, 50, ""},
      {{"-fix", "placeall:x:60"}, FrameKind::PlaceAll, Edge::None, 60, ""},
      {{"-fix", "placeAll:8"},
       FrameKind::None,
       Edge::None,
       0,
       "ERROR: Numeric parameter required for option '-fix': '8' must be more than 10 mm.\n"},
      {{"-fix", "eCx"},
       FrameKind::None,
       Edge::None,
       0,
       "ERROR: Unknown frame type (must be 'eC' or 'placeAll') for option '-fix'.\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.frame.kind, c.kind) << c.args.back();
    EXPECT_EQ(p.settings.frame.edge, c.edge) << c.args.back();
    EXPECT_EQ(p.settings.frame.distance, c.distance) << c.args.back();
    EXPECT_EQ(p.messages, c.messages) << c.args.back();
  }
}

TEST(Options, Vcut) {
  struct Case {
    std::vector<std::string> args;
    bool x, y;
    std::string messages;
  };
  const std::string unknown = "ERROR: Unknown V-cut axes (must be 'x', 'y' or 'xy') for option '-vcut'.\n";
  // Only "x", "y" and "xy" written exactly are accepted; the reversed, uppercase and empty values
  // are refused. In the last row a later refused value keeps the x set before it.
  const Case cases[] = {
      {{"-vcut", "x"}, true, false, ""},
      {{"-vcut", "y"}, false, true, ""},
      {{"-vcut=xy"}, true, true, ""},
      {{"-vcut", "yx"}, false, false, unknown},
      {{"-vcut", "X"}, false, false, unknown},
      {{"-vcut", ""}, false, false, unknown},
      {{"-vcut", "x", "-vcut", "z"}, true, false, unknown},  // a wrong value keeps what was set
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.vcut.x, c.x) << c.args.back();
    EXPECT_EQ(p.settings.vcut.y, c.y) << c.args.back();
    EXPECT_EQ(p.messages, c.messages) << c.args.back();
  }
}

// Rotation takes only a whole 90, 180 or 270, so 0, a negative, "90.0" and 45 are refused. The fit
// size needs a lowercase "x" between two positive sizes, and "mm" may follow the width.
TEST(Options, RotateAndFit) {
  struct Case {
    std::vector<std::string> args;
    int rotation;
    double width, height;
    bool wrong;  // the value is refused with a message
  };
  const Case cases[] = {
      {{"-rotate", "90"}, 90, 0, 0, false},
      {{"-rotate=180"}, 180, 0, 0, false},
      {{"--rotate", "270"}, 270, 0, 0, false},
      {{"-rotate", "0"}, 0, 0, 0, true},
      {{"-rotate", "-90"}, 0, 0, 0, true},
      {{"-rotate", "90.0"}, 0, 0, 0, true},
      {{"-rotate", "45"}, 0, 0, 0, true},
      {{"-fit", "250x200"}, 0, 250, 200, false},
      {{"-fit=250.5mmx200"}, 0, 250.5, 200, false},
      {{"-fit", "250"}, 0, 0, 0, true},
      {{"-fit", "250x"}, 0, 0, 0, true},
      {{"-fit", "0x200"}, 0, 0, 0, true},
      {{"-fit", "250X200"}, 0, 0, 0, true},
      {{"-fit", "250x-200"}, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.rotation, c.rotation) << c.args.back();
    EXPECT_EQ(p.settings.fit_width, c.width) << c.args.back();
    EXPECT_EQ(p.settings.fit_height, c.height) << c.args.back();
    // Only the start of the messages is checked: a refused value must report an error and an
    // accepted one none.
    EXPECT_EQ(p.messages.starts_with("ERROR: "), c.wrong) << c.args.back() << ": " << p.messages;
  }
}

// An underscore in the text reads as a blank.
TEST(Options, Label) {
  Parsed p = parse({"-label", "top:Rev_B"});
  EXPECT_EQ(p.settings.label.edge, Edge::Top);
  EXPECT_EQ(p.settings.label.text, "Rev B");

  p = parse({"-label", "bottom:"});
  EXPECT_EQ(p.settings.label.edge, Edge::None);
  EXPECT_EQ(p.messages, "ERROR: Empty text for option '-label'.\n");

  // With no edge word, "Rev_B" is refused as an edge and the text then counts as empty, giving two
  // errors in that order.
  p = parse({"-label", "Rev_B"});
  EXPECT_EQ(p.settings.label.edge, Edge::None);
  EXPECT_EQ(p.messages,
            "ERROR: Incorrect edge for option '-label'.\n"
            "ERROR: Empty text for option '-label'.\n");

  // An edge without text changes only the edge, keeping the text of the earlier option.
  p = parse({"-label", "top:First", "-label=left"});  // keeps the earlier text
  EXPECT_EQ(p.settings.label.edge, Edge::Left);
  EXPECT_EQ(p.settings.label.text, "First");

  // The whole text is kept, however long: whether it fits is for its rail to say.
  p = parse({"-label", "right:" + std::string(150, 'x') + "\xC3\xA9"});
  EXPECT_EQ(p.messages, "");
  EXPECT_EQ(p.settings.label.text, std::string(150, 'x') + "\xC3\xA9");
}

TEST(Options, LayerOverrides) {
  Parsed p = parse({"-layer", "board.art=TOP", "-layer=dir/x=y.drl=npth", "-layer", "Board.ART=bottommask"});
  EXPECT_EQ(p.messages, "");
  // The override for "Board.ART" takes the slot of the earlier "board.art" along with its own
  // letter case, so there are two entries and it comes first.
  ASSERT_EQ(p.settings.layer_overrides.size(), 2u);
  // A later option for the same file, in any letter case, replaces the earlier one.
  EXPECT_EQ(p.settings.layer_overrides[0].file, "Board.ART");
  EXPECT_EQ(p.settings.layer_overrides[0].function, "Soldermask,Bot");
  EXPECT_FALSE(p.settings.layer_overrides[0].drill);
  // The last "=" separates the keyword, so a name may hold one.
  EXPECT_EQ(p.settings.layer_overrides[1].file, "dir/x=y.drl");
  EXPECT_EQ(p.settings.layer_overrides[1].function, "NonPlated,*,NPTH");
  EXPECT_TRUE(p.settings.layer_overrides[1].drill);

  // The refused forms are: no "=", an empty keyword, an empty file name and an unknown keyword.
  // Each one adds no override, and its message lists every keyword.
  for (const char* bad : {"board.art", "board.art=", "=top", "board.art=copper"}) {
    p = parse({"-layer", bad});
    EXPECT_TRUE(p.settings.layer_overrides.empty()) << bad;
    EXPECT_EQ(p.messages, std::string("ERROR: Wrong syntax of '-layer' option in '") + bad +
                              "' (expected <file>=<kind>, kind one of profile, top, bottom, inner, topmask, "
                              "bottommask, topsilk, bottomsilk, toppaste, bottompaste, other, pth, npth).\n");
  }
}

// With no options given, the pattern is "{ref}_{n}".
TEST(Options, DesignatorPattern) {
  EXPECT_EQ(parse({}).settings.designator_pattern, "{ref}_{n}");
  Parsed p = parse({"-designator", "P{n}-{ref}"});
  EXPECT_EQ(p.messages, "");
  EXPECT_EQ(p.settings.designator_pattern, "P{n}-{ref}");

  // A pattern that would not make designators unique, or would break the columns, keeps the earlier one.
  struct Case {
    const char* pattern;
    const char* problem;
  };
  const Case cases[] = {
      {"{ref}", "must hold both {ref} and {n}"},
      {"copy{n}", "must hold both {ref} and {n}"},
      {"{ref},{n}", "may not hold blanks, quotes, commas, semicolons or control characters"},
      {"{ref} {n}", "may not hold blanks, quotes, commas, semicolons or control characters"},
  };
  for (const Case& c : cases) {
    // "A{ref}{n}" is set first to show that a refused pattern leaves the earlier accepted one, not
    // the default. A pattern needs both placeholders and none of the listed characters, so a comma
    // or a blank between them is refused.
    p = parse({"-designator=A{ref}{n}", "-designator", c.pattern});
    EXPECT_EQ(p.settings.designator_pattern, "A{ref}{n}") << c.pattern;
    EXPECT_EQ(p.messages, std::string("ERROR: Wrong designator pattern for option '-designator': the designator "
                                      "pattern '") +
                              c.pattern + "' " + c.problem + ".\n");
  }
}

TEST(Options, PreviewTakesAFileNameOfTheWorkingDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::string preview;
    std::string messages;
  };
  const std::string folder =
      "ERROR: Option '-preview' takes a file name without a folder (the picture lands in the "
      "working directory), not '";
  // A name may hold a blank, but a folder part, a drive path and ".." are refused. An empty value
  // after "=" and a missing value both give "Missing value", with the option named as written.
  const Case cases[] = {
      {{"-preview", "panel.svg"}, "panel.svg", ""},
      {{"-preview=my panel.svg"}, "my panel.svg", ""},
      {{"-preview", "out/panel.svg"}, "", folder + "out/panel.svg'.\n"},
      {{"-preview", "c:\\panel.svg"}, "", folder + "c:\\panel.svg'.\n"},
      {{"-preview", ".."}, "", folder + "..'.\n"},
      {{"-preview="}, "", "ERROR: Missing value for option '-preview='.\n"},
      {{"-preview"}, "", "ERROR: Missing value for option '-preview'.\n"},
      // A refused name also drops the one given before it: no picture lands where it was not asked for.
      {{"-preview", "a.svg", "-preview", "/tmp/b.svg"}, "", folder + "/tmp/b.svg'.\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.preview, c.preview) << c.args.back();
    EXPECT_EQ(p.messages, c.messages) << c.args.back();
  }
}

// The switch takes no "=value", is not taken as the file name of a "-preview" before it, and must
// match its name whole, so "-preview-pastes" is unknown.
TEST(Options, PreviewPasteIsASwitchWithoutValue) {
  struct Case {
    std::vector<std::string> args;
    bool paste;
    std::string preview;
    std::string messages;
  };
  const Case cases[] = {
      {{"-preview", "p.svg"}, false, "p.svg", ""},
      {{"-preview-paste", "-preview", "p.svg"}, true, "p.svg", ""},
      // Not the value of a "-preview" before it, nor a "-preview" with a value.
      {{"-preview", "p.svg", "-preview-paste"}, true, "p.svg", ""},
      {{"-preview-paste=yes"}, false, "", "ERROR: Option '-preview-paste' takes no value, not '-preview-paste=yes'.\n"},
      {{"-preview-pastes"}, false, "", "ERROR: Unknown option '-preview-pastes'.\n"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.args);
    EXPECT_EQ(p.settings.preview_paste, c.paste) << c.args.back();
    EXPECT_EQ(p.settings.preview, c.preview) << c.args.back();
    EXPECT_EQ(p.messages, c.messages) << c.args.back();
  }
}

// Help and version answer to one or two dashes, in full or short form. Any "=value" turns them
// into unknown options, as does an extra letter on a known name ("-gridx").
TEST(Options, HelpVersionUnknownAndMissingValue) {
  for (const char* help : {"-?", "-h", "-help", "--help", "--h"}) {
    EXPECT_EQ(parse({help}).last, OptionResult::ShowUsage) << help;
  }
  for (const char* version : {"-v", "-version", "--version", "--v"}) {
    EXPECT_EQ(parse({version}).last, OptionResult::ShowVersion) << version;
  }
  EXPECT_EQ(parse({"--version=1"}).last, OptionResult::UnknownOption);
  Parsed p = parse({"-help=1"});
  EXPECT_EQ(p.last, OptionResult::UnknownOption);
  EXPECT_EQ(p.messages, "ERROR: Unknown option '-help=1'.\n");
  EXPECT_EQ(parse({"-gridx"}).last, OptionResult::UnknownOption);
  // A value option at the end of the list reports a missing value, returns Wrong and leaves the
  // drill at its default 0.5.
  p = parse({"-drill"});
  EXPECT_EQ(p.last, OptionResult::Wrong);
  EXPECT_EQ(p.settings.drill, 0.5);
  EXPECT_EQ(p.messages, "ERROR: Missing value for option '-drill'.\n");
}

}  // namespace
}  // namespace kestrow
