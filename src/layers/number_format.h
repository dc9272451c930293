#pragma once
// Number formatting for the bytes of output files. Each format is decided here once, so that every writer
// lays numbers out the same way: integers as "%ld", decimals as "%.Nf" (negative zero keeps its sign, as
// printf does), and "%1.17g" for JSON.

#include <cstddef>
#include <string>

namespace kestrow {

/// Room enough for any number these functions write.
constexpr size_t kNumberBuffer = 400;

/// Writes `value` as "%ld" into `out`; returns the length.
size_t format_int(char* out, long value);

/// Writes `value` as "%.<decimals>f" (decimals 0 to 17) into `out`; returns the length.
size_t format_fixed(char* out, double value, int decimals);

/// Writes `value` as "%1.17g" into `out`; returns the length.
size_t format_g17(char* out, double value);

/// The same as strings, for messages and tests.
std::string fixed_text(double value, int decimals);
std::string g17_text(double value);

}  // namespace kestrow
