/*
 * Writes every output of a panel made from several designs. `write_design_panel` first plans every
 * name: the job file, one file per merged output, the placement files and the picture. It checks
 * these names against the inputs and the archive, and checks that the panel fits the coordinate
 * format, before anything is touched. The merged outputs are then written on worker threads
 * through `OrderedSteps`, whose `start` and `finish` run in file order, so reports and job file
 * entries keep that order. Gerber outputs add tabbed outlines, rail features, hole flashes and the
 * label to the merged layers, while drill outputs add each copy's holes and tab bites. The
 * placement files, job file and picture follow, and nothing is committed if any error was
 * reported.
 */
#include "driver/design_output.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "driver/design_placements.h"
#include "driver/output_commit.h"
#include "driver/output_names.h"
#include "driver/panel_preview.h"
#include "excellon/drill_writer.h"
#include "gerber/gerber_file.h"
#include "gerber/hole_flashes.h"
#include "gerber/layer_copy.h"
#include "gerber/merged_layer.h"
#include "gerber/profile_frame.h"
#include "gerber/rail_copper.h"
#include "gerber/rail_features.h"
#include "gerber/rail_label.h"
#include "gerber/stencil_frame.h"
#include "gerber/tabbed_outline.h"
#include "layers/leftover_files.h"
#include "layers/ordered_work.h"
#include "layers/output_file.h"
#include "layers/output_set.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// `merged_outputs` gives each output its first part as soon as the output is created, so `front()`
// always has an element.
const LayerFile& first_layer(const MergedOutput& o) { return *o.parts.front().second; }

// The layer of design `d` in output `o`, or nullptr.
const LayerFile* layer_of(const MergedOutput& o, size_t d) {
  // A design has at most one part per output, because a second layer with the same key is refused
  // when the outputs are merged.
  for (const auto& part : o.parts) {
    if (part.first == d) return part.second;
  }
  return nullptr;
}

// Where every copy of design `d` lies, block by block, relative to the design's own board.
std::vector<PointMM> copy_offsets(const DesignPanel& panel, size_t d) {
  // Offsets come in block order and then copy order, so a design whose copies are spread over
  // several blocks gets all of them.
  std::vector<PointMM> offsets;
  for (const PlacedBlock& block : panel.blocks) {
    if (block.design != d) continue;
    for (const BoardCopy& copy : block.layout.copies) offsets.push_back(copy.offset);
  }
  return offsets;
}

// Every design's boards with their tab gaps, each block's opening and the panel's outer edge.
bool write_profile_body(OutputFile& out, const MergedOutput& o, const std::vector<DesignRun>& designs,
                        const DesignPanel& panel) {
  // The outer edge is drawn once only, right after the first block that has a profile.
  bool edge_written = false;
  for (const PlacedBlock& block : panel.blocks) {
    const LayerFile* profile = layer_of(o, block.design);
    if (profile == nullptr) continue;  // every design has its profile; an output of another key has none
    const PanelLayout& own = designs[block.design].layout;
    CopyContext context;
    for (const BoardCopy& copy : block.layout.copies) {
      const LayerFile outline =
          build_tabbed_outline(*profile, own.outline, own.profile_grid, block.layout.tabs, copy.flags, copy.scored);
      // Without this reset, the next board's outline would continue the previous board's statement
      // list.
      context.plan.reset();  // each board's outline is a statement list of its own
      if (!write_layer_copy_nearest(out, outline, copy.offset.x, copy.offset.y, context)) return false;
    }
    // The block's opening is placed from its first copy's offset.
    write_frame_opening(out, *profile, own.outline, block.layout, block.layout.copies.front().offset);
    if (!edge_written) {
      // Drawn with the first design's outline aperture, which its boards have just selected.
      write_panel_edge(out, *profile, panel.frame.frame_origin,
                       {panel.frame.frame_origin.x + panel.frame.panel_size.x,
                        panel.frame.frame_origin.y + panel.frame.panel_size.y});
      edge_written = true;
    }
  }
  return true;
}

