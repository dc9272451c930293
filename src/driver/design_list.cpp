/*
 * Turns the design arguments into a DesignRequest, and that request into the list of designs a run
 * panelizes. While the command line is read, handle_design_option and take_design_file fill the
 * request, each "-design" opening the group that later files, "-copies" and "-rotate" attach to;
 * check_design_request then judges the whole line. settle_designs picks the groups or a JSON panel
 * file and folds a single design into the one-board settings and files. design_files turns a
 * folder into its job file or its sorted files.
 */
#include "driver/design_list.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "driver/option_number.h"
#include "json/json_reader.h"
#include "json/json_value.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

namespace fs = std::filesystem;

// A number of copies: a whole number, at least one, and few enough that every copy can be counted.
constexpr NumberRule kCopies{1.0, true, 100000.0, true, false};

// Only these exact spellings pass, so "090" or "90.0" is refused; rotation is written only on
// success.
bool valid_rotation(std::string_view text, int& rotation) {
  if (text != "0" && text != "90" && text != "180" && text != "270") return false;
  rotation = text == "0" ? 0 : text == "90" ? 90 : text == "180" ? 180 : 270;
  return true;
}

// The option's name without its dashes, and its value after "=" when it carries one.
struct Spelled {
  std::string_view name;
  std::optional<std::string> value;
};

// The caller passes only arguments that begin with a dash, since the first character is dropped
// unchecked. One more dash is dropped if present, so "-copies=3" and "--copies=3" both give name
// "copies" and value "3", while "---copies" keeps a dash in its name. Only the first "=" splits,
// and "-copies=" gives an empty value rather than none.
Spelled spelled(const std::string& arg) {
  std::string_view text = arg;
  text.remove_prefix(1);
  if (text.starts_with('-')) text.remove_prefix(1);
  Spelled s;
  const size_t equals = text.find('=');
  s.name = text.substr(0, equals);
  if (equals != std::string_view::npos) s.value = std::string(text.substr(equals + 1));
  return s;
}

// The value of a valued design option: after "=" or in the next argument.
std::optional<std::string> option_value(const std::vector<std::string>& args, size_t& index, const Spelled& s) {
  if (s.value) return s.value;
  if (index + 1 >= args.size()) {
    report(Error, "Missing value for option '%s'.", args[index].c_str());
    return std::nullopt;
  }
  // The pre-increment leaves index on the value, so the caller's loop, stepping once more, resumes
  // after it.
  return args[++index];
}

// Marks the request as well as returning Wrong, so the refusal is recorded in the request itself.
OptionResult refused(DesignRequest& request) {
  request.wrong = true;
  return OptionResult::Wrong;
}

}  // namespace

std::optional<OptionResult> handle_design_option(const std::vector<std::string>& args, size_t& index,
                                                 DesignRequest& request) {
  const std::string& arg = args[index];
  const Spelled s = spelled(arg);
  // Groups never close: once any "-design" is seen, later design options go to the last group.
  const bool in_group = !request.designs.empty();
  if (s.name == "design") {
    if (s.value) {
      report(Error, "Option '-design' takes no value, not '%s': the design's files follow it.", arg.c_str());
      return refused(request);
    }
    request.designs.emplace_back();
    return OptionResult::Done;
  }
  if (s.name == "panel-file") {
    std::optional<std::string> value = option_value(args, index, s);
    if (!value) return refused(request);
    // An empty value is refused as missing, which also keeps an empty panel_file meaning "not
    // given" for the duplicate check below.
    if (value->empty()) {
      report(Error, "Missing value for option '%s'.", arg.c_str());
      return refused(request);
    }
    if (!request.panel_file.empty()) {
      report(Error, "Option '-panel-file' is given twice ('%s' and '%s').", request.panel_file.c_str(), value->c_str());
      return refused(request);
    }
    request.panel_file = *value;
    return OptionResult::Done;
  }
  if (s.name == "copies") {
    // The value is taken before the group check, so after "-copies 3" outside a group the "3" is
    // not read next as a file name.
    std::optional<std::string> value = option_value(args, index, s);
    if (!value) return refused(request);
    if (!in_group) {
      report(Error, "Option '%s' belongs to a design: give it after the design's '-design'.", arg.c_str());
      return refused(request);
    }
    std::optional<double> copies = read_option_number(*value, kCopies, std::string(s.name));
    if (!copies) return refused(request);
    // kCopies asks for a whole number, so the cast to int drops no fraction.
    request.designs.back().copies = static_cast<int>(*copies);
    request.designs.back().copies_given = true;
    return OptionResult::Done;
  }
  // Outside a group "-rotate" is no design option: nothing is returned and the caller's general
  // options read it as the run's turn.
  if (s.name == "rotate" && in_group) {
    std::optional<std::string> value = option_value(args, index, s);
    if (!value) return refused(request);
    Design& design = request.designs.back();
    if (!valid_rotation(*value, design.rotation)) {
      report(Error, "Unknown angle (must be '0', '90', '180' or '270') for option '%s' of a design.", arg.c_str());
      return refused(request);
    }
    design.rotation_given = true;
    return OptionResult::Done;
  }
  return std::nullopt;
}

