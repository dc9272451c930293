#pragma once
// Reading the pixels of simple PNG files, for tests that compare pictures.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrow::preview {

/// An image as 8-bit RGBA, row by row from the top.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Decodes a non-interlaced PNG of 8 bits per channel (grey, grey + alpha, RGB or RGBA), which is what
/// picture exporters write. None for anything else or a damaged file.
std::optional<PngImage> decode_png(std::string_view bytes);

/// The zlib stream `bytes` inflated; none when it is damaged.
std::optional<std::vector<uint8_t>> inflate_zlib(std::string_view bytes);

}  // namespace kestrow::preview
