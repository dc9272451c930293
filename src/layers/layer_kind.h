#pragma once
// The layer function of a file as a small code, which decides the panel features the layer receives.

#include <optional>
#include <string>

namespace kestrow {

/// The layer function of a file.
enum LayerKind {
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

/// The LayerKind of a file-function text such as "Copper,L1,Top"; Undetermined when absent or unknown.
int layer_kind_of(const std::optional<std::string>& file_function);

}  // namespace kestrow
