#pragma once
// Helpers for the drill tests: fixture paths and drill files built from statements.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "layers/layer_store.h"

namespace kestrow {

/// The path of a file in tests/fixtures/drill.
inline std::string drill_fixture(std::string_view name) {
  const char* root = std::getenv("KESTROW_SOURCE_DIR");
  std::string here = __FILE__;
  std::string base = root != nullptr ? std::string(root) : here.substr(0, here.rfind('/')) + "/../..";
  return base + "/tests/fixtures/drill/" + std::string(name);
}

/// A drill file in `store` holding `lines`, the first `header_count` of them its header.
inline LayerFile& make_drill(LayerStore& store, std::initializer_list<std::string_view> lines, size_t header_count,
                             std::string_view name = "board.drl") {
  LayerFile* file = store.create(name, FileType::Drill);
  for (std::string_view line : lines) append_line(*file, line);
  file->header_count = header_count;
  return *file;
}

}  // namespace kestrow
