#pragma once
// The layer function that a file's name implies under the naming conventions of the CAD tools, for files
// that say nothing about their function themselves.

#include <optional>
#include <string>
#include <string_view>

namespace kestrow {

/// A file function taken from a file name, with the convention that gave it (for the information line
/// that lets a user check the layer map).
struct NameFunction {
  std::string function;    // e.g. "Copper,L*,Top,Signal"
  std::string convention;  // e.g. "KiCad"
};

/// The function of a Gerber layer by its name: the extension table first (".gtl", ".gko", ...), then the
/// numbered Protel extensions, the layer words of gEDA, DipTrace, Eagle's CAM jobs and OSH Park, and the
/// layer marks of KiCad and Proteus. Nothing when no convention knows the name.
std::optional<NameFunction> gerber_function_from_name(std::string_view path);

/// The function of a drill file by its name: non-plated for "npth", "nonplated", "non-plated",
/// "non_plated", "unplated" or the extension ".npt"; plated for a "pth" that follows no letter or for
/// "plated-drill"; nothing otherwise.
std::optional<NameFunction> drill_function_by_name(std::string_view path);

/// The part of a path after its last "/" or "\", or after the "<archive>.zip:" of an archive member's name.
std::string_view base_name_of(std::string_view path);

}  // namespace kestrow
