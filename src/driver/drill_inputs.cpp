/*
 * Decides, between loading and analysis, whether the board's holes are accounted for. It first
 * notes whether any drill data was loaded. If none was, it searches beside each job file in turn
 * until one search takes drill files. The inputs are then judged by plated drill data and by
 * copper layers with pads on holes. The helpers walk the store by index until `at` returns
 * nullptr.
 */
#include "driver/drill_inputs.h"

#include "driver/job_drill_files.h"
#include "gerber/hole_pads.h"
#include "layers/layer_kind.h"
#include "layers/report.h"

namespace kestrow {

namespace {

// Drill data is either an Excellon-type file or a Gerber file whose function marks it as plated or
// non-plated drill.
bool is_drill_data(const LayerFile& file) {
  const LayerKind kind = layer_kind_of(file.file_function);
  return file.type == FileType::Drill || kind == LayerKind::PlatedDrill || kind == LayerKind::NonPlatedDrill;
}

bool has_plated_drill_data(const LayerStore& store) {
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (layer_kind_of(file->file_function) == LayerKind::PlatedDrill) return true;
  }
  return false;
}

// The first copper layer with pads on holes, or nullptr.
const LayerFile* copper_with_hole_pads(const LayerStore& store) {
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    const LayerKind kind = layer_kind_of(file->file_function);
    const bool copper =
        kind == LayerKind::CopperTop || kind == LayerKind::CopperBottom || kind == LayerKind::CopperInner;
    if (file->type == FileType::Gerber && copper && gerber_has_hole_pads(*file)) return file;
  }
  return nullptr;
}

// {"a", "b"} gives 'a' or 'b'; an empty list gives ''.
std::string quoted_list(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "'" : " or '") + name + "'";
  return list.empty() ? "''" : list;
}

}  // namespace

bool settle_drill_inputs(LayerStore& store, const std::vector<std::string>& job_paths) {
  bool any_drill = false;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) any_drill = any_drill || is_drill_data(*file);
  // What the search found nothing under, for the messages below.
  const std::string* searched_job = nullptr;
  std::string searched_folder;
  std::vector<std::string> searched_boards;
  // The first search that takes files sets `any_drill`, which stops later searches. A failed
  // search ends the run. Only the first search that found nothing is kept for the messages.
  for (const std::string& job : job_paths) {
    if (any_drill) break;
    std::string folder;
    std::vector<std::string> boards;
    switch (take_drill_files_beside(store, job, folder, boards)) {
      case DrillSearch::Taken: any_drill = true; break;
      case DrillSearch::Failed: return false;
      case DrillSearch::NoneFound:
        if (searched_job == nullptr) {
          searched_job = &job;
          searched_folder = folder;
          searched_boards = boards;
        }
        break;
    }
  }
  // With plated drill data present, no pad check is needed.
  if (has_plated_drill_data(store)) return true;
  const LayerFile* pads = copper_with_hole_pads(store);
  // A job search ran and nothing was taken. Without pads the panel is only warned about; with pads
  // it is refused.
  if (!any_drill && searched_job != nullptr) {
    if (pads == nullptr) {
      report(Warning,
             "Job file '%s' lists no drill file, and folder '%s' holds none of board %s: the panel has no drill "
             "data.",
             searched_job->c_str(), searched_folder.c_str(), quoted_list(searched_boards).c_str());
      return true;
    }
    report(Error,
           "Job file '%s' lists no drill file, and folder '%s' holds none of board %s, but the board has "
           "through-hole pads or vias (file '%s'): a panel without their holes is not written; name the drill "
           "files on the command line.",
           searched_job->c_str(), searched_folder.c_str(), quoted_list(searched_boards).c_str(), pads->name.c_str());
    return false;
  }
  // Reached with drill data but none of it plated, for example only non-plated files, or with no
  // job file to search.
  if (pads == nullptr) return true;
  report(Error,
         "The board has through-hole pads or vias (file '%s'), but no plated drill file is among the inputs: a "
         "panel without their holes is not written.",
         pads->name.c_str());
  return false;
}

}  // namespace kestrow
