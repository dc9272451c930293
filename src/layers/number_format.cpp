#include "layers/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kestrow {

size_t format_int(char* out, long value) { return static_cast<size_t>(write_int(out, value) - out); }

char* number_format_detail::write_long(char* out, long value) {
  return std::to_chars(out, out + kNumberBuffer, value).ptr;
}

namespace {
constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// "%.<decimals>f" of an ordinary value the quick way, or nullptr. The value scaled by 10^decimals is off the
// exact product by at most half a unit in its last place; when it lies clearly away from a half-way point,
// rounding it gives the integer printf rounds the exact value to. Values near a half-way point, large values
// and many decimals go the exact way.
char* write_fixed_quickly(char* out, double value, int decimals) {
  if (decimals > 9) return nullptr;
  const uint64_t unit = kPowersOfTen[decimals];
  const double scaled = value * static_cast<double>(unit);
  if (!(std::fabs(scaled) < 0x1p40)) return nullptr;  // also NaN
  const double rounded = std::nearbyint(scaled);
  const double from_half = 0.5 - std::fabs(scaled - rounded);  // both exact below 2^40
  if (!(from_half > std::fabs(scaled) * 0x1p-48 + 0x1p-60)) return nullptr;
  if (std::signbit(value)) *out++ = '-';  // printf keeps the sign of a value that rounds to zero
  const uint64_t digits = static_cast<uint64_t>(std::fabs(rounded));
  out = write_int(out, static_cast<long>(digits / unit));
  if (decimals == 0) return out;
  *out++ = '.';
  uint64_t fraction = digits % unit;
  for (int k = decimals; k > 0; --k) {
    out[k - 1] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return out + decimals;
}
}  // namespace

size_t format_fixed(char* out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  if (char* end = write_fixed_quickly(out, value, decimals)) return static_cast<size_t>(end - out);
  if (!std::isfinite(value)) {
    // printf spells these "inf", "-inf", "nan", "-nan"; to_chars leaves out the sign of a NaN.
    int n = std::snprintf(out, kNumberBuffer, "%.*f", decimals, value);
    return n < 0 ? 0 : static_cast<size_t>(n);
  }
  auto result = std::to_chars(out, out + kNumberBuffer, value, std::chars_format::fixed, decimals);
  return static_cast<size_t>(result.ptr - out);
}

size_t format_g17(char* out, double value) {
  int n = std::snprintf(out, kNumberBuffer, "%1.17g", value);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

std::string fixed_text(double value, int decimals) {
  char buffer[kNumberBuffer];
  return std::string(buffer, format_fixed(buffer, value, decimals));
}

std::string g17_text(double value) {
  char buffer[kNumberBuffer];
  return std::string(buffer, format_g17(buffer, value));
}

}  // namespace kestrow
