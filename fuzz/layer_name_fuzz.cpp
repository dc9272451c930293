// Feeds arbitrary bytes through the readers that name a file's layer: the naming conventions of the CAD
// tools (file names, drill plating marks), the layer and image names and header comments inside a file,
// and the test for files that are no layers. The first line is the name, the rest the content.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_content.h"
#include "layers/layer_kind.h"
#include "layers/layer_name.h"
#include "layers/non_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrow;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t newline = bytes.find('\n');
  const std::string_view name = bytes.substr(0, newline);
  const std::string_view content = newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1);

  if (auto named = gerber_function_from_name(name)) {
    if (layer_kind_of(named->function) == LayerKind::Undetermined || named->convention.empty()) __builtin_trap();
  }
  drill_function_by_name(name);
  non_layer_kind(name, content);

  // Every line of the content as a statement.
  std::vector<std::string> header_layers;
  size_t pos = 0;
  while (pos <= content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view statement = content.substr(pos, end - pos);
    file_function_from_layer_name(statement);
    if (auto image = function_from_image_name(statement)) {
      if (layer_kind_of(image->function) == LayerKind::Undetermined) __builtin_trap();
    }
    if (auto layer = header_layer_comment(statement)) header_layers.emplace_back(*layer);
    pos = end + 1;
  }
  if (auto named = function_from_header_layers(header_layers)) {
    if (layer_kind_of(named->function) == LayerKind::Undetermined) __builtin_trap();
  }
  return 0;
}