// Before the first "-design" every file stays with the caller; after it, every file joins the last
// group.
bool take_design_file(const std::string& file, DesignRequest& request) {
  if (request.designs.empty()) return false;
  request.designs.back().files.push_back(file);
  return true;
}

bool check_design_request(const DesignRequest& request, const std::vector<std::string>& files,
                          const PanelSettings& settings) {
  bool fine = true;
  // take_design_file leaves no file loose once a group exists, so loose files beside groups came
  // before the first "-design"; only the first is named.
  if (!request.designs.empty() && !files.empty()) {
    report(Error, "File '%s' comes before the first '-design': every file belongs to a design's group.",
           files.front().c_str());
    fine = false;
  }
  if (!request.panel_file.empty() && (!request.designs.empty() || !files.empty())) {
    report(Error, "A panel file names the designs itself: no '-design' and no file beside '-panel-file'.");
    fine = false;
  }
  for (size_t i = 0; i < request.designs.size(); ++i) {
    if (request.designs[i].files.empty()) {
      report(Error, "Design %zu ('-design') names no file.", i + 1);
      fine = false;
    }
    // The break reports this clash once, and designs after it are not checked for a missing file.
    if (request.designs[i].copies_given && settings.grid_given) {
      report(Error, "Options '-copies' and '-grid' cannot be given together: the copies are laid out in rows.");
      fine = false;
      break;
    }
  }
  return fine;
}

