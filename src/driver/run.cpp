#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/archive_inputs.h"
#include "driver/arguments.h"
#include "driver/board_keeping.h"
#include "driver/command_line.h"
#include "driver/design_checks.h"
#include "driver/design_list.h"
#include "driver/drill_inputs.h"
#include "driver/input_loading.h"
#include "driver/layer_table.h"
#include "driver/options.h"
#include "driver/output_commit.h"
#include "driver/output_names.h"
#include "driver/panel_fit.h"
#include "driver/panel_limits.h"
#include "driver/panel_preview.h"
#include "driver/panel_setup.h"
#include "driver/profile_choice.h"
#include "driver/placement_files.h"
#include "driver/usage.h"
#include "driver/vcut_checks.h"
#include "excellon/drill_writer.h"
#include "excellon/excellon_file.h"
#include "font/stroke_font.h"
#include "gerber/gerber_file.h"
#include "gerber/hole_flashes.h"
#include "gerber/layer_copy.h"
#include "gerber/profile_frame.h"
#include "gerber/rail_copper.h"
#include "gerber/rail_features.h"
#include "gerber/rail_label.h"
#include "gerber/stencil_frame.h"
#include "gerber/tabbed_outline.h"
#include "gerber/vcut_writer.h"
#include "jobfile/jobfile.h"
#include "layers/layer_kind.h"
#include "layers/input_files.h"
#include "layers/layer_name.h"
#include "layers/layer_store.h"
#include "layers/leftover_files.h"
#include "layers/member_files.h"
#include "layers/ordered_work.h"
#include "layers/output_file.h"
#include "layers/output_set.h"
#include "layers/report.h"
#include "layers/temporary_files.h"
#include "layers/text.h"
#include "layers/units.h"
#include "panel/tab_settling.h"
#include "panel/vcut_lines.h"

namespace kestrow {

namespace {

/// What the driver owns for the whole run.
struct RunState {
  LayerStore layers;  // every input file, from the load pass to the last output
  PanelSettings settings;
  PanelLayout layout;  // the board measured by the analysis, the panel settled around it; writers only read it
  LayerCounts counts{};
  std::unique_ptr<StrokeFont> font;
  PanelJob job;
  std::vector<std::string> job_paths;      // the job files among the inputs, as given
  std::string vcut_name;                   // the V-cut output, when there are cut lines
  std::vector<PlacementInput> placements;  // not layers: written once per panel, in their own format
  std::vector<InputRow> inputs;            // every input file in the order met, for the layer table
  std::vector<std::string> input_paths;    // every input named on the command line, archives included
  std::vector<std::string> archives;       // the zip archives among them
};

// The V-cut output is named after the board as the others are: "panel_", the profile's name without its
// extension, "-Vcut.gbr".
std::string vcut_output_name(const LayerStore& store) {
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber || layer_kind_of(file->file_function) != LayerKind::Profile) continue;
    std::string name = output_name_of(file->name);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 6) name.erase(dot);
    return name + "-Vcut.gbr";
  }
  return "panel-Vcut.gbr";
}

// A function set by hand overrides every rule, the file's own attribute included. `warn_unused` names the
// options that name no input.
void apply_layer_overrides(LayerStore& store, const PanelSettings& settings, bool warn_unused) {
  for (const LayerOverride& layer : settings.layer_overrides) {
    bool found = false;
    for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
      if (!names_file(layer, file->name)) continue;
      file->file_function = layer.function;
      file->function_source = FunctionSource::Option;
      found = true;
    }
    if (!found && warn_unused) report(Warning, "No input file '%s' for option '-layer'.", layer.file.c_str());
  }
}

// Loads one input file named on the command line; false when it could not be loaded (reported).
bool load_input(const std::string& arg, const PanelSettings& settings, RunState& run) {
  return load_input(
      arg, settings,
      InputTargets{run.layers, run.job, run.job_paths, run.placements, run.inputs, run.input_paths, run.archives});
}

