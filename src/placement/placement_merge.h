#pragma once
// Merging the placement files of several designs on one panel: one panel file per kind of file (a top file,
// a bottom file, a file of both sides), named after and written in the format of the first design's file,
// with every other design's parts of its sides carried over into that format.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "placement/placement_file.h"
#include "placement/placement_writer.h"

namespace kestrow {

/// A placement file with the name it is reported by.
struct PlacementMergeFile {
  std::string_view name;
  const PlacementFile* file = nullptr;
};

/// One design's placement files and its copies on the panel.
struct PlacementMergeDesign {
  std::vector<PlacementMergeFile> files;
  std::vector<PlacementOffset> copies;  // where each copy lies relative to the design's own board (mm)
  std::vector<size_t> copy_numbers;     // each copy's number on the panel, from 1: {n} of the pattern
};

/// Why the merge cannot be written: the file and its line (1-based; 0 when it is not one line's fault).
struct PlacementMergeError {
  std::string file;
  size_t line = 0;
  std::string reason;
};

/// Rows of one file of another design that go into a merged file: those of the sides marked.
struct PlacementMergeSource {
  size_t design = 0;
  size_t file = 0;
  bool top = false;
  bool bottom = false;
};

/// One merged panel file: the design and file whose name and format it takes, whose own parts come first,
/// then the sources' parts, design by design, each design copy by copy.
struct PlacementMergeOutput {
  size_t design = 0;
  size_t file = 0;
  std::vector<PlacementMergeSource> sources;
};

/// The merged files, or why the designs' parts cannot all be carried over.
struct PlacementMergePlan {
  std::vector<PlacementMergeOutput> outputs;
  std::optional<PlacementMergeError> error;
};

/// Which sides a file holds, as a mask: 1 top, 2 bottom. The side the file names, else its parts' sides;
/// a file without parts the side its name says ("bottom", "back", "top", "front"), else both when it has a
/// side column, else top (as its parts would be read).
unsigned placement_file_sides(const PlacementMergeFile& file);

/// Plans the merged files. The first design with parts in its placement files (or with placement files at
/// all, when none has parts) sets the files and their formats. Each of its files takes the sides it holds,
/// and a side none of them holds goes to its first file with a side column. From every other design each
/// file takes, per side, one file holding that side: the one of the same sides and format where there is
/// one. A part whose side no file takes, or a file that takes parts but has no row to write them after (its
/// own, or one of a file of the same design with the same columns), is an error.
PlacementMergePlan plan_placement_merge(const std::vector<PlacementMergeDesign>& designs);

/// Writes one merged file: its own head, its own parts once per copy as write_placement_to writes them, the
/// sources' parts in its format (each field by its column's meaning; coordinates converted into its unit
/// and moved by the copy's offset), then each fiducial on a side the file has parts of, then its tail.
/// With no sources the bytes are write_placement_to's. Why it cannot be written, or nothing; on failure the
/// pieces already handed out are no complete file.
std::optional<PlacementMergeError> write_merged_placement_to(const std::vector<PlacementMergeDesign>& designs,
                                                             const PlacementMergeOutput& output,
                                                             const std::vector<PlacementFiducial>& fiducials,
                                                             std::string_view pattern, const PlacementSink& put);

}  // namespace kestrow
