#include "driver/panel_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/legend_texts.h"
#include "driver/missing_units.h"
#include "driver/output_names.h"
#include "driver/tab_holding.h"
#include "excellon/drill_format_guess.h"
#include "excellon/drill_start.h"
#include "excellon/drill_tools.h"
#include "excellon/drill_turn.h"
#include "excellon/excellon_file.h"
#include "gerber/copper_clearance.h"
#include "gerber/flash_points.h"
#include "gerber/gerber_file.h"
#include "gerber/gerber_turn.h"
#include "gerber/outline_joins.h"
#include "gerber/outline_reader.h"
#include "gerber/profile.h"
#include "layers/layer_kind.h"
#include "layers/layer_store.h"
#include "layers/ordered_work.h"
#include "layers/report.h"
#include "layers/units.h"
#include "panel/panel_sizes.h"
#include "panel/tab_settling.h"

namespace kestrow {

namespace {

void ensure_aperture(LayerFile& layer, double diameter, const char* aperture_function = nullptr) {
  if (find_circle_aperture(layer, diameter, kSizeMatchTolerance) == 0) {
    add_circle_aperture(layer, diameter, aperture_function);
  }
}

void ensure_tool(LayerFile& drill, double diameter) {
  if (drill_tool_find(drill, diameter, kSizeMatchTolerance) == 0) drill_tool_add(drill, diameter);
}

// The rail that carries fiducials and tooling holes: the bottom/top rails when present, else the side rails.
void check_rail_features(PanelSettings& s) {
  double rail = s.rail_y > kPresent ? s.rail_y : (s.rail_x > kPresent ? s.rail_x : 0.0);
  if (rail <= 0.0) return;
  if (s.fiducial > kPresent && rail <= 3 * s.fiducial) {
    // The panel is right without them; only the rail cannot hold them.
    report(Warning, "Rail size of %.2f mm is too small for fiducials (minimum %.2f mm required), fiducials omitted.",
           rail, 3 * s.fiducial);
    s.fiducial = 0;
  }
  if (s.tooling > kPresent && s.tooling + 1 >= rail) {
    report(Warning,
           "Rail size of %.2f mm is too small for tooling holes (minimum %.2f mm required), tooling holes omitted.",
           rail, s.tooling + 1);
    s.tooling = 0;
  }
}

// On a V-cut axis the boards abut: the spacing is 0 there, and the rails adjoin the outer boards. The
// notes beside the lines' ends stand on the rails the lines end in, as tall as the narrowest allows.
void set_up_vcut(PanelSettings& s) {
  VcutAxes& v = s.vcut;
  if (v.x) s.spacing_x = 0.0;
  if (v.y) s.spacing_y = 0.0;
  double rail = 0.0;
  for (double r : {v.x ? s.rail_y : 0.0, v.y ? s.rail_x : 0.0}) {
    if (r > kPresent && (rail == 0.0 || r < rail)) rail = r;
  }
  if (rail == 0.0) return;
  v.note_height = std::min(rail - 2.0, 2.0);
  if (v.note_height < 1.0) {
    report(Warning, "Rail of %.2f mm is too narrow for the V-CUT notes beside the cut lines, notes omitted.", rail);
    v.note_height = 0.0;
    return;
  }
  v.note_stroke = v.note_height / 8.0;
}

void add_default_tabs(PanelSettings& s, const PanelLayout& g) {
  if (count_tabs(s.tabs, 'x') == 0 && needs_x_tabs(s)) {
    double offset = g.board_size.x / 2;
    int i = add_tab(s.tabs, 'x', offset);
    if (i >= 0) {
      s.tabs[static_cast<size_t>(i)].by_default = true;
      report(Info, "Default horizontal tab position at %.2f mm.", offset);
    }
  }
  if (count_tabs(s.tabs, 'y') == 0 && needs_y_tabs(s)) {
    double offset = g.board_size.y / 2;
    int i = add_tab(s.tabs, 'y', offset);
    if (i >= 0) {
      s.tabs[static_cast<size_t>(i)].by_default = true;
      report(Info, "Default vertical tab position at %.2f mm.", offset);
    }
  }
}

// Tabs cross the routed gaps only: a tab across a V-cut boundary is dropped, with one warning per axis.
void drop_tabs_across_cuts(PanelSettings& s) {
  const bool dropped_x = s.vcut.y && count_tabs(s.tabs, 'x') > 0;
  const bool dropped_y = s.vcut.x && count_tabs(s.tabs, 'y') > 0;
  std::erase_if(s.tabs,
                [&s](const TabSpec& tab) { return (tab.axis == 'x' && s.vcut.y) || (tab.axis == 'y' && s.vcut.x); });
  if (dropped_x) report(Warning, "Horizontal tabs are left out: the rows are V-cut apart.");
  if (dropped_y) report(Warning, "Vertical tabs are left out: the columns are V-cut apart.");
}

// Sizes the tabs and drops those whose width does not lie on the board. Positions stay offsets from the
// board's left or bottom edge, as given.
void set_up_tabs(PanelSettings& s, const PanelLayout& g) {
  drop_tabs_across_cuts(s);
  for (TabSpec& tab : s.tabs) {
    tab.span = 2 * s.tab_radius + s.tab_width;
    tab.radius = s.tab_radius;
  }
  std::erase_if(s.tabs, [&](const TabSpec& tab) {
    const bool horizontal = tab.axis == 'x';
    const double length = horizontal ? g.board_size.x : g.board_size.y;
    if (0.0 <= tab.position - s.tab_width / 2 && tab.position + s.tab_width / 2 <= length) return false;
    report(Error,
           horizontal ? "Horizontal tab at position %.2f mm is (partially) outside the PCB (tab is deleted)."
                      : "Vertical tab at position %.2f mm is (partially) outside the PCB (tab is deleted).",
           tab.position);
    return true;
  });
  sort_tabs(s.tabs);
  s.tabs_set_up = true;
}

}  // namespace

PointMM panel_size_of(const PanelSettings& s, PointMM board) {
  PointMM panel{s.columns * board.x + (s.columns - 1) * s.spacing_x, s.rows * board.y + (s.rows - 1) * s.spacing_y};
  if (s.rail_x > kPresent) panel.x += 2 * (s.rail_x + s.spacing_x);
  if (s.rail_y > kPresent) panel.y += 2 * (s.rail_y + s.spacing_y);
  return panel;
}

namespace {

void set_ec_distance(PanelSettings& s, const PanelLayout& g) {
  if (s.frame.kind != FrameKind::EC || s.frame.distance >= kPresent) return;
  double d = 0;
  if (s.frame.edge == Edge::Bottom || s.frame.edge == Edge::Top) {
    d = g.panel_size.x - 2 * (s.rail_x + s.spacing_x + s.fiducial);
  } else if (s.frame.edge == Edge::Left || s.frame.edge == Edge::Right) {
    d = g.panel_size.y - 2 * (s.rail_y + s.spacing_y);
  }
  double n = std::trunc(0.9 * d);
  s.frame.distance = n - std::fmod(n, 10.0);
  report(Info, "eC-registration tooling holes at %.2f mm.", s.frame.distance);
}

// Ends of outline pieces that nearly meet are joined within what the drawing allows, and never within less
// than the coordinate tolerance; the tolerance is told when the drawing set it.
void join_profile_ends(LayerFile& profile, const PanelSettings& s) {
  const double drawn = drawing_tolerance(profile);
  const double used = std::max(s.tolerance, drawn);
  if (join_outline_ends(profile, used) > 0 && used > s.tolerance) {
    report(Info, "Outline ends within %.4f mm of each other joined (a quarter of the outline's line width), file '%s'.",
           used, profile.name.c_str());
  }
}

void analyse_profile(LayerFile& profile, PanelSettings& s, PanelLayout& g) {
  join_profile_ends(profile, s);
  snap_profile(profile, s.tolerance);
  // An edge a hair off the axis is still the edge a tab is cut into.
  straighten_profile(profile, s.tolerance);
  if (merge_profile_segments(profile)) {
    report(Warning, "Overlapping or collinear line segments in the profile, file '%s'.", profile.name.c_str());
  }
  // The one profile of the run (several candidates were settled before the analysis).
  g.outline = read_outline(profile);
  g.profile_name = profile.name;
  const Outline& outline = g.outline;
  if (!outline.traced) {
    report(Fatal, "Failed to parse the outline of the profile, file '%s'.", profile.name.c_str());
  }
  const Rect& envelope = outline.envelope;
  const size_t outside = outline.outside_strokes;
  if (outside > 0) {
    report(Warning, "%zu open stroke(s) outside the closed board outline, left out of the board size, file '%s'.",
           outside, profile.name.c_str());
  }
  Unit unit = gerber_unit(profile);
  int decimals = gerber_decimals(profile);
  g.profile_grid = Grid{unit, decimals};
  if (decimals == 0) {
    report(Fatal, "Missing %%FS...*%% command on profile, indeterminate PCB size, file '%s'.", profile.name.c_str());
  }
  g.board_origin = {file_coord_to_mm(envelope.xmin, unit, decimals), file_coord_to_mm(envelope.ymin, unit, decimals)};
  g.board_size = {file_coord_to_mm(static_cast<long>(envelope.xmax) - envelope.xmin, unit, decimals),
                  file_coord_to_mm(static_cast<long>(envelope.ymax) - envelope.ymin, unit, decimals)};
  report(Info, "Detected PCB size (envelope): %.2f x %.2f mm.", g.board_size.x, g.board_size.y);
  g.pitch = {g.board_size.x + s.spacing_x, g.board_size.y + s.spacing_y};
  add_default_tabs(s, g);
  set_up_tabs(s, g);
  g.panel_size = panel_size_of(s, g.board_size);
  set_ec_distance(s, g);
}

// The label's height and stroke follow from the width of its rail.
void set_up_label(LayerFile& legend, PanelSettings& s) {
  LabelSpec& label = s.label;
  double rail = (label.edge == Edge::Bottom || label.edge == Edge::Top) ? s.rail_y : s.rail_x;
  label.height = rail - 2.0;
  if (label.height > 4.0) label.height = 4.0;
  if (label.height < 1.0) {
    if (label.height > -2.000001 && label.height < -1.999999) {
      report(Error, "No rail on the selected edge for the label.");
    } else {
      report(Error, "Rail on the selected edge is too narrow for a label.");
    }
    label.edge = Edge::None;
    return;
  }
  label.stroke = label.height / 8.0;
  ensure_aperture(legend, label.stroke);
}

void add_feature_apertures(LayerFile& layer, LayerKind kind, PanelSettings& s, PanelLayout& g) {
  switch (kind) {
    case LayerKind::Profile: analyse_profile(layer, s, g); break;
    case LayerKind::CopperTop:
    case LayerKind::CopperBottom:
      if (s.fiducial > kPresent) ensure_aperture(layer, s.fiducial);
      break;
    case LayerKind::SoldermaskTop:
    case LayerKind::SoldermaskBottom:
      if (s.fiducial > kPresent) ensure_aperture(layer, 3 * s.fiducial);
      break;
    case LayerKind::NonPlatedDrill:
      // A drill layer written as a Gerber file flashes the panel's holes with apertures of their sizes.
      if (s.drill > kPresent) ensure_aperture(layer, s.drill, "MechanicalDrill");
      if (s.tooling > kPresent) ensure_aperture(layer, s.tooling, "MechanicalDrill");
      if (s.frame.kind == FrameKind::EC) ensure_aperture(layer, kEcRegistrationDrill, "MechanicalDrill");
      break;
    case LayerKind::PasteTop:
    case LayerKind::PasteBottom:
      if (s.fiducial > kPresent) ensure_aperture(layer, s.fiducial);
      if (s.frame.kind == FrameKind::EC) ensure_aperture(layer, kEcStencilHole);
      if (s.frame.kind == FrameKind::EC || s.frame.kind == FrameKind::PlaceAll)
        add_circle_aperture(layer, kStencilOutlineWidth, "Profile");
      break;
    case LayerKind::LegendTop:
      if (s.label.edge != Edge::None) set_up_label(layer, s);
      if (s.vcut.note_height > 0.0) ensure_aperture(layer, s.vcut.note_stroke);
      break;
    default: break;
  }
}

void add_feature_tools(LayerFile& drill, LayerKind kind, const PanelSettings& s) {
  if (kind != LayerKind::NonPlatedDrill) return;
  if (s.drill > kPresent) ensure_tool(drill, s.drill);
  if (s.tooling > kPresent) ensure_tool(drill, s.tooling);
  if (s.frame.kind == FrameKind::EC) ensure_tool(drill, kEcRegistrationDrill);
}

// A point of the turned board where it lies on the board as the files drew it: a drill file's format is
// decided before the file is turned.
PointOnBoard unturned(PointOnBoard p, int rotation) {
  switch (rotation) {
    case 90: return {p.y, -p.x};
    case 180: return {-p.x, -p.y};
    case 270: return {-p.y, p.x};
    default: return p;
  }
}

// The pads of a copper layer, for telling the format of a drill file that does not declare it.
void add_pads(std::vector<PointOnBoard>& pads, const LayerFile& copper, int rotation) {
  Unit unit = gerber_unit(copper);
  int decimals = gerber_decimals_quiet(copper);
  if (unit == Unit::None || decimals == 0) return;
  for (FilePoint p : flash_points(copper)) {
    pads.push_back(unturned({file_coord_to_mm(p.x, unit, decimals), file_coord_to_mm(p.y, unit, decimals)}, rotation));
  }
}

// The board as measured so far: known once the profile has been, as it always is before the drill files.
void settle_board(DrillBoard& board, const PanelLayout& g, const LayerCounts& counts, int rotation) {
  if (board.known || counts[LayerKind::Profile] == 0) return;
  board.known = true;
  PointOnBoard a = unturned({g.board_origin.x, g.board_origin.y}, rotation);
  PointOnBoard b = unturned({g.board_origin.x + g.board_size.x, g.board_origin.y + g.board_size.y}, rotation);
  board.xmin = std::min(a.x, b.x);
  board.ymin = std::min(a.y, b.y);
  board.xmax = std::max(a.x, b.x);
  board.ymax = std::max(a.y, b.y);
}

// Every Gerber layer turned before the analysis measures the board: the panel is laid out from the turned
// board. Drill files turn once normalised. The layers are independent, and on a large board turning them
// one after the other would be most of a turned run's time, so they turn on every processor; the first
// refusal, in store order, ends the run.
bool turn_gerber_layers(LayerStore& store, int rotation) {
  std::vector<LayerFile*> files;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Gerber) files.push_back(file);
  }
  std::vector<char> turned(files.size(), 0);
  OrderedSteps steps;
  steps.count = files.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) { turned[i] = turn_gerber_layer(*files[i], rotation) ? 1 : 0; };
  steps.finish = [&](size_t i) { return turned[i] != 0; };
  return run_ordered(steps, worker_count()) == files.size();
}

