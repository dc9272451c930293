#pragma once
// The layer function of a file as one of a fixed set of kinds, which decides the panel features the layer
// receives.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

/// The layer function of a file.
enum class LayerKind {
  Undetermined = 0,
  Profile = 1,
  CopperTop = 2,
  CopperBottom = 3,
  CopperInner = 4,
  SoldermaskTop = 5,
  SoldermaskBottom = 6,
  LegendTop = 7,
  LegendBottom = 8,
  PasteTop = 9,
  PasteBottom = 10,
  PlatedDrill = 11,
  NonPlatedDrill = 12,
};

/// The number of LayerKind values, for tables indexed by kind.
constexpr size_t kLayerKindCount = 13;

/// The LayerKind of a file-function text such as "Copper,L1,Top"; Undetermined when absent or unknown.
LayerKind layer_kind_of(const std::optional<std::string>& file_function);

/// The value of a "%TF.FileFunction" statement: the text after the attribute name without one leading ","
/// and without the closing "*%" (e.g. "Copper,L1,Top").
std::string file_function_from_attribute(std::string_view statement);

/// The value of a 'G04 #@! TF.FileFunction,...*' comment, in which tools without attribute output write
/// the attribute; nothing for any other statement.
std::optional<std::string> file_function_from_comment(std::string_view statement);

/// The file function that an older "%LN" layer-name statement implies, or nothing when its name is not
/// one of the known ones.
std::optional<std::string> file_function_from_layer_name(std::string_view statement);

/// The file function that a Gerber file name's extension implies (".gtl", ".gko", ...), or nothing.
std::optional<std::string> file_function_from_extension(std::string_view path);

}  // namespace kestrow