// The load pass over the files of the command line. Returns an exit code when the run ends here. A file
// that cannot be loaded does not end the pass: every such file of the run is named before it ends.
std::optional<int> load_pass(const std::vector<std::string>& files, RunState& run) {
  bool loaded = true;
  size_t seen = 0;
  for (const std::string& file : files) {
    if (!load_input(file, run.settings, run)) loaded = false;
    add_new_layer_rows(run.layers, seen, run.inputs);
  }
  if (!loaded) {
    report_processing_aborted();
    return 1;
  }
  apply_layer_overrides(run.layers, run.settings, false);
  if (!settle_drill_inputs(run.layers, run.job_paths)) {
    report_processing_aborted();
    return 1;
  }
  // Drill files taken from beside a job file are set by hand as the files named are.
  apply_layer_overrides(run.layers, run.settings, true);
  add_new_layer_rows(run.layers, seen, run.inputs);
  settle_numbered_copper(run.layers);
  report_layer_table(run.inputs);
  return std::nullopt;
}

// Every output the run will write but the picture and the archive, as the clash check names them.
std::vector<PlannedOutput> planned_outputs(const RunState& run) {
  std::vector<std::string> placements;
  for (const PlacementInput& placement : run.placements) placements.push_back(placement.path);
  return planned_outputs(run.layers, placements, run.job.name, run.vcut_name);
}

// Every input a panel file might replace: the layers, the placement files and what the command line named.
std::vector<std::string> read_paths(const RunState& run) {
  std::vector<std::string> paths = run.input_paths;
  for (size_t i = 0; const LayerFile* file = run.layers.at(i); ++i) paths.push_back(file->name);
  for (const PlacementInput& placement : run.placements) paths.push_back(placement.path);
  return paths;
}

// The profile's boards with their tab gaps, then the frame. False when a coordinate could not be written
// (already reported): the outline and frame would be incomplete.
bool write_profile_layer(OutputFile& out, const LayerFile& profile, const PanelLayout& layout) {
  // The run has one profile (several candidates were settled before the analysis): the outline read once
  // from it, with the tabs cut where they were settled.
  const Outline& whole = layout.outline;
  const Grid grid = layout.profile_grid;
  const std::vector<LayoutTab>& tabs = layout.tabs;
  CopyContext context;
  for (const BoardCopy& copy : layout.copies) {
    const LayerFile outline = build_tabbed_outline(profile, whole, grid, tabs, copy.flags, copy.scored);
    context.plan.reset();  // each board's outline is a statement list of its own
    if (!write_layer_copy(out, outline, copy.offset.x, copy.offset.y, context)) return false;
  }
  write_profile_frame(out, profile, whole, layout);
  return true;
}

// One Gerber output file: false when a coordinate could not be written (already reported). The label's
// missing characters are named with the first legend file only, not once per legend file. `panel_part`,
// when given, receives the header and what the panel adds beyond the board copies (the profile: all of it
// but the V-cut lines), as the picture draws the copies from the board itself.
bool write_gerber_layer(OutputFile& out, const LayerFile& layer, LayerKind kind, const RunState& run,
                        bool name_missing_characters, std::string* panel_part) {
  const PanelSettings& s = run.settings;
  const PanelLayout& g = run.layout;
  out.copy_to(panel_part);
  write_header(out, layer);
  if (kind != LayerKind::Profile) out.copy_to(nullptr);
  if (kind == LayerKind::Profile) {
    if (!write_profile_layer(out, layer, g)) return false;
    // The picture draws the V-cut lines from the layout: they bound no routed area of the substrate.
    out.copy_to(nullptr);
    write_profile_cut_lines(out, layer, g.cut_lines);
  } else {
    CopyContext context;
    for (const BoardCopy& copy : g.copies) {
      if (!write_layer_copy(out, layer, copy.offset.x, copy.offset.y, context)) return false;
    }
  }
  out.copy_to(panel_part);
  write_rail_features(out, layer, kind, run.layout);
  if (kind == LayerKind::NonPlatedDrill) write_hole_flashes(out, layer, g);
  if (kind == LayerKind::LegendTop && s.label.edge != Edge::None && run.font) {
    if (name_missing_characters) report_missing_label_characters(s.label.text, *run.font);
    write_rail_label(out, layer, g.label, *run.font);
  }
  if (kind == LayerKind::LegendTop && run.font) write_vcut_notes(out, layer, g.vcut_notes, *run.font);
  write_end_of_file(out);
  out.copy_to(nullptr);
  return true;
}

