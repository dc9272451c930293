#include "driver/option_number.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "layers/report.h"

namespace kestrow {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the decimal number at the start of `text` (digits, then optionally "." and digits), 0
// when it does not start with a digit.
size_t decimal_length(std::string_view text, bool whole) {
  size_t n = 0;
  while (n < text.size() && is_digit(text[n])) ++n;
  if (n == 0 || whole || n == text.size() || text[n] != '.') return n;
  ++n;
  while (n < text.size() && is_digit(text[n])) ++n;
  return n;
}

// The length of the number `text` is made of (a unit suffix aside), or 0 when it is not one.
size_t number_length(std::string_view text, const NumberRule& rule) {
  const size_t n = decimal_length(text, rule.whole);
  if (n == 0) return 0;
  std::string_view rest = text.substr(n);
  if (rest.empty() || (rule.millimetres && rest == "mm")) return n;
  return 0;
}

// A bound as the messages show it: as short as it is exact, with the unit of a length.
std::string bound_text(double value, const NumberRule& rule) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g%s", value, rule.millimetres ? " mm" : "");
  return buffer;
}

void refuse(std::string_view text, std::string_view option_text, const std::string& why) {
  report(Error, "Numeric parameter required for option '-%.*s': '%.*s' %s.", static_cast<int>(option_text.size()),
         option_text.data(), static_cast<int>(text.size()), text.data(), why.c_str());
}

}  // namespace

std::optional<double> read_option_number(std::string_view text, const NumberRule& rule, std::string_view option_text) {
  if (text.empty()) {
    report(Error, "Numeric parameter required for option '-%.*s': no number given.",
           static_cast<int>(option_text.size()), option_text.data());
    return std::nullopt;
  }
  const size_t length = number_length(text, rule);
  if (length == 0) {
    const bool negative = text.size() > 1 && text[0] == '-' && number_length(text.substr(1), rule) > 0;
    refuse(text, option_text,
           negative     ? "is negative"
           : rule.whole ? "is not a whole number"
                        : "is not a decimal number");
    return std::nullopt;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
  if (error == std::errc::result_out_of_range || value > rule.most) {
    refuse(text, option_text, "is too large (at most " + bound_text(rule.most, rule) + ")");
    return std::nullopt;
  }
  if (error != std::errc() || end != text.data() + length) {
    refuse(text, option_text, "is not a decimal number");
    return std::nullopt;
  }
  if (value < rule.least || (!rule.least_allowed && value == rule.least)) {
    refuse(text, option_text,
           (rule.least_allowed ? "must be at least " : "must be more than ") + bound_text(rule.least, rule));
    return std::nullopt;
  }
  return value;
}

}  // namespace kestrow
