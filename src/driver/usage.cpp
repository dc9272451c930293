#include "driver/usage.h"

#include <cstdio>
#include <cstdlib>

#include "layers/version.h"

namespace kestrow {

namespace {
constexpr const char* kBanner =
    "\n"
    "Kestrow Gerber files and Excellon drill files by step-and-repeat.\n"
    "Version: %.1f\n"
    "Free software: use, copy and change it as you like; it comes without any warranty.\n";
}  // namespace

const char* const kUsageText =
    "Usage: kestrow [options] [fileset] [@response-file]\n"
    "\n"
    "-grid <columns>:<rows>  Panel configuration, number of columns and rows.\n"
    "-tab x:<offset>         Horizontal tab position, offset from left edge.\n"
    "-tab y:<offset>         Vertical tab position, offset from bottom edge.\n"
    "-spacing <size>         Board separation (tab routing), default is 2 mm.\n"
    "-spacing <x>:<y>        Board separation with different settings in horizontal\n"
    "                        and vertical directions.\n"
    "-rails <size>           Frame width (horizontal and vertical rails), default is\n"
    "                        5 mm.\n"
    "-rails <x>:<y>          Rail widths, set separately for horizontal and vertical\n"
    "                        rails.\n"
    "-drill <size>           drill size for mouse-bytes, default is 0.5 mm.\n"
    "-tabwidth <size>        Width of the tabs (measured at the centre of the tab),\n"
    "                        default is 2 mm.\n"
    "-tabradius <size>       Mill radius of the tabs, default is 1 mm.\n"
    "-fiducial <size>        Size of the fiducials in the rails, default is 1 mm.\n"
    "-tooling <size>         Size of the tooling holes in the rails, default is 3 mm.\n"
    "-fix eC:<edge>:<dist>   Create a stencil for the eC-registration-system.\n"
    "                        Parameters are the edge for the registration holes (one\n"
    "                        of bottom, top, left, or right) and the distance of\n"
    "                        these holes in mm. The edge defaults to top; the default\n"
    "                        distance depends on the panel size.\n"
    "-fix placeAll:<dist>    Create a stencil for the clamping frame of the Fritsch\n"
    "                        placeAll printer. The parameter is the distance of the\n"
    "                        slots in mm; the default distance is 50 mm.\n"
    "-label <edge>:<text>    Adds text in the panel rail at the specified edge (one\n"
    "                        of bottom, top, left, or right`). Underscore characters\n"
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
    "-designator <pattern>   How a part's designator is made unique in the panel\n"
    "                        placement files: {ref} is the designator, {n} the\n"
    "                        copy's number; default is {ref}_{n} (R1 -> R1_3).\n"
    "\n"
    "Placement files (KiCad CSV and .pos, Altium Pick Place, assembly-house CSV,\n"
    "Eagle .mnt/.mnb, gEDA xy) are given like the layers; each gets a panel_ copy\n"
    "with every part of every copy and the panel's fiducials.\n"
    "\n"
    "A response file can contain any of the options (and/or filenames).\n";

void show_usage(int exit_code) {
  std::fflush(stdout);
  if (exit_code != 1) std::fprintf(stderr, kBanner, kVersion);
  std::fputs("\n", stderr);
  std::fputs(kUsageText, stderr);
  std::fflush(stderr);
  std::exit(exit_code);
}

}  // namespace kestrow