// `panel_part`, when given, receives the header and the holes the panel adds.
void write_drill_layer(OutputFile& out, const LayerFile& drill, LayerKind kind, const RunState& run,
                       std::string* panel_part) {
  const PanelLayout& g = run.layout;
  out.copy_to(panel_part);
  write_header(out, drill);
  for (const BoardCopy& copy : g.copies) {
    out.copy_to(nullptr);
    drill_write_board(out, drill, copy);
    out.copy_to(panel_part);
    if (kind == LayerKind::NonPlatedDrill) drill_write_tab_bites(out, drill, g, copy);
  }
  if (kind == LayerKind::NonPlatedDrill) {
    drill_write_holes(out, drill, g.tooling_holes);
    drill_write_holes(out, drill, g.registration_holes);
    drill_write_rail_bites(out, drill, g);
  }
  drill_write_end(out);
  out.copy_to(nullptr);
}

// Whether the whole panel, rails included, can be written in every Gerber file's coordinate format: a
// coordinate beyond 32 bits would otherwise be written wrong.
bool panel_fits_every_layer(const LayerStore& store, const PanelLayout& g) {
  PointMM far = {g.board_origin.x + g.panel_size.x, g.board_origin.y + g.panel_size.y};
  PointMM near = {g.board_origin.x - g.panel_size.x, g.board_origin.y - g.panel_size.y};
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber) continue;
    Unit unit = gerber_unit(*file);
    int decimals = gerber_decimals_quiet(*file);
    for (double v : {far.x, far.y, near.x, near.y}) {
      if (!coord_fits(v, unit, decimals)) {
        report(Error, "The panel of %.2f x %.2f mm does not fit the coordinate format of file '%s'.", g.panel_size.x,
               g.panel_size.y, file->name.c_str());
        return false;
      }
    }
  }
  return true;
}

// The first legend file, which names the label's missing characters; the store's size when none does.
size_t first_legend_file(const LayerStore& store) {
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Gerber && layer_kind_of(file->file_function) == LayerKind::LegendTop) return i;
  }
  return store.size();
}

/// One output file of the output pass: opened on the main thread, written on a worker, put in the job
/// file on the main thread again.
struct OutputStep {
  std::string name;
  std::unique_ptr<OutputFile> out;  // from the opening until it is closed
  bool written = false;             // every coordinate could be written
  bool closed = false;              // every byte reached the file
  int error = 0;                    // why it could not be opened or closed (an errno value)
};

// Where each copy of the board lies relative to the board, in the order the layers write them.
std::vector<PlacementOffset> copy_offsets(const PanelLayout& layout) {
  std::vector<PlacementOffset> copies;
  for (const BoardCopy& copy : layout.copies) copies.push_back({copy.offset.x, copy.offset.y});
  return copies;
}

