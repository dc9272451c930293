#include "driver/design_checks.h"

#include "driver/design_output.h"
#include "driver/design_panel.h"
#include "driver/panel_limits.h"

#include "gerber/gerber_file.h"
#include "gerber/merge_convert.h"
#include "layers/layer_kind.h"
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
  for (size_t i = 0; i < designs.size(); ++i) {
    std::optional<std::vector<std::string>> files = design_files(designs[i]);
    if (!files) {
      report_processing_aborted();
      return 1;
    }
    PanelSettings own = settings;
    own.rotation = design_rotation(designs[i], settings);
    own.columns = own.rows = 1;
    own.fit_width = own.fit_height = 0;
    runs[i].name = summaries[i].name = design_name(designs[i], i);
    runs[i].copies = summaries[i].copies = designs[i].copies;
    if (!analyse(*files, own, runs[i])) return 1;
    summarise_design(runs[i].layers, runs[i].counts, runs[i].layout.board_size, summaries[i]);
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
