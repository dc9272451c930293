#include "layers/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrow {

size_t format_int(char* out, long value) { return static_cast<size_t>(write_int(out, value) - out); }

char* number_format_detail::write_long(char* out, long value) {
  return std::to_chars(out, out + kNumberBuffer, value).ptr;
}

size_t format_fixed(char* out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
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
