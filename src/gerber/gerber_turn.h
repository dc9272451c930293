#pragma once
// Turning a Gerber layer counterclockwise by a quarter, half or three-quarter turn about the file's origin,
// statement by statement: coordinates and arc offsets, step-and-repeat blocks, standard apertures and aperture
// macros. The panel is then laid out from the turned board as from any other.
//
// Coordinates are turned as text (a sign moved, never a digit changed), so the format and unit stay the
// input's and no value is rounded; only a step-and-repeat block, whose steps must stay positive, moves its
// contents by whole steps.

#include <string>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// Whether `degrees` is a turn this module makes: 90, 180 or 270.
bool is_quarter_turn(int degrees);

/// Turns every statement of `layer` (header and body) by `degrees` (90, 180 or 270) counterclockwise. False
/// after an error message naming the file: a statement whose turn cannot be written exactly (an image
/// transformation of the deprecated kind, an unknown macro primitive or word, a coordinate beyond 32 bits).
bool turn_gerber_layer(LayerFile& layer, int degrees);

/// The turned form of one aperture macro statement ("%AM...*%"): each primitive turned about the macro's
/// origin, by its rotation parameter plus the angle (a circle by its centre), expressions kept. Nothing when
/// a primitive is not one of the standard ones.
bool turn_macro_statement(std::string_view statement, int degrees, std::string& turned);

/// The turned form of one aperture definition ("%ADD...*%"); false when its template cannot be turned.
bool turn_aperture_statement(std::string_view statement, int degrees, std::string& turned);

}  // namespace kestrow
