#pragma once
// For tests that compare pictures: the pixels of simple PNG files, read without any library.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrow {

/// An image as 8-bit RGBA, row by row from the top.
struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Decodes a non-interlaced PNG of 8 bits per channel (grey, grey + alpha, RGB or RGBA), which is what
/// picture exporters write. None for anything else or a damaged file.
std::optional<PngImage> decode_png(std::string_view bytes);

/// How well the dark pixels of two pictures of the same window agree: each picture's dark pixels (luminance
/// below half, transparency taken as white) that have a dark pixel of the other within `radius` pixels, as a
/// share of its dark pixels; the smaller of the two shares (1 when neither has any). Two renderers round
/// edges and the window to whole pixels differently, and thin lines would otherwise be judged by that
/// rounding alone.
double dark_pixel_agreement(const PngImage& a, const PngImage& b, int radius);

/// The zlib stream `bytes` inflated; none when it is damaged.
std::optional<std::vector<uint8_t>> inflate_zlib(std::string_view bytes);

}  // namespace kestrow
