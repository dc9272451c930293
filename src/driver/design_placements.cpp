/*
 * Both public functions turn the designs into the merge's view of them and plan the merge with
 * plan_placement_merge, so they share one plan of outputs. design_placement_names only reads the
 * plan, giving each output's input path before anything is written. write_design_placement_outputs
 * also checks the designators the pattern makes across designs, then streams each planned file
 * into `outputs`. Any merge error is reported with its file, and with its line when it has one.
 */
#include "driver/design_placements.h"

#include "driver/output_names.h"
#include "layers/output_file.h"
#include "layers/report.h"
#include "placement/placement_designators.h"
#include "placement/placement_merge.h"

namespace kestrow {

namespace {

// A line of 0 means the error belongs to the file as a whole, so the message names no line.
void report_merge_error(const PlacementMergeError& error) {
  if (error.line == 0) {
    report(Error, "Placement file '%s': %s.", error.file.c_str(), error.reason.c_str());
  } else {
    report(Error, "Placement file '%s', line %zu: %s.", error.file.c_str(), error.line, error.reason.c_str());
  }
}

// Entries keep the designs' order, so an index into the result is also an index into `designs`.
// The outputs' `design` fields rely on this. Each file entry points at `input.file` inside
// `designs`, so `designs` must outlive the result.
std::vector<PlacementMergeDesign> merge_designs(const std::vector<DesignPlacements>& designs) {
  std::vector<PlacementMergeDesign> merge;
  for (const DesignPlacements& design : designs) {
    PlacementMergeDesign& d = merge.emplace_back();
    for (const PlacementInput& input : design.inputs) d.files.push_back({input.path, &input.file});
    d.copies = design.copies;
    d.copy_numbers = design.copy_numbers;
  }
  return merge;
}

}  // namespace

std::optional<std::vector<std::string>> design_placement_names(const std::vector<DesignPlacements>& designs) {
  PlacementMergePlan plan = plan_placement_merge(merge_designs(designs));
  if (plan.error) {
    report_merge_error(*plan.error);
    return std::nullopt;
  }
  std::vector<std::string> paths;
  // `output.design` picks the design and `output.file` one of its inputs; that input's path names
  // the merged file.
  for (const PlacementMergeOutput& output : plan.outputs)
    paths.push_back(designs[output.design].inputs[output.file].path);
  return paths;
}

bool write_design_placement_outputs(OutputSet& outputs, const std::vector<DesignPlacements>& designs,
                                    const std::vector<PlacementFiducial>& fiducials, const std::string& pattern) {
  std::vector<PlacementMergeDesign> merge = merge_designs(designs);
  PlacementMergePlan plan = plan_placement_merge(merge);
  if (plan.error) {
    report_merge_error(*plan.error);
    return false;
  }
  // Checked only after a plan succeeds. With the pattern "{ref}{n}", part R11 of copy 1 and part
  // R1 of copy 11 both become R111. The added text points to a pattern that separates the two.
  if (std::optional<PlacementMergeError> clash = find_designator_clash(merge, pattern)) {
    clash->reason += ": choose a -designator pattern that keeps {n} apart from {ref}, as the default {ref}_{n} does";
    report_merge_error(*clash);
    return false;
  }
  // Each file goes straight to its output, a line at a time: held whole, a panel's placement file would
  // take the copies times its inputs in memory.
  for (const PlacementMergeOutput& output : plan.outputs) {
    const std::string& path = designs[output.design].inputs[output.file].path;
    std::string name = output_name_of(path);
    OutputFile out;
    if (!outputs.open(out, name)) report(Fatal, "%s.", write_failure(name, outputs.error()).c_str());
    // Bytes go to the open output as the merge produces them. An error stops the run at this file,
    // and no later planned file is begun.
    std::optional<PlacementMergeError> error = write_merged_placement_to(
        merge, output, fiducials, pattern, [&out](std::string_view bytes) { out.put(bytes); });
    if (error) {
      report_merge_error(*error);
      return false;
    }
    if (!out.close()) report(Fatal, "%s.", write_failure(name, out.error()).c_str());
  }
  return true;
}

}  // namespace kestrow