// The output pass; returns an exit code when the run ends early. Every output is written under a
// temporary name and put in place only when all of them are complete, so a run that ends early for any
// reason (here, in a fatal message, or by a signal) leaves no panel file and changes no existing file.
// The files are written on several threads at once; their messages, failures and job file entries come in
// file order, as if they were written one after the other, and what a run that ends at one file would
// not have written is dropped unseen.
std::optional<int> output_pass(RunState& run) {
  clean_leftover_files();
  OutputSet outputs;
  std::vector<OutputStep> files(run.layers.size());
  const bool picture = !run.settings.preview.empty();
  std::vector<std::string> panel_parts(picture ? files.size() : 0);  // for the picture, in store order
  const size_t legend = first_legend_file(run.layers);
  std::optional<size_t> unopened;  // the first file that could not be opened
  std::optional<size_t> failed;    // the file that ended the pass after being written
  OrderedSteps steps;
  steps.count = files.size();
  steps.start = [&](size_t i) {
    files[i].name = output_name_of(run.layers.at(i)->name);
    files[i].out = std::make_unique<OutputFile>();
    if (outputs.open(*files[i].out, files[i].name)) return true;
    files[i].error = outputs.error();
    unopened = i;
    return false;
  };
  steps.work = [&](size_t i) {
    const LayerFile& file = *run.layers.at(i);
    LayerKind kind = layer_kind_of(file.file_function);
    OutputStep& step = files[i];
    step.written = true;
    std::string* panel_part = picture ? &panel_parts[i] : nullptr;
    if (file.type == FileType::Gerber) {
      step.written = write_gerber_layer(*step.out, file, kind, run, i == legend, panel_part);
    } else {
      write_drill_layer(*step.out, file, kind, run, panel_part);
    }
    step.closed = step.out->close();
    step.error = step.out->error();
    step.out.reset();
  };
  steps.finish = [&](size_t i) {
    if (!files[i].closed || !files[i].written) {
      failed = i;
      return false;
    }
    if (run.job.document) jobfile_add_file(run.job, files[i].name, *run.layers.at(i));
    return true;
  };
  run_ordered(steps, worker_count());
  if (failed) {
    const OutputStep& step = files[*failed];
    if (!step.closed) report(Fatal, "%s.", write_failure(step.name, step.error).c_str());
    report_processing_aborted();
    return 1;
  }
  if (unopened) report(Fatal, "%s.", write_failure(files[*unopened].name, files[*unopened].error).c_str());
  if (!run.layout.cut_lines.empty()) {
    OutputFile out;
    if (!outputs.open(out, run.vcut_name)) report(Fatal, "%s.", write_failure(run.vcut_name, outputs.error()).c_str());
    write_vcut_file(out, run.layout.cut_lines);
    if (!out.close()) report(Fatal, "%s.", write_failure(run.vcut_name, out.error()).c_str());
    if (run.job.document) jobfile_add_vcut(run.job, run.vcut_name);
  }
  if (!run.placements.empty() &&
      !write_placement_outputs(outputs, run.placements, copy_offsets(run.layout),
                               fiducial_parts(run.layout.fiducials, run.counts[LayerKind::CopperTop] > 0,
                                              run.counts[LayerKind::CopperBottom] > 0),
                               run.settings.designator_pattern)) {
    report_processing_aborted();
    return 1;
  }
  if (run.job.document) {
    std::optional<std::string> text = jobfile_text(run.job);
    if (!text) report(Fatal, "%s.", write_failure(run.job.name, ENOMEM).c_str());
    if (!outputs.write(run.job.name, *text)) report(Fatal, "%s.", write_failure(run.job.name, outputs.error()).c_str());
  }
  if (picture) {
    std::string svg = panel_preview(run.layers, run.layout, panel_parts, run.settings.preview_paste);
    if (!outputs.write(run.settings.preview, svg)) {
      report(Fatal, "%s.", write_failure(run.settings.preview, outputs.error()).c_str());
    }
  }
  // An error anywhere in the output pass (a hole without its tool, mouse-bites that do not fit) means the
  // panel is not what was asked for: nothing is committed.
  if (errors_reported() > 0) {
    report_processing_aborted();
    return 1;
  }
  commit_outputs(outputs, run.settings.zip);
  return std::nullopt;
}

// One of several designs, loaded and analysed as a board of its own with `settings` (its own turn, one
// board within the panel's rails), into `design`; false when the run ends (reported). What it would write
// is left to the panel of all the designs.
bool analyse_design(const std::vector<std::string>& files, const PanelSettings& settings, DesignRun& design) {
  RunState run;
  run.settings = settings;
  if (load_pass(files, run)) return false;
  PanelSettings& s = run.settings;
  check_settings(s);
  if (!choose_profile(run.layers) || !check_panel_limits(run.layers, run.placements, s) ||
      (s.rotation != 0 && !turn_placements(run.placements, s.rotation)) ||
      !analyse_layers(run.layers, s, run.layout, run.counts) || !close_analysis(s, run.layout, run.counts)) {
    report_processing_aborted();
    return false;
  }
  if (errors_reported() == 0) keep_layers_to_board(run.layers, s, run.layout);
  check_placement_origins(run.placements, run.layout.board_origin, run.layout.board_size);
  if (errors_reported() > 0) {
    report_processing_aborted();
    return false;
  }
  design.layers = std::move(run.layers);
  design.settings = std::move(run.settings);
  design.layout = std::move(run.layout);
  design.counts = run.counts;
  design.placements = std::move(run.placements);
  design.input_paths = std::move(run.input_paths);
  design.job = std::move(run.job);
  return true;
}

}  // namespace

// Exit codes: 0 the panel was written, 1 the run was refused or failed, 2 the command line is wrong.
constexpr int kWrongCommandLine = 2;

