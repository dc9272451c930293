/*
 * Decodes small PNG files into RGBA pixels for tests, and scores how closely the dark pixels of
 * two pictures agree. decode_png walks the chunks and joins the IDAT bodies. It passes them to
 * inflate_zlib, a small DEFLATE decoder in which BitReader feeds Huffman tables to inflate_block.
 * It then undoes each row's filter and widens grey, grey with alpha, and RGB to RGBA.
 * dark_pixel_agreement thresholds both images with dark_pixels and keeps the smaller of
 * matched_share taken in each direction.
 */
#include "support/png_image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace kestrow {
namespace {

/// Reads a DEFLATE stream bit by bit, least significant bit first.
struct BitReader {
  std::string_view bytes;
  // Index of the next byte not yet loaded into buffer.
  size_t at = 0;
  // Bits loaded but not yet consumed, the oldest in the lowest place; count says how many are
  // valid.
  uint32_t buffer = 0;
  int count = 0;
  // Sticky once input runs out, so callers may do several reads and check it once afterwards.
  bool failed = false;

  // Loads whole bytes above the held bits until n are there, then hands out the low n. Asking for
  // 0 bits reads nothing and returns 0. Callers ask for at most 13 bits, so count stays below 21
  // and the shift fits in 32 bits. After a call, fewer than 8 bits are left, all from the last
  // byte loaded.
  uint32_t bits(int n) {
    while (count < n) {
      if (at >= bytes.size()) {
        failed = true;
        return 0;
      }
      buffer |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at++])) << count;
      count += 8;
    }
    uint32_t value = buffer & ((1u << n) - 1);
    buffer >>= n;
    count -= n;
    return value;
  }
};

/// A canonical Huffman code: how many codes of each length and the symbols in code order.
struct Huffman {
  // counts[len] is how many symbols have codes of that length; counts[0] counts the unused
  // symbols.
  std::array<uint16_t, 16> counts{};
  // Symbols ordered by code length, then by symbol value, which is the order canonical codes are
  // handed out in.
  std::vector<uint16_t> symbols;

  // Every length must be below 16. offsets counts the symbols of shorter lengths, including unused
  // ones, and next subtracts counts[0] so unused symbols take no slot. For example, lengths
  // {2,1,0,2} give next[1]=0 and next[2]=1, so symbols becomes 1, 0, 3.
  bool build(const uint8_t* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    std::array<uint16_t, 16> offsets{};
    for (int len = 1; len < 16; ++len) offsets[len] = offsets[len - 1] + counts[len - 1];
    symbols.assign(n, 0);
    offsets[0] = 0;
    std::array<uint16_t, 16> next{};
    for (int len = 1; len < 16; ++len) next[len] = offsets[len] - counts[0];
    for (int i = 0; i < n; ++i)
      if (lengths[i] != 0) symbols[next[lengths[i]]++] = static_cast<uint16_t>(i);
    return true;
  }

  // Reads one bit at a time, first bit most significant. first is the first code of the current
  // length, and index is where that length's symbols start. With the table above, bit 0 gives
  // symbol 1. Bits 1,0 give code 2 at length 2, which is symbols[1+0], symbol 0. Returns -1 when
  // input ends or no code of up to 15 bits matches.
  int decode(BitReader& in) const {
    int code = 0;
    int first = 0;
    int index = 0;
    for (int len = 1; len < 16; ++len) {
      code |= static_cast<int>(in.bits(1));
      if (in.failed) return -1;
      int count = counts[len];
      if (code - count < first) return symbols[index + (code - first)];
      index += count;
      first += count;
      first <<= 1;
      code <<= 1;
    }
    return -1;
  }
};