// The copper layers a non-plated drill file spans: those the plated drill file names ("Plated,1,4,PTH"),
// else one to the number of copper layers of the board.
std::string non_plated_function(const LayerStore& store, const LayerCounts& counts) {
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (!file->file_function || layer_kind_of(file->file_function) != LayerKind::PlatedDrill) continue;
    const std::string& f = *file->file_function;
    int from = 0;
    int to = 0;
    if (std::sscanf(f.c_str(), "Plated,%d,%d", &from, &to) == 2 && from > 0 && to >= from) {
      return "NonPlated," + std::to_string(from) + "," + std::to_string(to) + ",NPTH";
    }
  }
  const int copper = counts[LayerKind::CopperTop] + counts[LayerKind::CopperBottom] + counts[LayerKind::CopperInner];
  return "NonPlated,1," + std::to_string(std::max(copper, 1)) + ",NPTH";
}

// A board set without a non-plated drill file still gets the panel's mouse-bites, tooling holes and
// registration holes: in a drill file of its own, in the unit of the plated drill file (the panel writes
// decimal coordinates either way), metric when there is none.
void add_non_plated_drill(LayerStore& store, const PanelSettings& s, LayerCounts& counts) {
  if (counts[LayerKind::NonPlatedDrill] > 0 || counts[LayerKind::Profile] == 0) return;
  Unit unit = Unit::MM;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Drill && layer_kind_of(file->file_function) == LayerKind::PlatedDrill) {
      if (excellon_unit(*file) == Unit::Inch) unit = Unit::Inch;
      break;
    }
  }
  const std::string function = non_plated_function(store, counts);
  LayerFile* drill = store.create(non_plated_drill_name(store), FileType::Drill);
  drill_start_file(*drill, unit, function);
  drill->file_function = function;
  ++counts[LayerKind::NonPlatedDrill];
  add_feature_tools(*drill, LayerKind::NonPlatedDrill, s);
  report(Info, "No drill file for non-plated holes: the panel's holes go into '%s'.",
         output_name_of(drill->name).c_str());
}

}  // namespace

