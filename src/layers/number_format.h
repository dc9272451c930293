#pragma once
// Number formatting for the bytes of output files. Each format is decided here once, so that every writer
// lays numbers out the same way: integers as "%ld", decimals as "%.Nf" (negative zero keeps its sign, as
// printf does), and "%1.17g" for JSON.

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
/// go three at a time from a table, each group as one 4-byte store.
inline char* write_int32_overhang(char* out, int32_t value);
constexpr size_t kIntOverhang = 3;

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
// Every number below 1000 as three digits, zero-padded (`padded`) and without leading zeros (`left`, its
// length in the fourth byte); four bytes each, so that one group is one store.
struct DigitTriples {
  char padded[1000][4];
  char left[1000][4];
};

constexpr DigitTriples make_digit_triples() {
  DigitTriples t{};
  for (int i = 0; i < 1000; ++i) {
    const char digits[3] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                            static_cast<char>('0' + i % 10)};
    const int length = i >= 100 ? 3 : i >= 10 ? 2 : 1;
    for (int k = 0; k < 3; ++k) t.padded[i][k] = digits[k];
    for (int k = 0; k < length; ++k) t.left[i][k] = digits[3 - length + k];
    t.left[i][3] = static_cast<char>(length);
  }
  return t;
}

inline constexpr DigitTriples kDigitTriples = make_digit_triples();

// Writes the leading group (1 to 999) without leading zeros; returns its end.
inline char* put_leading_triple(char* out, uint32_t group) {
  std::memcpy(out, kDigitTriples.left[group], 4);
  return out + kDigitTriples.left[group][3];
}

// Writes `low` (below 10^6) as six digits; returns their end.
inline char* put_six_digits(char* out, uint32_t low) {
  const uint32_t high = low / 1000;
  std::memcpy(out, kDigitTriples.padded[high], 4);
  std::memcpy(out + 3, kDigitTriples.padded[low - high * 1000], 4);
  return out + 6;
}
}  // namespace number_format_detail

inline char* write_int32_overhang(char* out, int32_t value) {
  using namespace number_format_detail;
  if (value < 0) *out++ = '-';
  // Negated in 64 bits: the most negative value has no 32-bit opposite.
  uint32_t u = value < 0 ? static_cast<uint32_t>(-int64_t{value}) : static_cast<uint32_t>(value);
  if (u < 1000) return put_leading_triple(out, u);
  if (u < 1000000) {
    const uint32_t high = u / 1000;
    out = put_leading_triple(out, high);
    std::memcpy(out, kDigitTriples.padded[u - high * 1000], 4);
    return out + 3;
  }
  if (u < 1000000000) {
    const uint32_t high = u / 1000000;
    return put_six_digits(put_leading_triple(out, high), u - high * 1000000);
  }
  // Ten digits: the first is 1 to 4.
  const uint32_t first = u / 1000000000;
  *out++ = static_cast<char>('0' + first);
  u -= first * 1000000000;
  const uint32_t high = u / 1000000;
  std::memcpy(out, kDigitTriples.padded[high], 4);
  return put_six_digits(out + 3, u - high * 1000000);
}

}  // namespace kestrow