bool write_gerber_output(OutputFile& out, const MergedOutput& o, const std::vector<DesignRun>& designs,
                         const DesignPanel& panel) {
  const LayerFile& first = first_layer(o);
  std::vector<MergedPart> parts;
  for (const auto& part : o.parts) {
    // Profile parts get no offsets because `write_profile_body` draws every board's tabbed outline
    // itself; every other layer is repeated at each copy offset of its design.
    parts.push_back(
        {part.second, o.kind == LayerKind::Profile ? std::vector<PointMM>{} : copy_offsets(panel, part.first)});
  }
  if (!write_merged_layer(out, parts)) return false;
  if (o.kind == LayerKind::Profile && !write_profile_body(out, o, designs, panel)) return false;
  // Rail features, hole flashes and the label are drawn with the first part's layer, after all the
  // boards.
  write_rail_features(out, first, o.kind, panel.frame);
  if (o.kind == LayerKind::NonPlatedDrill) {
    // Hole flashes are drawn for each block's tabs and then for the frame's holes.
    for (const PlacedBlock& block : panel.blocks) write_hole_flashes(out, first, block.layout);
    write_hole_flashes(out, first, panel.frame);
  }
  // The label needs both a loaded font and a label edge; characters the font lacks are reported
  // before the label is drawn.
  if (o.kind == LayerKind::LegendTop && panel.font && panel.settings.label.edge != Edge::None) {
    report_missing_label_characters(panel.settings.label.text, *panel.font);
    write_rail_label(out, first, panel.frame.label, *panel.font);
  }
  write_end_of_file(out);
  return true;
}

void write_drill_output(OutputFile& out, const MergedOutput& o, const DesignPanel& panel) {
  const LayerFile& first = first_layer(o);
  // The header carries the merged tool table that `convert_output` built for every design's drill
  // file.
  write_merged_drill_header(out, first, o.tools);
  for (const PlacedBlock& block : panel.blocks) {
    const LayerFile* drill = layer_of(o, block.design);
    if (drill == nullptr) continue;
    for (const BoardCopy& copy : block.layout.copies) {
      drill_write_board(out, *drill, copy);
      // Tab bites go only into the non-plated drill output, one set per copy.
      if (o.kind == LayerKind::NonPlatedDrill) drill_write_tab_bites(out, first, block.layout, copy);
    }
  }
  if (o.kind == LayerKind::NonPlatedDrill) {
    drill_write_holes(out, first, panel.frame.tooling_holes);
    drill_write_holes(out, first, panel.frame.registration_holes);
  }
  drill_write_end(out);
}

// Every input any design read: a panel file must replace none of them.
std::vector<std::string> read_paths(const std::vector<DesignRun>& designs) {
  std::vector<std::string> paths;
  for (const DesignRun& d : designs) {
    paths.insert(paths.end(), d.input_paths.begin(), d.input_paths.end());
    // `layers.at(i)` gives a null pointer past the last layer, and the loop stops there.
    for (size_t i = 0; const LayerFile* file = d.layers.at(i); ++i) paths.push_back(file->name);
    for (const PlacementInput& p : d.placements) paths.push_back(p.path);
  }
  return paths;
}

// The design whose job file becomes the panel's: the first that has one; designs.size() when none has.
size_t job_design(const std::vector<DesignRun>& designs) {
  for (size_t d = 0; d < designs.size(); ++d) {
    if (designs[d].job.document) return d;
  }
  return designs.size();
}

// Whether the whole panel can be written on the merged grid: a coordinate beyond 32 bits would be wrong.
bool panel_fits(const DesignPanel& panel) {
  for (const MergedOutput& o : panel.outputs) {
    if (o.type != FileType::Gerber) continue;
    const LayerFile& file = first_layer(o);
    // Only the first part of each Gerber output is checked for unit and decimals; drill outputs
    // are skipped.
    const Unit unit = gerber_unit(file);
    const int decimals = gerber_decimals_quiet(file);
    const PointMM size = panel.places.panel_size;
    if (!coord_fits(size.x, unit, decimals) || !coord_fits(size.y, unit, decimals)) {
      report(Error, "The panel of %.2f x %.2f mm does not fit the coordinate format of file '%s'.", size.x, size.y,
             file.name.c_str());
      return false;
    }
  }
  return true;
}

