#pragma once
// Reading Gerber files into the layer store, and the facts of their headers.

#include <optional>
#include <string>

#include "gerber/drawing_state.h"
#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/units.h"

namespace kestrow {

/// Reads a Gerber file whole into `store`, counts its header and captures its file function
/// (`file_function` is the job file's entry, or nothing). False after an error message.
bool load_gerber_file(LayerStore& store, const std::string& path, const std::optional<std::string>& file_function);

/// As above, from the input as opened once (`input`, read whole here, whose bytes become the layer's
/// source); an input that could not be read is reported as a file that could not be opened.
bool load_gerber_file(LayerStore& store, const std::string& path, InputBytes input,
                      const std::optional<std::string>& file_function);

/// Cuts the `source` of a layer without statements into statements: counts the header and captures the file
/// function from the statements (not from the name). False, after an error message naming the layer and the
/// statement, when a number does not fit its 32-bit value; the statements before it are kept.
bool read_gerber_source(LayerFile& layer);

/// Takes a copy of `bytes` as the source of a layer without statements and cuts it, as read_gerber_source.
bool read_gerber_statements(LayerFile& layer, std::string_view bytes);

/// Whether the statements of a layer look like a Gerber file at all: the first begins with a Gerber
/// command letter or "%", and at least one ends as a Gerber statement ends.
bool is_gerber_content(const LayerFile& layer);

/// Whether a file's first bytes (`head`) may begin a Gerber file: its first statement begins as
/// is_gerber_content asks (or the file begins with a byte order mark, which the reader then refuses). A
/// file that does not is no Gerber file, whatever follows.
bool begins_as_gerber(std::string_view head);

/// The unit of a Gerber layer: Unit::MM, Unit::Inch or Unit::None.
Unit gerber_unit(const LayerFile& layer);

/// The count of decimal digits of the layer's coordinates (1 to 9), or 0 when the format is missing.
int gerber_decimals(const LayerFile& layer);

/// gerber_decimals without its messages, for the steps that run once per board or after the analysis has
/// reported a bad format already.
int gerber_decimals_quiet(const LayerFile& layer);

/// The grid of a Gerber layer: its unit and its decimals (gerber_decimals, with its messages).
inline Grid gerber_grid(const LayerFile& layer) { return Grid{gerber_unit(layer), gerber_decimals(layer)}; }

/// The interpolation mode the body starts in: the last one the header sets, linear when it sets none.
Interpolation initial_interpolation(const LayerFile& layer);

/// The D-code of a circle aperture of the header whose diameter is within `tolerance_mm`, or 0.
int find_circle_aperture(const LayerFile& layer, double diameter_mm, double tolerance_mm);

/// Inserts a circle aperture definition into the header (wrapped in an aperture-function attribute when
/// `aperture_function` is given) and returns its D-code.
int add_circle_aperture(LayerFile& layer, double diameter_mm, const char* aperture_function);

}  // namespace kestrow
