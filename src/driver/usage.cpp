/*
 * Prints the usage, help and version texts and ends the process with an exit status. show_usage
 * writes to standard error with the status it is given, and adds the banner only when that status
 * is 0. show_help and show_version write to standard output and end through exit_after_stdout,
 * which turns a failed write into status 1 with a message. None of the three returns to its
 * caller.
 */
#include "driver/usage.h"

#include <cstdio>
#include <cstdlib>

#include "layers/version.h"

namespace kestrow {

namespace {
// A printf format: %.1f takes kVersion as a floating value and shows one decimal place. The
// leading newline sets the banner apart from any output before it.
constexpr const char* kBanner =
    "\n"
    "Kestrow Gerber files and Excellon drill files by step-and-repeat.\n"
    "Version: %.1f\n"
    "Free software: use, copy and change it as you like; it comes without any warranty.\n";
}  // namespace

// Passed to fputs, never as a format, so a percent sign in it would print as written. Option names
// sit in a column 24 characters wide, and each continuation line is indented to match.
const char* const kUsageText =
    "Usage: kestrow [options] [fileset] [@response-file]\n"
    "\n"
    "-grid <columns>:<rows>  Panel configuration, number of columns and rows.\n"
    "-rotate 90|180|270      Turns every copy counterclockwise by that angle; the\n"
    "                        panel is laid out from the turned board.\n"
    "-fit <width>x<height>   Chooses the grid (and the turn, 0 or 90, when -rotate\n"
    "                        is not given) with the most copies in a panel of at\n"
    "                        most that size in mm; with -grid, checks that it fits.\n"
    "-design <files>         Starts a design's group: its job file, folder or\n"
    "                        files, then -copies <n> and -rotate 0|90|180|270 for\n"
    "                        it alone. One design is one board's panel, its\n"
    "                        copies in one row; several share one panel, in\n"
    "                        rows, each design's copies in a block of their own.\n"
    "-panel-file <file.json> Reads the designs from a panel file instead.\n"
    "-tab x:<offset>         Horizontal tab position, offset from left edge (of the\n"
    "                        turned board with -rotate).\n"
    "-tab y:<offset>         Vertical tab position, offset from bottom edge.\n"
    "-spacing <size>         Board separation (tab routing), default is 2 mm.\n"
    "-spacing <x>:<y>        Board separation with different settings in horizontal\n"
    "                        and vertical directions.\n"
    "-rails <size>           Frame width (horizontal and vertical rails), default is\n"
    "                        5 mm.\n"
    "-rails <x>:<y>          Rail widths, set separately for horizontal and vertical\n"
    "                        rails.\n"
    "-drill <size>           drill size for mouse-bites, default is 0.5 mm.\n"
    "-tabwidth <size>        Width of the tabs (measured at the centre of the tab),\n"
    "                        default is 2 mm.\n"
    "-tabradius <size>       Mill radius of the tabs, default is 1 mm.\n"
    "-tabclearance <size>    Copper keeps this far from the tabs and their\n"
    "                        mouse-bites, default is 0.5 mm (0: not checked).\n"
    "-fiducial <size>        Size of the fiducials in the rails, default is 1 mm.\n"
    "-tooling <size>         Size of the tooling holes in the rails, default is 3 mm.\n"
    "-fix eC:<edge>:<dist>   Create a stencil for the eC-registration-system.\n"
    "                        Parameters are the edge for the registration holes (one\n"
    "                        of bottom, top, left, or right) and the distance of\n"
    "                        these holes in mm. The edge defaults to bottom; the\n"
    "                        default distance depends on the panel size.\n"
    "-fix placeAll:<dist>    Create a stencil for the clamping frame of the Fritsch\n"
    "                        placeAll printer. The parameter is the distance of the\n"
    "                        slots in mm; the default distance is 50 mm.\n"
    "-label <edge>:<text>    Adds text in the panel rail at the specified edge (one\n"
    "                        of bottom, top, left, or right). Underscore characters\n"
    "                        in the text are replaced by spaces.\n"
    "-tolerance <value>      The tolerance for coordinates for the profile, default\n"
    "                        is 0.001 mm.\n"
    "-vcut <axes>            V-cut the boards apart instead of routing: x (lines\n"
    "                        between columns), y (between rows) or xy. On a cut axis\n"
    "                        the boards abut, the lines run edge to edge on the\n"
    "                        profile and in a file of their own.\n"
    "-layer <file>=<kind>    Sets the layer of a file by hand: profile, top, bottom,\n"
    "                        inner, topmask, bottommask, topsilk, bottomsilk,\n"
    "                        toppaste, bottompaste, other, pth or npth.\n"
    "-preview <file.svg>     Also writes a picture of the panel, top and bottom\n"
    "                        side, into the working directory; open it in any web\n"
    "                        browser.\n"
    "-preview-paste          The picture shows the solder paste as well.\n"
    "-zip <file.zip>         Writes every output into this one zip archive in the\n"
    "                        working directory instead of loose files.\n"
    "-designator <pattern>   How a part's designator is made unique in the panel\n"
    "                        placement files: {ref} is the designator, {n} the\n"
    "                        copy's number; default is {ref}_{n} (R1 -> R1_3).\n"
    "-maxcopies <n>          The most board copies a panel may have, default is\n"
    "                        10000.\n"
    "-maxoutput <MiB>        The most the panel's files may take together, in MiB,\n"
    "                        default is 4096.\n"
    "-h, --help              Shows this text on standard output.\n"
    "-v, --version           Shows the version.\n"
    "--                      Ends the options: every argument after it is a file\n"
    "                        name, even one that begins with - or @.\n"
    "\n"
    "Every option may also be written with two dashes (--grid 3:2, --grid=3:2).\n"
    "\n"
    "Placement files (KiCad CSV and .pos, Altium Pick Place, assembly-house CSV,\n"
    "Eagle .mnt/.mnb, gEDA xy) are given like the layers; each gets a panel_ copy\n"
    "with every part of every copy and the panel's fiducials.\n"
    "\n"
    "A zip archive among the files stands for the files inside it (a job file\n"
    "inside lists the archive's files).\n"
    "Example: kestrow -fit 250x200 -label top:Rev_B board.gbrjob\n"
    "\n"
    "A response file can contain any of the options (and/or filenames).\n"
    "\n"
    "Exit status: 0 the panel was written; 1 the run was refused or failed and\n"
    "nothing was written; 2 the command line is wrong (unknown option, bad value,\n"
    "missing response file); 128+n ended by signal n.\n";

void show_usage(int exit_code) {
  // Standard output goes out first, so anything already printed there comes before the usage text
  // when both streams go to one terminal.
  std::fflush(stdout);
  // Only a success status gets the banner; an error status shows a blank line and then the usage
  // alone.
  if (exit_code == 0) std::fprintf(stderr, kBanner, kVersion);
  std::fputs("\n", stderr);
  std::fputs(kUsageText, stderr);
  std::fflush(stderr);
  // std::exit does not return: static destructors and atexit handlers run, but no stack unwinding
  // happens.
  std::exit(exit_code);
}

namespace {
// Ends the process after an answer on standard output: 0 when it all got there, 1 (with a message on
// standard error) when it did not, so a script never takes half an answer for a whole one.
[[noreturn]] void exit_after_stdout() {
  // fflush catches a failure of the last buffered write, and ferror one that happened earlier
  // during printf or fputs and left the stream's error indicator set. Either way the status
  // becomes 1.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("ERROR: Failure writing to standard output.\n", stderr);
    std::exit(1);
  }
  // Reached only when every byte of the answer was handed on without an error.
  std::exit(0);
}
}  // namespace

void show_help() {
  // Unlike show_usage, help always carries the banner and goes to standard output, so it can be
  // piped or saved.
  std::printf(kBanner, kVersion);
  std::fputs("\n", stdout);
  std::fputs(kUsageText, stdout);
  exit_after_stdout();
}

void show_version() {
  // Uses the version text rather than the numeric kVersion, so the version is printed as that text
  // stands, not rounded to one decimal place.
  std::printf("kestrow %s\n", kVersionText);
  exit_after_stdout();
}

}  // namespace kestrow
