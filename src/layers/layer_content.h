#pragma once
// The layer a Gerber file's own statements name when it carries no file function: the image name that
// TARGET 3001! and older tools write ("%IN"), and the header comments in which CAD tools name the layer
// ("G04 Layer: ETCH/TOP*" in Allegro's artwork films, "G04 Layer : EtchLayer2Bottom.gdo*" in Mentor's).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_name.h"

namespace kestrow {

/// The function an "%IN" image name implies: TARGET 3001!'s "%IN<n>=<name>(X.<ext>)*%" by its extension,
/// or an image named after a layer file ("%IN\\server\board.SMT*%") by the naming conventions. Nothing
/// for any other name or statement.
std::optional<NameFunction> function_from_image_name(std::string_view statement);

/// The value of a "G04 Layer: <name>*" header comment (blanks allowed around the ":"), or nothing.
std::optional<std::string_view> header_layer_comment(std::string_view statement);

/// The function that a file's "G04 Layer:" comments name together: Allegro's class/subclass lists
/// ("ETCH/TOP", "PIN/TOP", "BOARD GEOMETRY/OUTLINE", ...) when they agree on one layer, or a layer file
/// name by the naming conventions. Nothing when they name no layer, or several.
std::optional<NameFunction> function_from_header_layers(const std::vector<std::string>& layers);

}  // namespace kestrow
