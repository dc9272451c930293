#pragma once
// The drill files of a board whose job file lists none: CAD tools write them beside the job file without
// listing them, and a panel without them would have no holes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_store.h"

namespace kestrow {

/// The tool's form of a drill output: one form's files make one set.
enum class DrillForm {
  KicadExcellon,  // "<board>-PTH.drl", "<board>-NPTH.drl", merged "<board>.drl", "<board>-front-in1.drl"
  KicadGerber,    // "<board>-PTH-drl.gbr", "<board>-NPTH-drl.gbr", "<board>-in1-back-drl.gbr"
  AltiumText,     // "<board>-Plated.txt", "<board>-NonPlated.txt", merged "<board>.txt"
  EagleExcellon,  // merged "<board>.drd" or "<board>.xln"
};

/// Which holes a drill output holds by its name.
enum class DrillPart {
  Plated,
  NonPlated,
  Both,       // one file for all holes
  LayerPair,  // the plated holes between two copper layers (blind and buried vias)
};

struct DrillOutputName {
  DrillForm form;
  DrillPart part;
};

/// Whether `file_name` (without a folder) is a name under which a CAD tool writes drill data of the board
/// `board`, in any letter case; what it holds by that name. Drill maps, reports and other boards' files
/// ("<board>-v2-PTH.drl") are not.
std::optional<DrillOutputName> drill_output_name(std::string_view file_name, std::string_view board);

/// The names the board goes by, for finding its drill files: what the names of the files of `store` have in
/// common (when every one of them starts with it), and the job file's name without ".gbrjob" and the "-job"
/// KiCad adds; no name twice.
std::vector<std::string> job_board_names(const LayerStore& store, const std::string& job_path);

/// A folder's drill files of a board.
struct DrillChoice {
  std::vector<std::string> files;  // the files to take, plated first, then layer pairs, then non-plated
  bool ambiguous = false;          // more than one set: `files` then holds every candidate, none is taken
};

/// Chooses among the file names of a folder (`names`, without the folder) those that are drill outputs of
/// a board named one of `boards`. The files found must form one set: of one form, and a file of all holes
/// alone. Anything else (an Excellon and a Gerber set side by side, a merged file beside separate ones) is
/// ambiguous: which of them is current cannot be told from the names.
DrillChoice choose_drill_files(const std::vector<std::string>& names, const std::vector<std::string>& boards);

/// What the search beside a job file came to.
enum class DrillSearch {
  Taken,  // drill files were found and loaded, each reported
  NoneFound,
  Failed,  // the run must end: reported
};

/// Looks in the folder of the job file `job_path` for the board's drill files (regular files under the
/// names `choose_drill_files` accepts; one whose name says Excellon must read as a drill file, one whose
/// name says Gerber must be a drill layer) and loads them into `store` as if they had been named on the
/// command line, with one information line each naming the file and why it is taken. `folder` receives
/// the folder searched and `boards` the board names looked for, for the caller's messages.
DrillSearch take_drill_files_beside(LayerStore& store, const std::string& job_path, std::string& folder,
                                    std::vector<std::string>& boards);

}  // namespace kestrow
