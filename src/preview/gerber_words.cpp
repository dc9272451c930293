/*
 * Splits one Gerber block into letter-and-number words and reads their numbers, returning nothing
 * instead of throwing on bad text. The numbers are views into the cleaned string that split_words
 * fills, so it must outlive the words and stay unchanged.
 */
#include "preview/gerber_words.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "layers/text.h"

namespace kestrow::preview {

std::vector<Word> split_words(std::string_view block, std::string& cleaned) {
  cleaned.clear();
  for (char c : block)
    if (static_cast<unsigned char>(c) > 0x20) cleaned += c;
  std::vector<Word> words;
  size_t i = 0;
  while (i < cleaned.size()) {
    // Any remaining byte that is not a digit, sign or point starts a word, and its number may be
    // empty: "X10Y-2.5" gives X "10" and Y "-2.5".
    char letter = cleaned[i++];
    size_t start = i;
    while (i < cleaned.size() && (cleaned[i] == '+' || cleaned[i] == '-' || cleaned[i] == '.' || is_digit(cleaned[i])))
      ++i;
    words.push_back({letter, std::string_view(cleaned).substr(start, i - start)});
  }
  return words;
}

std::optional<double> decimal_value(std::string_view text) {
  // from_chars accepts no leading '+'. The end check rejects trailing text, and isfinite rejects
  // "inf" and "nan".
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> integer_value(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  long value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> coordinate_value(std::string_view text, const CoordinateFormat& format, bool y) {
  if (text.find('.') != std::string_view::npos) return decimal_value(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 20) return std::nullopt;
  double value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  int decimals = y ? format.y_decimals : format.x_decimals;
  int digits = decimals + (y ? format.y_integer : format.x_integer);
  // With trailing zeros omitted, the digits are padded to the format's total: "15" in 3.6 becomes
  // 150000000, which is 150 after dividing by 10^6.
  if (format.trailing_zeros_omitted) value *= std::pow(10.0, std::max(0, digits - static_cast<int>(text.size())));
  value /= std::pow(10.0, decimals);
  return negative ? -value : value;
}

}  // namespace kestrow::preview
