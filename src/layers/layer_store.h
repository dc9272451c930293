#pragma once
// The layer store: every input file held whole in memory as a list of statements.
//
// A loaded file keeps its bytes in one buffer (`source`); a statement is a view into it, or into the file's
// arena for statements the program inserts or rewrites. The statement list is a vector of such views, so a
// file of a million statements costs one allocation for its bytes and one for its list.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/big_buffer.h"
#include "layers/output_file.h"
#include "layers/text_arena.h"

namespace kestrow {

/// What kind of file a LayerFile holds.
enum class FileType { Gerber = 1, Drill = 2 };

/// Where a file's function came from, in the order of precedence of the rules that did not give it by hand.
enum class FunctionSource {
  None = 0,
  Attribute,         // the file's own "%TF.FileFunction" attribute ("; #@! TF.FileFunction" in a drill file)
  JobFile,           // the job file's entry for the file
  LayerName,         // an "%LN" layer name
  ImageName,         // an "%IN" image name
  AttributeComment,  // a 'G04 #@! TF.FileFunction' comment
  HeaderComment,     // a CAD tool's header comment that names the layer (`named_by` says which tool)
  PlatingComment,    // a drill file's ";TYPE=PLATED" / ";TYPE=NON_PLATED" comments
  Name,              // a naming convention of a CAD tool (`named_by` says which)
  Option,            // set by hand on the command line
  Assumed,           // a drill file without any plating mark, taken as plated
};

/// One statement (Gerber) or one line (Excellon), without its line end.
struct LayerLine {
  std::string_view text;
};

/// A file's statements in order; a large file's list is one of the run's big buffers.
using LayerLines = std::vector<LayerLine, BigAllocator<LayerLine>>;

/// An input file held as an ordered list of statements; the first `header_count` form its header.
struct LayerFile {
  std::string name;     // the path as given
  size_t sequence = 0;  // the order in which the run met the file: the store's own order is by type
  FileType type = FileType::Gerber;
  std::optional<std::string> file_function;  // e.g. "Copper,L*,Top,Signal"; absent when unknown
  FunctionSource function_source = FunctionSource::None;
  std::string named_by;    // the naming convention, for FunctionSource::Name
  int plating_marks = 0;   // drill files: the ";TYPE=" comments seen (1 non-plated, 2 plated)
  int drill_decimals = 0;  // drill files: the decimals coordinates are written with; 0: the unit's usual
  size_t header_count = 0;
  LayerLines lines;
  FileBytes source;  // the file's bytes; views in `lines` may point into it
  TextArena arena;   // texts inserted or rewritten by the program

  /// Copies `text` into the file's arena; the view stays valid as long as the file lives.
  std::string_view keep(std::string_view text) { return arena.store(text); }
};

/// Every input file of one run. The run owns it and hands it to the loaders, the analysis and the output
/// pass. Store order: all Gerber files (most recently created first), then the other files in creation
/// order. Each file lives at a fixed address until the store is cleared or destroyed.
class LayerStore {
 public:
  /// Makes an empty LayerFile and links it into the store: Gerber files at the front, others at the back.
  LayerFile* create(std::string_view name, FileType type);

  /// The LayerFile at `index` in store order, or nullptr past the end.
  LayerFile* at(size_t index) const { return index < files_.size() ? files_[index].get() : nullptr; }

  /// The number of files in the store.
  size_t size() const { return files_.size(); }

  /// The first LayerFile whose name equals `name` ignoring letter case, or nullptr.
  LayerFile* find(std::string_view name) const;

  /// Moves every file of `other` into this store, placed as if each had been created here after the files
  /// already in it, in the order it was created there; `other` is left empty. Files loaded on their own
  /// into stores of their own join the run's store this way.
  void take(LayerStore& other);

  /// Removes `file` from the store and releases it; nothing happens when it is not in the store.
  void remove(const LayerFile* file);

  /// Releases every LayerFile and empties the store.
  void clear() { files_.clear(); }

 private:
  std::vector<std::unique_ptr<LayerFile>> files_;
  size_t next_sequence_ = 0;
};

/// Inserts a copy of `text` before the statement at index `before` (at the end when `before` is not a
/// statement index); the header grows by one when fewer than `header_count` statements precede the
/// insertion point. Returns the new statement's index.
size_t insert_line(LayerFile& file, size_t before, std::string_view text);

/// Appends a copy of `text`; the header count is left alone.
void append_line(LayerFile& file, std::string_view text);

/// Removes the statement at `index`; false when there is none. The header count is left alone.
bool remove_line(LayerFile& file, size_t index);

/// Removes every statement; the header count is left alone.
void clear_lines(LayerFile& file);

/// Writes the header statements, each followed by "\r\n"; false when a write failed.
bool write_header(OutputFile& out, const LayerFile& file);

/// Reads a whole file, or the archive member of that name, into `bytes`; false, with errno telling why,
/// when it cannot be opened or read, or is not a regular file (a directory, FIFO, device or socket is never
/// read: see InputFile).
bool read_file_bytes(const std::string& path, std::string& bytes);
bool read_file_bytes(const std::string& path, FileBytes& bytes);

/// Reads at most the first `limit` bytes of a file into `head`, on the terms of read_file_bytes.
bool read_file_head(const std::string& path, size_t limit, std::string& head);

}  // namespace kestrow
