/*
 * Finds the drill files that sit beside a job file without being listed in it, and loads them.
 * take_drill_files_beside first gets the folder and the board names (job_board_names). It then
 * keeps the regular files whose names drill_output_name accepts for one of those boards and,
 * unless they are named as Gerber, that pass the Excellon content test. choose_drill_files checks
 * that these form a single set and sorts them into load order. If the set is ambiguous, one error
 * is reported and nothing is loaded; otherwise each file is read, loaded, checked to be a drill
 * layer, and moved into the caller's store.
 */
#include "driver/job_drill_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "driver/output_names.h"
#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "jobfile/jobfile.h"
#include "layers/input_files.h"
#include "layers/layer_kind.h"
#include "layers/layer_name.h"
#include "layers/member_files.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// "front", "back" or "in<n>": KiCad's names of the copper layers a drill file of blind or buried vias
// runs between.
bool is_copper_name(std::string_view s) {
  // Both side names are whole words; inner layers have the numbered form checked below.
  if (s == "front" || s == "back") return true;
  // Only "in" followed by one or two characters can pass, so "in" alone and "in12345" are
  // rejected.
  if (!s.starts_with("in") || s.size() < 3 || s.size() > 4) return false;
  // The cast to unsigned char keeps std::isdigit defined for bytes above 127.
  return std::all_of(s.begin() + 2, s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// "front-in1", "in1-in2", "in2-back", ...
bool is_layer_pair(std::string_view s) {
  // The name is split at the first dash, so "front-in1-back" gives "front" and "in1-back", and the
  // second part fails.
  size_t dash = s.find('-');
  return dash != std::string_view::npos && is_copper_name(s.substr(0, dash)) && is_copper_name(s.substr(dash + 1));
}

// What a name's part after the board's name says, in lower case; nothing when no tool writes it.
std::optional<DrillOutputName> drill_output_of_rest(std::string_view rest) {
  struct Known {
    std::string_view rest;
    DrillOutputName name;
  };
  // The entries are lower case because drill_output_name lowercases the rest before calling. Each
  // must equal the whole rest, so "-v2-pth.drl" matches none of them.
  static constexpr Known kKnown[] = {
      {"-pth.drl", {DrillForm::KicadExcellon, DrillPart::Plated}},
      {"-npth.drl", {DrillForm::KicadExcellon, DrillPart::NonPlated}},
      {".drl", {DrillForm::KicadExcellon, DrillPart::Both}},
      {"-pth-drl.gbr", {DrillForm::KicadGerber, DrillPart::Plated}},
      {"-npth-drl.gbr", {DrillForm::KicadGerber, DrillPart::NonPlated}},
      {"-plated.txt", {DrillForm::AltiumText, DrillPart::Plated}},
      {"-nonplated.txt", {DrillForm::AltiumText, DrillPart::NonPlated}},
      {".txt", {DrillForm::AltiumText, DrillPart::Both}},
      {".drd", {DrillForm::EagleExcellon, DrillPart::Both}},
      {".xln", {DrillForm::EagleExcellon, DrillPart::Both}},
  };
  for (const Known& known : kKnown) {
    if (rest == known.rest) return known.name;
  }
  // A layer pair must follow the board name after a dash; "2-pth.drl" (from "pic2-PTH.drl") stops
  // here.
  if (!rest.starts_with('-')) return std::nullopt;
  rest.remove_prefix(1);
  // 8 is the length of "-drl.gbr": "in1-in2-drl.gbr" leaves "in1-in2" for the pair test.
  if (rest.ends_with("-drl.gbr") && is_layer_pair(rest.substr(0, rest.size() - 8))) {
    return DrillOutputName{DrillForm::KicadGerber, DrillPart::LayerPair};
  }
  // 4 is the length of ".drl": "front-in1.drl" leaves "front-in1", while "front-pth.drl" leaves
  // "front-pth", which fails.
  if (rest.ends_with(".drl") && is_layer_pair(rest.substr(0, rest.size() - 4))) {
    return DrillOutputName{DrillForm::KicadExcellon, DrillPart::LayerPair};
  }
  return std::nullopt;
}

// The order the files of one set are loaded in: plated holes first, non-plated last.
int load_rank(DrillPart part) {
  // The ranks feed a stable sort, so files of equal rank keep their sorted name order.
  switch (part) {
    case DrillPart::Both: return 0;
    case DrillPart::Plated: return 1;
    case DrillPart::LayerPair: return 2;
    case DrillPart::NonPlated: return 3;
  }
  return 3;
}

// A suffix is removed only when something remains before it, so a name that is only ".gbrjob"
// stays whole.
std::string strip_suffix_ignore_case(std::string name, std::string_view suffix) {
  if (name.size() > suffix.size() &&
      equals_ignore_case(std::string_view(name).substr(name.size() - suffix.size()), suffix)) {
    name.resize(name.size() - suffix.size());
  }
  return name;
}

const char* part_text(DrillPart part) {
  switch (part) {
    case DrillPart::Plated: return "plated drill file";
    case DrillPart::NonPlated: return "non-plated drill file";
    case DrillPart::Both: return "drill file of all holes";
    case DrillPart::LayerPair: return "drill file of a copper layer pair";
  }
  return "drill file";
}

bool is_drill_kind(LayerKind kind) { return kind == LayerKind::PlatedDrill || kind == LayerKind::NonPlatedDrill; }

// The folder a job file lies in, as given ("." for the working directory).
std::string folder_of(const std::string& job_path) {
  // The value is used as the length of the part before the file name. A root-level job path keeps
  // its single separator, and "out/pic-job.gbrjob" gives "out".
  size_t length = file_name_start(job_path);
  if (length == 0) return ".";
  return length == 1 ? job_path.substr(0, 1) : job_path.substr(0, length - 1);
}

// The regular files of a folder (not what a link points to: a board set must not reach elsewhere), sorted;
// empty when it cannot be read.
std::vector<std::string> regular_files(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads report an unreadable folder by setting `error` instead of throwing;
  // the loop then never runs.
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code status_error;
    // symlink_status does not follow links, so a link to a regular file is skipped. A status that
    // cannot be read is not regular, so it is skipped too.
    if (it->symlink_status(status_error).type() != std::filesystem::file_type::regular) continue;
    names.push_back(it->path().filename().string());
  }
  // Sorting makes the candidates and their messages independent of the order the directory is
  // listed in.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The board part is compared ignoring case and the rest is lowercased: "PIC-npth.DRL" with board
// "pic" gives "-npth.drl", which is the plated-free NonPlated entry. A name no longer than the
// board has no rest and is rejected.
std::optional<DrillOutputName> drill_output_name(std::string_view file_name, std::string_view board) {
  if (board.empty() || file_name.size() <= board.size() ||
      !equals_ignore_case(file_name.substr(0, board.size()), board)) {
    return std::nullopt;
  }
  return drill_output_of_rest(to_lower_ascii(file_name.substr(board.size())));
}

std::vector<std::string> job_board_names(const LayerStore& store, const std::string& job_path) {
  std::vector<std::string> boards;
  // Empty names and names that differ from a known one only in letter case are dropped; the first
  // spelling is kept.
  auto add = [&boards](const std::string& board) {
    if (board.empty()) return;
    for (const std::string& known : boards) {
      if (equals_ignore_case(known, board)) return;
    }
    boards.push_back(board);
  };
  if (store.size() > 0) {
    // The common name falls back to "board" when the names have nothing in common; that is no name here.
    const std::string common = board_set_name(store);
    bool shared = true;
    // Every file's base name must start with the common name, or the common name is not added.
    for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
      if (!starts_with_ignore_case(base_name_of(file->name), common)) shared = false;
    }
    if (shared) add(common);
  }
  // ".gbrjob" is stripped before "-job", so "pic_programmer-job.gbrjob" gives "pic_programmer" and
  // "sensor.GBRJOB" gives "sensor".
  add(strip_suffix_ignore_case(strip_suffix_ignore_case(std::string(base_name_of(job_path)), ".gbrjob"), "-job"));
  return boards;
}

DrillChoice choose_drill_files(const std::vector<std::string>& names, const std::vector<std::string>& boards) {
  struct Found {
    std::string name;
    DrillOutputName what;
  };
  std::vector<Found> found;
  // The first board that accepts a name decides what it is, so each name is counted once.
  for (const std::string& name : names) {
    for (const std::string& board : boards) {
      if (auto what = drill_output_name(name, board)) {
        found.push_back({name, *what});
        break;
      }
    }
  }
  DrillChoice choice;
  for (const Found& f : found) {
    // The set is ambiguous when any file's form differs from the first file's form, or when a Both
    // file sits among two or more files. So "pic.drd" beside "pic.xln" is ambiguous even though
    // both have the same form. No files means not ambiguous.
    if (f.what.form != found.front().what.form || (f.what.part == DrillPart::Both && found.size() > 1)) {
      choice.ambiguous = true;
    }
  }
  // An ambiguous choice is sorted and listed too, so the error message can name every candidate.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return load_rank(a.what.part) < load_rank(b.what.part); });
  for (const Found& f : found) choice.files.push_back(f.name);
  return choice;
}

DrillSearch take_drill_files_beside(LayerStore& store, const std::string& job_path, std::string& folder,
                                    std::vector<std::string>& boards) {
  // The out-parameters are filled first, so the caller has them for its messages on every outcome.
  folder = folder_of(job_path);
  boards = job_board_names(store, job_path);
  const std::string prefix = job_path.substr(0, file_name_start(job_path));
  // A file named as an Excellon file that does not read as one is some other file of that name.
  std::vector<std::string> names;
  for (const std::string& name : regular_files(folder)) {
    // A file already in the store under the same path is not taken a second time.
    if (store.find(prefix + name) != nullptr) continue;
    bool named = false;
    bool gerber = false;
    for (const std::string& board : boards) {
      if (auto what = drill_output_name(name, board)) {
        named = true;
        // Files named as Gerber skip the content test here; they are checked as drill layers after
        // loading. Every other form, including the .txt names, must pass the Excellon test.
        gerber = what->form == DrillForm::KicadGerber;
        break;
      }
    }
    if (named && (gerber || excellon_is_drill_file(prefix + name))) names.push_back(name);
  }
  DrillChoice choice = choose_drill_files(names, boards);
  if (choice.files.empty()) return DrillSearch::NoneFound;
  if (choice.ambiguous) {
    std::string list;
    // This builds a list such as "'pic-PTH.drl', 'pic-NPTH-drl.gbr'".
    for (const std::string& name : choice.files) list += (list.empty() ? "'" : ", '") + name + "'";
    report(Error,
           "Job file '%s' lists no drill file, and folder '%s' holds more than one set of the board's drill files "
           "(%s): name the drill files on the command line.",
           job_path.c_str(), folder.c_str(), list.c_str());
    // Returning before the loading loop leaves the store untouched.
    return DrillSearch::Failed;
  }
  for (const std::string& name : choice.files) {
    const std::string path = prefix + name;
    // The part is recovered by matching the name again. Only names that matched reach this point,
    // so Both stays only when a board says so.
    DrillPart part = DrillPart::Both;
    for (const std::string& board : boards) {
      if (auto what = drill_output_name(name, board)) {
        part = what->part;
        break;
      }
    }
    report(Info, "Job file '%s' lists no drill file: taking '%s' from beside it, named as the board's %s.",
           job_path.c_str(), path.c_str(), part_text(part));
    // Each file loads into its own store and joins `store` only after its check passes. Files of
    // the set that were taken earlier stay taken.
    LayerStore loaded;
    // Read once for the test and the loader; the search above looked at the file's start only.
    InputBytes input = read_input(path);
    // The content, not the name, picks the loader: a file that reads as Excellon goes to the
    // Excellon loader, and anything else goes to the Gerber loader.
    const bool drill = input.ok() && excellon_is_drill_file(path, input.bytes);
    if (!(drill ? excellon_load(loaded, path, std::move(input), std::nullopt)
                : load_gerber_file(loaded, path, std::move(input), std::nullopt))) {
      return DrillSearch::Failed;
    }
    const LayerFile* file = loaded.at(0);
    // A Gerber named as a drill output but carrying another file function, such as copper, ends
    // the run here.
    if (file == nullptr || !is_drill_kind(layer_kind_of(file->file_function))) {
      report(Error, "File '%s' is named as the board's %s but is not a drill layer.", path.c_str(), part_text(part));
      return DrillSearch::Failed;
    }
    store.take(loaded);
  }
  return DrillSearch::Taken;
}

}  // namespace kestrow