void check_settings(PanelSettings& s) {
  if (s.columns < 1 || s.rows < 1) {
    report(Fatal, "Invalid lay-out (grid %ld x %ld).", static_cast<long>(s.columns), static_cast<long>(s.rows));
  }
  set_up_vcut(s);
  // The mill radius is bounded by the routed gaps only.
  double m = s.vcut.x ? s.spacing_y : s.vcut.y ? s.spacing_x : std::min(s.spacing_x, s.spacing_y);
  if (!(s.vcut.x && s.vcut.y) && s.tab_radius - 1e-6 > m / 2) {
    s.tab_radius = m / 2;
    report(Warning, "Tab radius is reduced to %.2f mm, as it is constrained by PCB spacing.", s.tab_radius);
  }
  if (s.drill < 0.1) {
    report(Warning, "drill size %.2f mm is too small,clamped to 0.1 mm.", s.drill);
    s.drill = 0.1;
  }
  if (2 * s.drill > s.tab_width) {
    s.tab_width = 2 * s.drill;
    report(Warning, "Tab width is too small, reset to %.2f mm.", s.tab_width);
  }
  check_rail_features(s);
  if (s.frame.kind == FrameKind::EC && (s.rail_x < 4.999999 || s.rail_y < 4.999999)) {
    report(Error, "eC-tooling requires rails that are %.1f mm or larger, full frame.", 5.0);
    s.frame.kind = FrameKind::None;
  }
}