int run(int argc, char** argv) {
  // For the whole run: nothing is written before the output pass, but a signal or a full memory is
  // reported in one message from the start.
  InterruptGuard guard;
  if (argc < 2) show_usage(0);
  bool unreadable = false;
  auto args = expand_arguments(argc, argv, unreadable);
  if (!args) {
    report(Error, "The response files hold no options and no file names.");
    return kWrongCommandLine;
  }

  RunState run;
  // Every option is read, and every refused value named, before the first file is opened.
  CommandLine line = read_command_line(*args, run.settings);
  args.reset();
  if (unreadable && line.action != CommandAction::UnknownOption) line.action = CommandAction::Wrong;
  switch (line.action) {
    case CommandAction::Panel: break;
    case CommandAction::Help: show_help();
    case CommandAction::Version: show_version();
    case CommandAction::Wrong: return kWrongCommandLine;
    case CommandAction::UnknownOption: show_usage(kWrongCommandLine);
  }
  std::vector<Design> designs;
  if (auto code = settle_designs(line.designs, line.files, run.settings, designs)) return *code;
  if (designs.size() > 1) return run_designs(designs, run.settings, analyse_design);
  if (auto code = load_pass(line.files, run)) return *code;
  line.files.clear();
  release_member_files();  // every member is a loaded file now

  PanelSettings& s = run.settings;
  if (s.label.edge != Edge::None) {
    run.font = load_stroke_font(builtin_font_document());
    if (!run.font) report(Fatal, "ISO3098 font could not be loaded (memory allocation error).");
  }
  check_settings(s);
  if (!choose_profile(run.layers)) {
    report_processing_aborted();
    return 1;
  }
  if (s.fit_width > 0) {
    // Measured before the turn it decides; a board that cannot be measured is reported by the analysis.
    if (std::optional<PointMM> board = measure_board(run.layers, s.tolerance); board && !choose_fit(s, *board)) {
      report_processing_aborted();
      return 1;
    }
  }
  if (!check_panel_limits(run.layers, run.placements, s)) {
    report_processing_aborted();
    return 1;
  }
  if (s.rotation != 0 && !turn_placements(run.placements, s.rotation)) {
    report_processing_aborted();
    return 1;
  }
  if (!run.font && s.vcut.note_height > 0.0) {
    run.font = load_stroke_font(builtin_font_document());
    if (!run.font) report(Fatal, "ISO3098 font could not be loaded (memory allocation error).");
  }
  if (!analyse_layers(run.layers, s, run.layout, run.counts)) {
    report_processing_aborted();
    return 1;
  }
  if (!close_analysis(s, run.layout, run.counts)) {
    report_processing_aborted();
    return 1;
  }
  // Before anything measures a layer's copper: what lies off the board is no part of it. A run that has
  // already failed is not told what its panel would leave out.
  if (errors_reported() == 0) keep_layers_to_board(run.layers, s, run.layout);
  check_vcut_panel(run.layers, s, run.layout);
  if (s.vcut.any()) run.vcut_name = vcut_output_name(run.layers);
  check_placement_origins(run.placements, run.layout.board_origin, run.layout.board_size);
  std::vector<PlannedOutput> outputs = planned_outputs(run);
  const std::vector<std::string> inputs = read_paths(run);
  if (!check_output_clashes(outputs, inputs) || !panel_fits_every_layer(run.layers, run.layout) ||
      (s.zip && !check_output_clashes({archive_output(*s.zip)}, run.input_paths)) || !archive_can_be_written(s.zip)) {
    report_processing_aborted();
    return 1;
  }
  if (!s.preview.empty()) {
    // A picture that cannot be written leaves the panel as it is.
    outputs.push_back(picture_output(s.preview));
    if (!check_output_clashes(outputs, inputs, outputs.size() - 1, "; it is not written")) s.preview.clear();
  }
  if (run.job.document) jobfile_set_panel_size(run.job, s.columns, s.rows, run.layout.panel_size);
  if (!settle_panel_layout(run.layers, s, run.layout, run.font.get())) {
    report_processing_aborted();
    return 1;
  }
  // Every error of the analysis ends the run here, before anything is written, also one that let the
  // analysis go on to name further problems.
  if (errors_reported() > 0) {
    report_processing_aborted();
    return 1;
  }
  if (auto code = output_pass(run)) return *code;
  report(Info, "Panel size: %.2f x %.2f mm.", run.layout.panel_size.x, run.layout.panel_size.y);
  return 0;
}

}  // namespace kestrow
