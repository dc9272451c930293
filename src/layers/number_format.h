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
}  // namespace number_format_detail

inline char* write_int(char* out, long value) {
  using namespace number_format_detail;
  if (value < -4294967295L || value > 4294967295L) return write_long(out, value);
  if (value < 0) *out++ = '-';
  uint32_t u = value < 0 ? static_cast<uint32_t>(-value) : static_cast<uint32_t>(value);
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

}  // namespace kestrow
