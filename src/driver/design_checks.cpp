#include "driver/design_checks.h"

#include <algorithm>
#include <optional>

#include "driver/design_output.h"
#include "driver/design_panel.h"
#include "driver/panel_limits.h"

#include "gerber/gerber_file.h"
#include "gerber/merge_convert.h"
#include "layers/layer_kind.h"
#include "layers/member_files.h"
#include "layers/ordered_work.h"
#include "layers/report.h"

namespace kestrow {

bool check_designs_together(const std::vector<DesignSummary>& designs, const PanelSettings& settings) {
  bool fine = true;
  // Options that name one board's grid or edges would be read against which design? Refused, not guessed.
  if (settings.grid_given) {
    report(Error, "Option '-grid' does not apply to several designs: give each design its '-copies'.");
    fine = false;
  }
  if (!settings.tabs.empty()) {
    report(Error, "Option '-tab' does not apply to several designs: its offsets are those of one board.");
    fine = false;
  }
  // A cut line runs across the whole panel, through the other designs' boards.
  if (settings.vcut.any()) {
    report(Error,
           "Option '-vcut' does not apply to several designs: a cut line would cross the other designs' boards.");
    fine = false;
  }
  if (settings.frame.kind == FrameKind::EC) {
    report(Error, "The eC stencil frame does not apply to several designs: its holes are set by one board's panel.");
    fine = false;
  }
  // Inner layers are matched by their place in the stack: a 2-layer and a 4-layer board have no common one.
  for (const DesignSummary& d : designs) {
    if (d.copper_layers == designs.front().copper_layers) continue;
    report(Error,
           "Designs '%s' (%d copper layers) and '%s' (%d copper layers) cannot share a panel: every design needs "
           "the same number of copper layers.",
           designs.front().name.c_str(), designs.front().copper_layers, d.name.c_str(), d.copper_layers);
    fine = false;
    break;
  }
  std::vector<DesignBoard> boards;
  std::vector<Grid> grids;
  for (const DesignSummary& d : designs) {
    boards.push_back({d.name, d.board_size, d.copies});
    grids.insert(grids.end(), d.grids.begin(), d.grids.end());
  }
  const DesignLayoutSettings layout = design_layout_settings(settings);
  std::string error;
  if (!lay_out_designs(boards, layout, error)) {
    report(Error, "%s", error.c_str());
    fine = false;
  }
  if (!finest_grid(grids, error)) {
    report(Error, "%s", error.c_str());
    fine = false;
  }
  return fine;
}

void summarise_design(const LayerStore& layers, const LayerCounts& counts, PointMM board_size, DesignSummary& summary) {
  summary.copper_layers =
      counts[LayerKind::CopperTop] + counts[LayerKind::CopperBottom] + counts[LayerKind::CopperInner];
  summary.board_size = board_size;
  for (size_t k = 0; const LayerFile* file = layers.at(k); ++k) {
    if (file->type == FileType::Gerber) summary.grids.push_back({gerber_unit(*file), gerber_decimals_quiet(*file)});
  }
}

// The bounds on what the run makes, over every design: each design alone was checked as one board.
bool check_design_limits(const std::vector<DesignRun>& designs, const PanelSettings& s) {
  uint64_t copies = 0;
  uint64_t bytes = 0;
  for (const DesignRun& d : designs) {
    copies += static_cast<uint64_t>(d.copies);
    bytes += estimated_output_bytes(d.layers, d.placements, static_cast<uint64_t>(d.copies));
  }
  if (copies > static_cast<uint64_t>(s.max_copies)) {
    report(Error,
           "The panel of %zu designs has %llu copies, more than the limit of %ld; raise it with -maxcopies <n> if so "
           "many are meant.",
           designs.size(), static_cast<unsigned long long>(copies), s.max_copies);
    return false;
  }
  return check_output_estimate(bytes, s);
}

int run_designs(const std::vector<Design>& designs, const PanelSettings& settings, const DesignAnalyser& analyse) {
  std::vector<DesignRun> runs(designs.size());
  std::vector<DesignSummary> summaries(designs.size());
  // The designs' files are named first (a folder's are listed), their messages held for each design's turn;
  // a design that names none ends the list there, as it ends the run in its turn.
  std::vector<std::optional<std::vector<std::string>>> files(designs.size());
  std::vector<HeldMessages> listing(designs.size());
  bool archives = false;
  for (size_t i = 0; i < designs.size(); ++i) {
    hold_messages(&listing[i]);
    files[i] = design_files(designs[i]);
    hold_messages(nullptr);
    if (!files[i]) break;
    archives = archives || std::any_of(files[i]->begin(), files[i]->end(),
                                       [](const std::string& name) { return is_archive_name(name); });
  }
  // The designs are analysed side by side, each on its own thread, and tell what they found in their order,
  // up to the first that fails. Not when one is read from an archive: the archive's members are held for
  // the run while it is loaded, which is done on the one thread.
  std::vector<char> analysed(designs.size(), 0);
  OrderedSteps steps;
  steps.count = designs.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) {
    show_held_messages(listing[i]);
    if (!files[i]) {
      report_processing_aborted();
      return;
    }
    PanelSettings own = settings;
    own.rotation = design_rotation(designs[i], settings);
    own.columns = own.rows = 1;
    own.fit_width = own.fit_height = 0;
    runs[i].name = summaries[i].name = design_name(designs[i], i);
    runs[i].copies = summaries[i].copies = designs[i].copies;
    if (!analyse(*files[i], own, runs[i])) return;
    summarise_design(runs[i].layers, runs[i].counts, runs[i].layout.board_size, summaries[i]);
    analysed[i] = 1;
  };
  steps.finish = [&](size_t i) {
    release_member_files();  // every member is a loaded file now
    return analysed[i] != 0;
  };
  if (run_ordered(steps, archives ? 1 : worker_count()) < designs.size() ||
      std::find(analysed.begin(), analysed.end(), 0) != analysed.end()) {
    return 1;
  }
  if (!check_design_limits(runs, settings) || !check_designs_together(summaries, settings)) {
    report_processing_aborted();
    return 1;
  }
  std::optional<DesignPanel> panel = settle_design_panel(runs, settings);
  if (!panel || errors_reported() > 0) {
    report_processing_aborted();
    return 1;
  }
  return write_design_panel(runs, *panel);
}

}  // namespace kestrow
