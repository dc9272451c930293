#pragma once
// Number formatting for the bytes of output files. Each format is decided here once, so that every writer
// lays numbers out the same way: integers as "%ld", decimals as "%.Nf" (negative zero keeps its sign, as
// printf does), and "%1.17g" for JSON.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kestrow {

/// Room enough for any number these functions write.
constexpr size_t kNumberBuffer = 400;

/// Writes `value` as "%ld" into `out`; returns the length.
size_t format_int(char* out, long value);

/// Writes `value` as "%ld" at `out` (room for 20 characters) and returns the end. The output pass writes
/// every shifted coordinate through this, so values that fit 32 bits take a short path: the length first,
/// then the digits two at a time from the right.
inline char* write_int(char* out, long value);

/// Writes a 32-bit `value` as "%d" at `out` and returns the end, like write_int, but may also write up to
/// kIntOverhang bytes past that end (the caller has room for them and overwrites them next): the digits
/// are made in one 64-bit word, eight at a time, and stored as whole words.
inline char* write_int32_overhang(char* out, int32_t value);
constexpr size_t kIntOverhang = 8;

/// Writes `value` as "%.<decimals>f" (decimals 0 to 17) into `out`; returns the length.
size_t format_fixed(char* out, double value, int decimals);

/// Writes `value` as "%1.17g" into `out`; returns the length.
size_t format_g17(char* out, double value);

/// The same as strings, for messages and tests.
std::string fixed_text(double value, int decimals);
std::string g17_text(double value);

namespace number_format_detail {
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline int decimal_length(uint32_t u) {
  if (u < 100000) return u < 10 ? 1 : u < 100 ? 2 : u < 1000 ? 3 : u < 10000 ? 4 : 5;
  return u < 1000000 ? 6 : u < 10000000 ? 7 : u < 100000000 ? 8 : u < 1000000000 ? 9 : 10;
}

char* write_long(char* out, long value);  // the general case

// Writes `u` in decimal and returns the end.
inline char* write_uint32(char* out, uint32_t u) {
  char* end = out + decimal_length(u);
  char* p = end;
  while (u >= 100) {
    const uint32_t pair = u % 100;
    u /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(p - 2, kDigitPairs + 2 * u, 2);
  } else {
    p[-1] = static_cast<char>('0' + u);
  }
  return end;
}
}  // namespace number_format_detail

inline char* write_int(char* out, long value) {
  using namespace number_format_detail;
  if (value < -4294967295L || value > 4294967295L) return write_long(out, value);
  if (value < 0) *out++ = '-';
  return write_uint32(out, value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value));
}

namespace number_format_detail {
// The eight decimal digits of `x` (below 10^8) as the bytes 0 to 9 of one word, the most significant digit in
// the lowest byte (the first in memory). Each step halves the lanes: two of four digits, four of two, eight
// of one; a lane's quotient comes from a multiplication that never reaches the next lane.
inline uint64_t eight_digits(uint32_t x) {
  const uint64_t high = x / 10000;
  uint64_t v = high | (uint64_t{x - static_cast<uint32_t>(high) * 10000} << 32);
  uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007Full;  // lane / 100 for lanes below 10^4
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000F000F000F000Full;  // lane / 10 for lanes below 100
  return q | ((v - q * 10) << 8);
}
}  // namespace number_format_detail

inline char* write_int32_overhang(char* out, int32_t value) {
  using namespace number_format_detail;
  if (value < 0) *out++ = '-';
  // Negated in 64 bits: the most negative value has no 32-bit opposite.
  uint32_t u = value < 0 ? static_cast<uint32_t>(-int64_t{value}) : static_cast<uint32_t>(value);
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  if (u >= 100000000) {
    const uint32_t top = u / 100000000;  // 1 to 42
    if (top >= 10) {
      std::memcpy(out, kDigitPairs + 2 * top, 2);
      out += 2;
    } else {
      *out++ = static_cast<char>('0' + top);
    }
    const uint64_t word = eight_digits(u - top * 100000000) + kZeros;
    std::memcpy(out, &word, 8);
    return out + 8;
  }
  if (u == 0) {
    *out = '0';
    return out + 1;
  }
  const uint64_t digits = eight_digits(u);
  // The leading zero digits are the lowest zero bytes; shifting them out leaves the number at the front.
  const int leading = std::countr_zero(digits) / 8;
  const uint64_t word = (digits + kZeros) >> (8 * leading);
  std::memcpy(out, &word, 8);
  return out + 8 - leading;
}

}  // namespace kestrow
