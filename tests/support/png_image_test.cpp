/*
 * Tests the PNG reader and the agreement measure on inputs built in code. The inputs are a
 * hand-made 2 × 2 file holding one stored DEFLATE block, a fixed-Huffman zlib stream, truncated
 * and damaged bytes, and one-row pictures with dark pixels at chosen places.
 */
#include "support/png_image.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrow {
namespace {

// Length big-endian, then type and body, then four zero bytes in place of the checksum.
std::string chunk(const std::string& type, const std::string& body) {
  std::string out;
  for (int shift : {24, 16, 8, 0}) out += static_cast<char>((body.size() >> shift) & 0xff);
  return out + type + body + std::string(4, '\0');  // the checksum is not checked
}

/// A 2 × 2 RGB picture whose rows use the Sub and Up filters, in one stored DEFLATE block.
std::string tiny_png() {
  std::string raw;
  raw += '\1';                                        // Sub
  raw += std::string("\x10\x20\x30\x01\x01\x01", 6);  // (16,32,48), then +1 each
  raw += '\2';                                        // Up
  raw += std::string("\x01\x02\x03\x00\x00\x00", 6);
  // After the two header bytes that inflate_zlib skips comes one stored block: a byte with the
  // final bit set and type 0, then the length as a low byte and a zero high byte, then its
  // complement. raw is 14 bytes, so one byte holds the length.
  std::string zlib = std::string("\x78\x01", 2) + '\x01' + static_cast<char>(raw.size()) + '\0' +
                     static_cast<char>(~raw.size() & 0xff) + '\xff' + raw;
  // decode_png reads width and height from bytes 0 to 7, bit depth from byte 8, colour type from
  // byte 9 and interlacing from byte 12.
  std::string header("\0\0\0\x02\0\0\0\x02\x08\x02\0\0\0", 13);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", "");
}

TEST(PngImage, DecodesFiltersAndStoredBlocks) {
  auto image = decode_png(tiny_png());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  // Every pixel gets alpha 255 because the file has no alpha. Under Up, the second row's first
  // pixel, 17, 34, 51, is the 16, 32, 48 above it plus that row's first three bytes.
  const std::vector<uint8_t> expected{16, 32, 48, 255, 17, 33, 49, 255, 17, 34, 51, 255, 17, 33, 49, 255};
  EXPECT_EQ(image->rgba, expected);
}

TEST(PngImage, InflatesFixedHuffmanBlocks) {
  // "abcabcabc" compressed with fixed codes: three literals and one back reference.
  const std::string stream("\x78\x9c\x4b\x4c\x4a\x4e\x04\x23\x00\x11\x3d\x03\x73", 13);
  auto out = inflate_zlib(stream);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), "abcabcabc");
}

TEST(PngImage, DamagedFilesAreRefused) {
  std::string png = tiny_png();
  // Cut 0 has no signature, and cut 8 has no IHDR. Cut 20 truncates the IHDR chunk, and cut 40
  // leaves no whole IDAT, so no data is inflated. Cutting 13 bytes drops IEND and leaves the IDAT
  // chunk one byte short.
  for (size_t cut : {0ul, 8ul, 20ul, 40ul, png.size() - 13}) EXPECT_FALSE(decode_png(png.substr(0, cut))) << cut;
  EXPECT_FALSE(inflate_zlib(std::string("\x78\x9c\xff\xff\xff", 5)));
}

TEST(PngImage, DarkPixelsAgreeWithinTheRadius) {
  auto picture = [](std::initializer_list<std::pair<int, int>> dark) {
    // An 8 × 1 picture of opaque white; each pair names a pixel made black with the given alpha.
    PngImage image{8, 1, std::vector<uint8_t>(8 * 4, 255)};
    for (auto [x, alpha] : dark) {
      image.rgba[x * 4] = image.rgba[x * 4 + 1] = image.rgba[x * 4 + 2] = 0;
      image.rgba[x * 4 + 3] = static_cast<uint8_t>(alpha);
    }
    return image;
  };
  PngImage a = picture({{1, 255}, {2, 255}});
  EXPECT_EQ(dark_pixel_agreement(a, picture({{3, 255}, {4, 255}}), 2), 1.0);
  // At radius 2, a's pixel 2 reaches 4 but pixel 1 does not, giving 1/2; the other picture's pixel
  // 4 reaches 2, giving 1. The minimum is 0.5.
  EXPECT_EQ(dark_pixel_agreement(a, picture({{4, 255}}), 2), 0.5);  // pixel 1 is three away
  EXPECT_EQ(dark_pixel_agreement(a, picture({{4, 255}}), 1), 0.0);
  // Alpha 0 leaves no dark pixels in the second picture, so a's share is 0 while the other share
  // is 1.
  EXPECT_EQ(dark_pixel_agreement(a, picture({{1, 0}, {2, 0}}), 2), 0.0);  // transparent black is white
  EXPECT_EQ(dark_pixel_agreement(picture({}), picture({}), 2), 1.0);
}

}  // namespace
}  // namespace kestrow
