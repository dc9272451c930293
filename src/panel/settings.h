#pragma once
// The run's option values, checked and clamped. All lengths are millimetres.

#include <optional>
#include <string>
#include <vector>

#include "geometry/point.h"
#include "layers/units.h"
#include "panel/tabs.h"

namespace kestrow {

/// Which rail of the panel a feature sits on.
enum class Edge { None = 0, Bottom = 1, Top = 2, Left = 3, Right = 4 };

/// Which stencil frame the paste layers get.
enum class FrameKind { None = 0, EC = 1, PlaceAll = 2 };

/// The stencil frame: its kind, the rail of the eC registration holes and the hole distance (eC) or slot
/// pitch (placeAll).
struct FrameSpec {
  FrameKind kind = FrameKind::None;
  Edge edge = Edge::None;
  double distance = 0.0;
};

/// The rail label: its rail, its text (whole, underscores already turned into spaces), and the
/// text height and stroke width that the analysis pass works out.
struct LabelSpec {
  Edge edge = Edge::None;
  std::string text;
  double height = 0.0;
  double stroke = 0.0;
};

/// The axes the boards are V-cut along instead of routed apart: `x` cuts at X positions (vertical lines
/// between columns), `y` at Y positions (horizontal lines between rows). On a cut axis the boards abut and
/// the rails adjoin the outer boards.
/// The analysis adds the height and stroke of the "V-CUT" notes on the rails (0: no notes).
struct VcutAxes {
  bool x = false;
  bool y = false;
  double note_height = 0.0;
  double note_stroke = 0.0;
  bool any() const { return x || y; }
};

/// A layer function set by hand for one input file ("-layer board.art=top").
struct LayerOverride {
  std::string file;      // the file's name as given, or its name without the folder
  std::string function;  // the file function text the keyword stands for
  bool drill = false;    // the keyword names a drill file: the file is read as one
};

/// Every option value, with the defaults a run starts from.
struct PanelSettings {
  int columns = 1;
  int rows = 1;
  double spacing_x = 2.0;
  double spacing_y = 2.0;
  double rail_x = 5.0;  // left and right rails, width in x
  double rail_y = 5.0;  // bottom and top rails, width in y
  double drill = 0.5;   // mouse-bite drill diameter
  double tab_width = 2.0;
  double tab_radius = 1.0;
  double fiducial = 1.0;
  double tooling = 3.0;
  FrameSpec frame;
  LabelSpec label;
  VcutAxes vcut;
  double tolerance = 0.001;
  double tab_clearance = 0.5;  // copper keeps this far from a tab's gap and its mouse-bites
  TabTable tabs;
  bool tabs_set_up = false;  // sized against the measured board; dropped ones are gone
  std::vector<LayerOverride> layer_overrides;
  // How a part's designator is made unique per copy in the panel placement files: "{ref}" is the part's
  // designator, "{n}" the copy's number.
  std::string designator_pattern = "{ref}_{n}";
  std::string preview;          // the picture's file name in the working directory; empty: no picture
  bool preview_paste = false;   // the picture shows the solder paste too
  int rotation = 0;             // every copy turned counterclockwise by 0, 90, 180 or 270 degrees
  bool rotation_given = false;  // "-rotate" was given: "-fit" keeps it
  bool grid_given = false;      // "-grid" was given: "-fit" checks it rather than choosing one
  double fit_width = 0.0;       // "-fit": the largest panel taken (0: no limit, the grid as given)
  double fit_height = 0.0;
  // The one archive in the working directory for every output, as given (checked before any output);
  // nothing: loose files.
  std::optional<std::string> zip;
  // Bounds on what one run makes, checked before anything is written: a slip of the grid ("1000:1000")
  // would otherwise fill the memory and the disk. Options raise them.
  long max_copies = 10000;     // boards in the panel
  long max_output_mib = 4096;  // the panel's files together, in MiB
};

/// A length counts as present when it is above this many millimetres.
constexpr double kPresent = 1e-6;

}  // namespace kestrow