// Base lengths and extra-bit counts for length symbols 257 to 285, then base distances and extra
// bits for distance symbols 0 to 29, as DEFLATE defines them.
constexpr uint16_t length_base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t length_extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t distance_base[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t distance_extra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Literals below 256 are appended, and 256 ends the block. The copy goes byte by byte, so a
// distance shorter than the length repeats output: distance 1 and length 4 after "a" appends
// "aaaa".
bool inflate_block(BitReader& in, std::vector<uint8_t>& out, const Huffman& lengths, const Huffman& distances) {
  while (true) {
    int symbol = lengths.decode(in);
    if (symbol < 0) return false;
    if (symbol < 256) {
      out.push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= 29) return false;
    size_t length = length_base[symbol] + in.bits(length_extra[symbol]);
    int d = distances.decode(in);
    if (d < 0 || d >= 30) return false;
    size_t distance = distance_base[d] + in.bits(distance_extra[d]);
    // failed is sticky, so this also catches running out while reading the length's extra bits.
    if (in.failed || distance > out.size()) return false;
    for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
  }
}

// Each block starts with a final-block bit and a two-bit type; blocks are appended to out until
// the final one.
bool inflate(BitReader& in, std::vector<uint8_t>& out) {
  bool last = false;
  while (!last) {
    last = in.bits(1) != 0;
    uint32_t type = in.bits(2);
    if (in.failed) return false;
    if (type == 0) {
      // The held bits are what is left of the last byte loaded, so dropping them aligns to the
      // next byte, where the stored length begins.
      in.buffer = 0;
      in.count = 0;
      if (in.at + 4 > in.bytes.size()) return false;
      size_t len = static_cast<uint8_t>(in.bytes[in.at]) | static_cast<uint8_t>(in.bytes[in.at + 1]) << 8;
      // Moves past the two little-endian length bytes and the two bytes after them.
      in.at += 4;
      if (in.at + len > in.bytes.size()) return false;
      out.insert(out.end(), in.bytes.begin() + in.at, in.bytes.begin() + in.at + len);
      in.at += len;
    } else if (type == 1) {
      // The fixed codes: 288 literal and length lengths of 7 to 9 bits, and 30 distance codes of 5
      // bits.
      uint8_t l[288];
      for (int i = 0; i < 144; ++i) l[i] = 8;
      for (int i = 144; i < 256; ++i) l[i] = 9;
      for (int i = 256; i < 280; ++i) l[i] = 7;
      for (int i = 280; i < 288; ++i) l[i] = 8;
      uint8_t dl[30];
      for (auto& v : dl) v = 5;
      Huffman lengths;
      Huffman distances;
      lengths.build(l, 288);
      distances.build(dl, 30);
      if (!inflate_block(in, out, lengths, distances)) return false;
    } else if (type == 2) {
      // nlen is at most 288 and ndist at most 32, so l's 320 entries hold both sets of lengths.
      int nlen = static_cast<int>(in.bits(5)) + 257;
      int ndist = static_cast<int>(in.bits(5)) + 1;
      int ncode = static_cast<int>(in.bits(4)) + 4;
      // Code-length lengths arrive in this fixed order; lengths that are not sent stay 0.
      static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
      uint8_t code_lengths[19] = {};
      for (int i = 0; i < ncode; ++i) code_lengths[order[i]] = static_cast<uint8_t>(in.bits(3));
      Huffman codes;
      codes.build(code_lengths, 19);
      uint8_t l[320] = {};
      int n = 0;
      while (n < nlen + ndist) {
        int symbol = codes.decode(in);
        if (symbol < 0) return false;
        if (symbol < 16) {
          l[n++] = static_cast<uint8_t>(symbol);
          continue;
        }
        int repeat = 0;
        uint8_t value = 0;
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
        // 138 zeros. A run may cross from literal lengths into distance lengths, which is why both
        // share one array.
        if (symbol == 16) {
          if (n == 0) return false;
          value = l[n - 1];
          repeat = 3 + static_cast<int>(in.bits(2));
        } else if (symbol == 17) {
          repeat = 3 + static_cast<int>(in.bits(3));
        } else {
          repeat = 11 + static_cast<int>(in.bits(7));
        }
        if (n + repeat > nlen + ndist) return false;
        while (repeat--) l[n++] = value;
      }
      Huffman lengths;
      Huffman distances;
      lengths.build(l, nlen);
      distances.build(l + nlen, ndist);
      if (!inflate_block(in, out, lengths, distances)) return false;
    } else {
      return false;
    }
    if (in.failed) return false;
  }
  return true;
}

// Reads four bytes starting at `at`, most significant first; callers keep at + 4 within b.
uint32_t big_endian(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

}  // namespace

// The two zlib header bytes are passed over unread, as is anything after the final block. Input of
// fewer than two bytes gives none.
std::optional<std::vector<uint8_t>> inflate_zlib(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  BitReader in{bytes.substr(2)};
  std::vector<uint8_t> out;
  if (!inflate(in, out)) return std::nullopt;
  return out;
}

std::optional<PngImage> decode_png(std::string_view bytes) {
  if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return std::nullopt;
  size_t at = 8;
  PngImage image;
  int colour_type = -1;
  std::string data;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, 12 + length bytes
  // in all. The loop ends at IEND or when no whole chunk header is left.
  while (at + 12 <= bytes.size()) {
    uint32_t length = big_endian(bytes, at);
    std::string_view type = bytes.substr(at + 4, 4);
    // Compared against the bytes left rather than added to `at`, so a huge length cannot wrap.
    if (length > bytes.size() - at - 12) return std::nullopt;
    std::string_view body = bytes.substr(at + 8, length);
    // An IHDR shorter than 13 bytes is passed over, and chunks of other types are skipped.
    if (type == "IHDR" && length >= 13) {
      image.width = static_cast<int>(big_endian(body, 0));
      image.height = static_cast<int>(big_endian(body, 4));
      if (body[8] != 8 || body[12] != 0) return std::nullopt;  // 8 bits, not interlaced
      colour_type = static_cast<uint8_t>(body[9]);
    } else if (type == "IDAT") {
      data += body;
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  // Colour types 0, 2, 4 and 6 give 1, 3, 2 and 4 channels. Any other type, or no IHDR at all
  // (-1), gives 0 and is refused.
  int channels = colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 0;
  if (channels == 0 || image.width <= 0 || image.height <= 0 || image.width > 20000 || image.height > 20000)
    return std::nullopt;
  auto raw = inflate_zlib(data);
  size_t stride = static_cast<size_t>(image.width) * channels;
  // Each row is one filter byte followed by stride bytes. A 2-pixel RGB row has stride 6 and takes
  // 7 bytes, so two rows need 14. Extra data is ignored.
  if (!raw || raw->size() < (stride + 1) * image.height) return std::nullopt;
  std::vector<uint8_t> pixels(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    // Rows are unfiltered in place from the top, so up and row[x - channels] are already
    // unfiltered. a, b and c are the same channel left, above and above-left; any missing one
    // counts as 0. The byte cast wraps the sum modulo 256.
    uint8_t filter = (*raw)[y * (stride + 1)];
    const uint8_t* in = raw->data() + y * (stride + 1) + 1;
    uint8_t* row = pixels.data() + y * stride;
    const uint8_t* up = y > 0 ? row - stride : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      int a = x >= static_cast<size_t>(channels) ? row[x - channels] : 0;
      int b = up ? up[x] : 0;
      int c = up && x >= static_cast<size_t>(channels) ? up[x - channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          int p = a + b - c;
          int pa = std::abs(p - a);
          int pb = std::abs(p - b);
          int pc = std::abs(p - c);
          // On ties, a wins over b and b wins over c.
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: return std::nullopt;
      }
      row[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }
  // Grey is copied to R, G and B, and alpha is 255 when the image has none.
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i) {
    const uint8_t* p = pixels.data() + i * channels;
    uint8_t* q = image.rgba.data() + i * 4;
    if (channels <= 2) {
      q[0] = q[1] = q[2] = p[0];
      q[3] = channels == 2 ? p[1] : 255;
    } else {
      q[0] = p[0];
      q[1] = p[1];
      q[2] = p[2];
      q[3] = channels == 4 ? p[3] : 255;
    }
  }
  return image;
}

namespace {

// Composites each pixel over white: alpha 0 gives luminance 255. Black at alpha 128 gives 255 ×
// 127/255 = 127, which counts as dark.
std::vector<uint8_t> dark_pixels(const PngImage& image) {
  std::vector<uint8_t> dark(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < dark.size(); ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    double alpha = p[3] / 255.0;
    double luminance = (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) * alpha + 255 * (1 - alpha);
    dark[i] = luminance < 128;
  }
  return dark;
}

// Returns the share of from's dark pixels with a dark pixel of `to` in the square window of side 2
// × radius + 1 around the same coordinates. Parts of the window outside pb are skipped. No dark
// pixels gives 1.
double matched_share(const PngImage& pa, const std::vector<uint8_t>& from, const PngImage& pb,
                     const std::vector<uint8_t>& to, int radius) {
  size_t dark = 0;
  size_t matched = 0;
  for (int y = 0; y < pa.height; ++y) {
    for (int x = 0; x < pa.width; ++x) {
      if (!from[static_cast<size_t>(y) * pa.width + x]) continue;
      ++dark;
      bool found = false;
      for (int dy = -radius; dy <= radius && !found; ++dy) {
        for (int dx = -radius; dx <= radius && !found; ++dx) {
          int u = x + dx;
          int v = y + dy;
          found = u >= 0 && v >= 0 && u < pb.width && v < pb.height && to[static_cast<size_t>(v) * pb.width + u];
        }
      }
      matched += found;
    }
  }
  return dark == 0 ? 1.0 : static_cast<double>(matched) / dark;
}

}  // namespace

double dark_pixel_agreement(const PngImage& a, const PngImage& b, int radius) {
  std::vector<uint8_t> da = dark_pixels(a);
  std::vector<uint8_t> db = dark_pixels(b);
  // The minimum of both directions means extra dark pixels in either picture lower the score.
  return std::min(matched_share(a, da, b, db, radius), matched_share(b, db, a, da, radius));
}

}  // namespace kestrow