bool analyse_layers(LayerStore& store, PanelSettings& s, PanelLayout& g, LayerCounts& counts) {
  counts = {};
  bool assumed_inch = false;
  if (!settle_missing_units(store, assumed_inch)) return false;
  if (s.rotation != 0 && !turn_gerber_layers(store, s.rotation)) return false;
  DrillBoard board;
  // Every copper layer comes before the first drill file, in store order.
  std::vector<const LayerFile*> copper;
  board.find_pads = [&copper, &s](std::vector<PointOnBoard>& pads) {
    for (const LayerFile* layer : copper) add_pads(pads, *layer, s.rotation);
  };
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Drill) {
      settle_board(board, g, counts, s.rotation);
      if (!excellon_normalise(*file, &board)) return false;
      if (assumed_inch && !holes_on_inch_pads(*file, board)) return false;
      if (s.rotation != 0 && !turn_drill_file(*file, s.rotation)) return false;
    }
    LayerKind kind = layer_kind_of(file->file_function);
    if (kind == LayerKind::Undetermined) {
      // A file set to "other" by hand is meant to be copied without panel features.
      if (file->function_source != FunctionSource::Option) {
        report(Warning, "File function could not be determined, file '%s'.", file->name.c_str());
      }
      continue;
    }
    ++counts[kind];
    if (file->type == FileType::Gerber) {
      if (kind == LayerKind::CopperTop || kind == LayerKind::CopperBottom) copper.push_back(file);
      add_feature_apertures(*file, kind, s, g);
    } else {
      add_feature_tools(*file, kind, s);
    }
  }
  add_non_plated_drill(store, s, counts);
  return true;
}

