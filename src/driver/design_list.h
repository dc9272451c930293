#pragma once
// The designs of a panel: each a job file, a folder or a list of files, with its number of copies and its
// turn. They are named on the command line ("-design" starts each one's group) or in a panel file (JSON)
// that a user keeps with the order; both give the same list.

#include <optional>
#include <string>
#include <vector>

#include "driver/options.h"
#include "panel/settings.h"

namespace kestrow {

/// One design of the panel as named.
struct Design {
  std::vector<std::string> files;  // a job file, a folder, or the layer files, as given
  int copies = 1;
  bool copies_given = false;
  int rotation = 0;  // counterclockwise, degrees
  bool rotation_given = false;
};

/// The designs the command line names: its "-design" groups, or the panel file to read them from.
struct DesignRequest {
  std::vector<Design> designs;  // one per "-design", in the order given
  std::string panel_file;       // "-panel-file": the designs are read from it
  bool wrong = false;           // a design option was refused (reported)
};

/// Reads args[index] when it is a design option ("-design", "-panel-file", and "-copies" and "-rotate"
/// inside a design's group; one dash or two), moving `index` past a value taken from the next argument.
/// Nothing when args[index] is no design option: the caller reads it as any other.
std::optional<OptionResult> handle_design_option(const std::vector<std::string>& args, size_t& index,
                                                 DesignRequest& request);

/// Whether a file name on the command line belongs to the current design's group (it is then added).
bool take_design_file(const std::string& file, DesignRequest& request);

/// The checks once the whole command line is read: files before the first "-design", a panel file beside
/// "-design" groups or files, a design without files, "-copies" beside "-grid". False after an error.
bool check_design_request(const DesignRequest& request, const std::vector<std::string>& files,
                          const PanelSettings& settings);

/// The designs of a panel file, relative paths taken from the panel file's folder; nothing after an
/// error naming the file and what is wrong in it.
std::optional<std::vector<Design>> read_panel_file(const std::string& path);

/// The files a design stands for: a folder becomes its one job file, or else every file in it by name
/// (hidden files left out); anything else stays as given. Nothing after an error naming the folder.
std::optional<std::vector<std::string>> design_files(const Design& design);

/// The designs to panelize: the "-design" groups, or the panel file's; an empty list when neither was given
/// (the files of the command line are the one board). Nothing after an error.
std::optional<std::vector<Design>> requested_designs(const DesignRequest& request);

/// A run of one design is the run of one board: the design's files become `files`, its copies one row
/// (the grid's columns), its turn the run's. False after an error ("-copies" beside "-grid").
bool apply_single_design(const Design& design, PanelSettings& settings, std::vector<std::string>& files);

/// The designs named by "-design" groups or a panel file, into `designs`; one design is the run of one
/// board (apply_single_design). Returns an exit code when the run ends here (reported).
std::optional<int> settle_designs(const DesignRequest& request, std::vector<std::string>& files,
                                  PanelSettings& settings, std::vector<Design>& designs);

/// A design's turn: its own, else the one "-rotate" gave before the first group, else none.
int design_rotation(const Design& design, const PanelSettings& settings);

/// How a design is named in messages: its first file as given, or "design <n>" (from 1) without one.
std::string design_name(const Design& design, size_t index);

}  // namespace kestrow