namespace {

// One design entry of a panel file; false after an error naming the file and the entry.
bool read_design_entry(const JsonObject* entry, size_t index, const fs::path& folder, const std::string& path,
                       Design& design) {
  if (entry == nullptr) {
    report(Error, "Panel file '%s': design %zu is not an object.", path.c_str(), index + 1);
    return false;
  }
  // Every member name is checked before any is read, so a misspelt member fails the whole entry
  // rather than being ignored.
  for (size_t m = 0; m < json_object_count(entry); ++m) {
    const std::string_view name = json_object_name_at(entry, m);
    if (name != "files" && name != "copies" && name != "rotate") {
      report(Error, "Panel file '%s': design %zu has an unknown member '%s' (known: files, copies, rotate).",
             path.c_str(), index + 1, json_object_name_at(entry, m));
      return false;
    }
  }
  const JsonValue* files = json_object_find(entry, "files");
  std::vector<std::string> names;
  // "files" may be one string or a list of strings; any other type leaves names empty and is
  // refused below.
  if (json_type_of(files) == JsonTypeString) {
    names.emplace_back(json_as_string(files), json_string_length(files));
  } else if (const JsonArray* list = json_as_array(files)) {
    for (size_t f = 0; f < json_array_count(list); ++f) {
      const JsonValue* file = json_array_at(list, f);
      if (json_type_of(file) != JsonTypeString) {
        report(Error, "Panel file '%s': file %zu of design %zu is not a text.", path.c_str(), f + 1, index + 1);
        return false;
      }
      names.emplace_back(json_as_string(file), json_string_length(file));
    }
  }
  // A list with an empty name is refused like a missing list.
  if (names.empty() || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); })) {
    report(Error, "Panel file '%s': design %zu needs \"files\": a job file, a folder or a list of files.", path.c_str(),
           index + 1);
    return false;
  }
  for (const std::string& name : names) {
    const fs::path file(name);
    // Relative names are joined to the panel file's folder, e.g. "boards/p.json" naming "a.gtl"
    // gives "boards/a.gtl"; a panel file named without a folder leaves them as given.
    design.files.push_back(file.is_absolute() || folder.empty() ? name : (folder / file).string());
  }
  if (const JsonValue* copies = json_object_find(entry, "copies")) {
    const double n = json_as_number(copies);
    // The negated range test also fails a NaN, and the floor test refuses a value like 2.5.
    if (json_type_of(copies) != JsonTypeNumber || !(n >= 1 && n <= 100000) || n != std::floor(n)) {
      report(Error, "Panel file '%s': \"copies\" of design %zu must be a whole number from 1 to 100000.", path.c_str(),
             index + 1);
      return false;
    }
    design.copies = static_cast<int>(n);
    design.copies_given = true;
  }
  if (const JsonValue* rotate = json_object_find(entry, "rotate")) {
    const double a = json_as_number(rotate);
    if (json_type_of(rotate) != JsonTypeNumber || (a != 0 && a != 90 && a != 180 && a != 270)) {
      report(Error, "Panel file '%s': \"rotate\" of design %zu must be 0, 90, 180 or 270.", path.c_str(), index + 1);
      return false;
    }
    design.rotation = static_cast<int>(a);
    design.rotation_given = true;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Design>> read_panel_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report(Error, "Panel file '%s' cannot be opened.", path.c_str());
    return std::nullopt;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string text = bytes.str();
  // A UTF-8 byte-order mark at the start is dropped before parsing.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  JsonReadError error;
  JsonPtr document(json_read_text_commented(text.c_str(), &error));
  if (document == nullptr) {
    report(Error, "Panel file '%s' is not valid JSON: error at line %zu, column %zu: expected %s.", path.c_str(),
           error.line, error.column, error.expected);
    return std::nullopt;
  }
  const JsonObject* top = json_as_object(document.get());
  const JsonArray* list = json_object_find_array(top, "designs");
  // An empty list is refused the same as a missing one.
  if (list == nullptr || json_array_count(list) == 0) {
    report(Error, "Panel file '%s' has no \"designs\" list.", path.c_str());
    return std::nullopt;
  }
  // Checked after the list, so a file without "designs" reports that first.
  for (size_t m = 0; m < json_object_count(top); ++m) {
    if (std::string_view(json_object_name_at(top, m)) != "designs") {
      report(Error, "Panel file '%s' has an unknown member '%s' (known: designs).", path.c_str(),
             json_object_name_at(top, m));
      return std::nullopt;
    }
  }
  const fs::path folder = fs::path(path).parent_path();
  std::vector<Design> designs(json_array_count(list));
  for (size_t i = 0; i < designs.size(); ++i) {
    // The entries are read in order and the first bad one ends the read, so one message names it.
    if (!read_design_entry(json_array_at_object(list, i), i, folder, path, designs[i])) return std::nullopt;
  }
  return designs;
}