bool close_analysis(PanelSettings& s, const PanelLayout& g, const LayerCounts& counts) {
  if (counts[LayerKind::Profile] == 0) report(Error, "No Gerber file for the profile (PCB contour) detected.");
  // Without a profile no non-plated drill file is added for the panel's holes; the missing profile is the
  // reason to tell, not its consequence.
  if (counts[LayerKind::NonPlatedDrill] == 0 && counts[LayerKind::Profile] > 0) {
    report(Error, "No drill file for Non-Plated holes detected.");
  }
  if (counts[LayerKind::NonPlatedDrill] > 1) report(Error, "Multiple drill files for Non-Plated holes detected.");
  if (s.frame.kind == FrameKind::EC) {
    const FrameSpec& f = s.frame;
    bool along_x = f.edge == Edge::Bottom || f.edge == Edge::Top;
    bool along_y = f.edge == Edge::Left || f.edge == Edge::Right;
    if ((along_x && f.distance > g.panel_size.x - 2 * (s.rail_x + s.spacing_x) - 3) ||
        (along_y && f.distance > g.panel_size.y - 2 * (s.rail_y + s.spacing_y) - 3)) {
      report(Error, "eC-tooling registration holes fall outside the panel frame.");
    }
  }
  if (s.tabs_set_up && !s.tabs.empty()) {
    TabHints hints;
    hints.anywhere = true;
    return tabs_hold_the_boards(s, count_tabs(s.tabs, 'x'), count_tabs(s.tabs, 'y'), hints);
  }
  if (counts[LayerKind::Profile] == 0) return false;  // the reason is told above
  if (!joined_x(s) && !joined_y(s)) {
    report(Error,
           "One board and no rails: there is nothing to panelize (set a grid with -grid, or rails with "
           "-rails).");
    return false;
  }
  // Boards scored apart on every joined axis need no tab; they still need a measured board.
  if (!needs_x_tabs(s) && !needs_y_tabs(s)) return g.board_size.x > kPresent && g.board_size.y > kPresent;
  // Every tab was deleted: name the edges left without one. One placed on the board would hold them.
  TabHints hints;
  hints.anywhere = true;
  return tabs_hold_the_boards(s, count_tabs(s.tabs, 'x'), count_tabs(s.tabs, 'y'), hints) && s.tabs_set_up;
}