// Every design's placement files with its copies, numbered across the panel in the order they are written.
std::vector<DesignPlacements> design_placements(const std::vector<DesignRun>& designs, const DesignPanel& panel) {
  std::vector<DesignPlacements> placements(designs.size());
  for (size_t d = 0; d < designs.size(); ++d) placements[d].inputs = designs[d].placements;
  // Copy numbers run across the whole panel: if design A's block has 2 copies and design B's block
  // comes next, A's copies are 1 and 2 and B's first copy is 3.
  size_t number = 0;
  for (const PlacedBlock& block : panel.blocks) {
    for (const BoardCopy& copy : block.layout.copies) {
      placements[block.design].copies.push_back({copy.offset.x, copy.offset.y});
      placements[block.design].copy_numbers.push_back(++number);
    }
  }
  return placements;
}

// Whether some design has a copper layer of `kind`.
bool any_has(const std::vector<DesignRun>& designs, LayerKind kind) {
  return std::any_of(designs.begin(), designs.end(), [&](const DesignRun& d) { return d.counts[kind] > 0; });
}

}  // namespace

int write_design_panel(std::vector<DesignRun>& designs, DesignPanel& panel) {
  const PanelSettings& s = panel.settings;
  // `job_from == designs.size()` means no design has a job file, so `job` stays null.
  const size_t job_from = job_design(designs);
  PanelJob* job = job_from < designs.size() ? &designs[job_from].job : nullptr;
  std::vector<PlannedOutput> planned;
  // The planned names keep this order: the job file, the merged outputs, the placement files, then
  // the picture.
  if (job != nullptr) planned.push_back({job->name, "The panel job file", "the panel job file", ""});
  for (const MergedOutput& o : panel.outputs) {
    planned.push_back({output_name_of(first_layer(o).name), "Output file", "the output file", first_layer(o).name});
  }
  const std::vector<DesignPlacements> placements = design_placements(designs, panel);
  std::optional<std::vector<std::string>> placement_names = design_placement_names(placements);
  if (!placement_names) {
    report_processing_aborted();
    return 1;
  }
  for (const std::string& path : *placement_names) {
    planned.push_back({output_name_of(path), "Output file", "the output file", path});
  }
  const std::vector<std::string> inputs = read_paths(designs);
  // The archive is checked against the designs' own input paths only, not their layer or placement
  // files.
  std::vector<std::string> archive_inputs;
  for (const DesignRun& d : designs)
    archive_inputs.insert(archive_inputs.end(), d.input_paths.begin(), d.input_paths.end());
  // The checks short-circuit: once one fails, the later ones are not run.
  if (!check_output_clashes(planned, inputs) || !panel_fits(panel) ||
      (s.zip && !check_output_clashes({archive_output(*s.zip)}, archive_inputs)) || !archive_can_be_written(s.zip)) {
    report_processing_aborted();
    return 1;
  }
  std::string preview = s.preview;
  if (!preview.empty()) {
    planned.push_back(picture_output(preview));
    // The picture is checked as the last planned entry; a clash does not stop the run, it only
    // clears `preview` so that no picture is made.
    if (!check_output_clashes(planned, inputs, planned.size() - 1, "; it is not written")) preview.clear();
  }
  // This catches any error reported by the checks above, even one whose own check passed.
  if (errors_reported() > 0) {
    report_processing_aborted();
    return 1;
  }

  // Leftover files are removed only after every check has passed.
  clean_leftover_files();
  OutputSet outputs;
  // The files are written on several threads at once; what they report, their failures and their job file
  // entries come in file order, as if written one after the other.
  struct Step {
    std::string name;
    std::unique_ptr<OutputFile> out;
    std::string bytes;  // for the picture
    bool written = false;
    bool closed = false;
    int error = 0;
  };
  std::vector<Step> steps(panel.outputs.size());
  std::optional<size_t> unopened;
  std::optional<size_t> failed;
  OrderedSteps work;
  work.count = steps.size();
  // Opens each output by name; if opening fails, it keeps the error and records which output could
  // not be opened.
  work.start = [&](size_t i) {
    steps[i].name = output_name_of(first_layer(panel.outputs[i]).name);
    steps[i].out = std::make_unique<OutputFile>();
    if (outputs.open(*steps[i].out, steps[i].name)) return true;
    steps[i].error = outputs.error();
    unopened = i;
    return false;
  };
  work.work = [&](size_t i) {
    const MergedOutput& o = panel.outputs[i];
    Step& step = steps[i];
    // While a picture is wanted, the file's text is also copied into `bytes`; copying stops before
    // the file is closed.
    if (!preview.empty()) step.out->copy_to(&step.bytes);
    // Drill writing returns no result, so a drill output counts as written.
    step.written = true;
    if (o.type == FileType::Gerber) {
      step.written = write_gerber_output(*step.out, o, designs, panel);
    } else {
      write_drill_output(*step.out, o, panel);
    }
    step.out->copy_to(nullptr);
    step.closed = step.out->close();
    step.error = step.out->error();
    // The file is released right after it is closed, so outputs written on other threads do not
    // keep it open.
    step.out.reset();
  };
  // Records the first output, in file order, that was not written or not closed; it adds a job
  // file entry only for outputs that succeeded.
  work.finish = [&](size_t i) {
    if (!steps[i].closed || !steps[i].written) {
      failed = i;
      return false;
    }
    if (job != nullptr) {
      // The job file lists its own design's files: each entry becomes the panel file of its layer.
      const LayerFile* own = layer_of(panel.outputs[i], job_from);
      jobfile_add_file(*job, steps[i].name, own != nullptr ? *own : first_layer(panel.outputs[i]));
    }
    return true;
  };
  run_ordered(work, worker_count());
  if (failed) {
    // A failed close is reported here; an output that closed but was not fully written only
    // aborts.
    if (!steps[*failed].closed) report(Fatal, "%s.", write_failure(steps[*failed].name, steps[*failed].error).c_str());
    report_processing_aborted();
    return 1;
  }
  if (unopened) report(Fatal, "%s.", write_failure(steps[*unopened].name, steps[*unopened].error).c_str());
  std::vector<PreviewFile> pictured;
  if (!preview.empty()) {
    for (size_t i = 0; i < steps.size(); ++i) {
      // The captured bytes are moved out, since the steps are not used again.
      pictured.push_back({panel.outputs[i].kind, panel.outputs[i].type, steps[i].name, std::move(steps[i].bytes)});
    }
  }
  if (!placement_names->empty() &&
      !write_design_placement_outputs(outputs, placements,
                                      fiducial_parts(panel.frame.fiducials, any_has(designs, LayerKind::CopperTop),
                                                     any_has(designs, LayerKind::CopperBottom)),
                                      s.designator_pattern)) {
    report_processing_aborted();
    return 1;
  }
  if (job != nullptr) {
    size_t boards = panel.places.boards.size();
    // The job file records the number of designs and boards and the panel's size.
    jobfile_set_design_panel(*job, designs.size(), boards, panel.places.panel_size);
    std::optional<std::string> text = jobfile_text(*job);
    if (!text) report(Fatal, "%s.", write_failure(job->name, ENOMEM).c_str());
    if (!outputs.write(job->name, *text)) report(Fatal, "%s.", write_failure(job->name, outputs.error()).c_str());
  }
  if (!preview.empty()) {
    std::string title;
    // The picture's title joins each design's board-set name with " + ".
    for (const DesignRun& d : designs) title += (title.empty() ? "" : " + ") + board_set_name(d.layers);
    const std::string count =
        std::to_string(designs.size()) + " designs, " + std::to_string(panel.places.boards.size()) + " boards";
    std::string svg = files_preview(pictured, panel.places.panel_size, s.preview_paste, title, count);
    if (!outputs.write(preview, svg)) report(Fatal, "%s.", write_failure(preview, outputs.error()).c_str());
  }
  // A last check before anything is committed, catching errors from the placement files, the job
  // file or the picture.
  if (errors_reported() > 0) {
    report_processing_aborted();
    return 1;
  }
  commit_outputs(outputs, s.zip);
  report(Info, "Panel size: %.2f x %.2f mm.", panel.places.panel_size.x, panel.places.panel_size.y);
  return 0;
}

}  // namespace kestrow