std::optional<std::vector<std::string>> design_files(const Design& design) {
  std::vector<std::string> files;
  for (const std::string& name : design.files) {
    std::error_code failure;
    // With an error code, a name that does not exist or cannot be examined counts as no folder and
    // passes through unchanged.
    if (!fs::is_directory(name, failure)) {
      files.push_back(name);
      continue;
    }
    std::vector<std::string> inside;
    std::vector<std::string> jobs;
    // failure both ends the loop and is checked after it, so an error opening the folder, stepping
    // it or examining an entry drops the design with one message.
    for (fs::directory_iterator it(name, failure), end; !failure && it != end; it.increment(failure)) {
      const std::string base = it->path().filename().string();
      if (base.starts_with('.') || !it->is_regular_file(failure)) continue;
      inside.push_back(it->path().string());
      // The suffix is compared without regard to case, and the length test keeps substr in range.
      if (base.size() > 7 && equals_ignore_case(std::string_view(base).substr(base.size() - 7), ".gbrjob")) {
        jobs.push_back(it->path().string());
      }
    }
    if (failure) {
      report(Error, "Folder '%s' cannot be read: %s.", name.c_str(), failure.message().c_str());
      return std::nullopt;
    }
    // Sorting makes the file order independent of the directory's listing order, and makes the two
    // job files named below the first two by name.
    std::sort(inside.begin(), inside.end());
    std::sort(jobs.begin(), jobs.end());
    // E.g. a folder holding a.gbrjob and b.gbrjob is refused, naming both.
    if (jobs.size() > 1) {
      report(Error, "Folder '%s' holds %zu job files ('%s', '%s'): name the design's job file instead.", name.c_str(),
             jobs.size(), jobs[0].c_str(), jobs[1].c_str());
      return std::nullopt;
    }
    if (inside.empty()) {
      report(Error, "Folder '%s' holds no file.", name.c_str());
      return std::nullopt;
    }
    // A job file lists the board's files; the rest of the folder may hold anything.
    if (jobs.size() == 1) {
      files.push_back(jobs[0]);
    } else {
      files.insert(files.end(), inside.begin(), inside.end());
    }
  }
  return files;
}

std::optional<std::vector<Design>> requested_designs(const DesignRequest& request) {
  // A panel file takes the place of the groups; check_design_request has already refused the two
  // together.
  if (!request.panel_file.empty()) return read_panel_file(request.panel_file);
  return request.designs;
}

bool apply_single_design(const Design& design, PanelSettings& settings, std::vector<std::string>& files) {
  // Checked again here because designs read from a panel file never pass through
  // check_design_request's loop.
  if (design.copies_given && settings.grid_given) {
    report(Error, "Options '-copies' and '-grid' cannot be given together: the copies are laid out in rows.");
    return false;
  }
  std::optional<std::vector<std::string>> named = design_files(design);
  if (!named) return false;
  files = std::move(*named);
  // The copies become one row, e.g. copies 4 gives 4 columns by 1 row, marked as a given grid.
  if (design.copies_given) {
    settings.columns = design.copies;
    settings.rows = 1;
    settings.grid_given = true;
  }
  if (design.rotation_given) {
    settings.rotation = design.rotation;
    settings.rotation_given = true;
  }
  return true;
}

std::optional<int> settle_designs(const DesignRequest& request, std::vector<std::string>& files,
                                  PanelSettings& settings, std::vector<Design>& designs) {
  std::optional<std::vector<Design>> named = requested_designs(request);
  bool fine = named.has_value();
  if (fine) {
    designs = std::move(*named);
    // Only a single design is folded into the settings and files; several stay in designs, and
    // none leaves both untouched.
    if (designs.size() == 1) fine = apply_single_design(designs.front(), settings, files);
  }
  if (!fine) {
    report_processing_aborted();
    return 1;
  }
  // No exit code means the run goes on.
  return std::nullopt;
}

int design_rotation(const Design& design, const PanelSettings& settings) {
  // E.g. a design's rotate 90 beside a run-wide 180 gives 90.
  return design.rotation_given ? design.rotation : settings.rotation;
}

std::string design_name(const Design& design, size_t index) {
  // The first name as given, before any folder is expanded.
  if (!design.files.empty()) return design.files.front();
  return "design " + std::to_string(index + 1);
}

}  // namespace kestrow