bool settle_panel_layout(const LayerStore& store, const PanelSettings& s, PanelLayout& layout, const StrokeFont* font) {
  lay_out_panel(s, layout);
  TabHints hints;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Gerber && layer_kind_of(file->file_function) == LayerKind::Profile) {
      TabSurroundings around;
      around.spacing_x = s.spacing_x;
      around.spacing_y = s.spacing_y;
      around.board_origin = layout.board_origin;
      around.copper =
          layout.copper ? layout.copper : std::make_shared<const std::vector<CopperLayer>>(board_copper(store));
      layout.copper.reset();  // nothing else reads it, and the output pass wants the memory
      around.clearance = s.tab_clearance;
      around.bite_reach = s.drill > 0.0 ? 0.75 * s.drill : 0.0;  // a quarter drill in, and its radius
      TabSettling settled = settle_tabs(layout.outline, layout.profile_grid, s.tabs, around);
      report_tab_changes(settled.changes, s.tab_clearance);
      layout.tabs = std::move(settled.tabs);
      hints.x = settled.fits_x;
      hints.y = settled.fits_y;
      hints.open_outline = !layout.outline.closed;
      break;
    }
  }
  place_mouse_bites(layout, s);
  if (font != nullptr && !settle_legend_texts(layout, s, *font)) return false;
  auto on_axis = [&](char axis) {
    return static_cast<int>(std::count_if(layout.tabs.begin(), layout.tabs.end(),
                                          [axis](const LayoutTab& tab) { return tab.axis == axis; }));
  };
  return tabs_hold_the_boards(s, on_axis('x'), on_axis('y'), hints);
}

}  // namespace kestrow
