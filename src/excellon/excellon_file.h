#pragma once
// Recognising, reading and normalising Excellon drill files.

#include <optional>
#include <string>

#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/units.h"

namespace kestrow {

/// Whether the file's content looks like an Excellon drill file.
bool excellon_is_drill_file(const std::string& path);

/// As above, from the file's bytes (`bytes`: the whole file or at least its start); `path` is the file's
/// name, which decides only a file of holes without any tool.
bool excellon_is_drill_file(std::string_view path, std::string_view bytes);

/// Reads a drill file into `store` (at the back); `file_function` is the job file's entry, or
/// nothing. False after an error message.
bool excellon_load(LayerStore& store, const std::string& path, const std::optional<std::string>& file_function);

/// As above, from the input as opened once (`input`, read whole here, whose bytes become the file's
/// source); an input that could not be read is reported as a file that could not be opened.
bool excellon_load(LayerStore& store, const std::string& path, InputBytes input,
                   const std::optional<std::string>& file_function);

struct DrillBoard;

/// Rewrites the file to decimal coordinates with one unit statement, its tool definitions in the header;
/// a format the file does not declare is decided from the board's pads and outline when `board` knows them.
/// False when the run cannot go on.
bool excellon_normalise(LayerFile& drill, DrillBoard* board = nullptr);

/// The unit of a drill file: Unit::MM, Unit::Inch or Unit::None.
Unit excellon_unit(const LayerFile& drill);

}  // namespace kestrow
