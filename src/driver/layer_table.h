#pragma once
// The layer table: every input file of a run with the layer it was given and how that was decided, shown
// on standard output before anything is written, so that the layer map can be checked.

#include <string>
#include <vector>

#include "layers/layer_store.h"

namespace kestrow {

/// One input file of the run in the order the run met it: a layer file of the store, or a file that is no
/// layer (a placement file, the job file, a file left out) with what it is and how that was told.
struct InputRow {
  const LayerFile* layer = nullptr;  // the store's file, when it is a layer
  std::string name;                  // otherwise: the file as named
  std::string kind;                  // otherwise: "placement", "job file", "left out"
  std::string decided_by;            // otherwise: "content" or "name"
};

/// Appends rows for the files of `store` that joined it since `seen` files had been met (LayerFile
/// sequence numbers from `seen` on), in the order they were met; `seen` moves past them.
void add_new_layer_rows(const LayerStore& store, size_t& seen, std::vector<InputRow>& rows);

/// Zuken numbers its copper layers from the top ("Conductive-1"): the highest number of the set, read
/// as an inner layer by its name alone, is the bottom.
void settle_numbered_copper(LayerStore& store);

/// The table's lines, without line ends: a header line, then one line per row, in aligned columns
/// (file, kind, side, function, decided by).
std::vector<std::string> layer_table_lines(const std::vector<InputRow>& rows);

/// Shows the layer table as information lines.
void report_layer_table(const std::vector<InputRow>& rows);

}  // namespace kestrow
