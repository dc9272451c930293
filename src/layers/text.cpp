#include "layers/text.h"

#include <cstdint>
#include <cstring>

namespace kestrow {

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

size_t skip_blanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

void trim_blanks(std::string& text) {
  size_t n = text.size();
  while (n > 0 && is_blank(text[n - 1])) --n;
  text.resize(n);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

size_t count_byte(std::string_view text, char c) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
  const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  size_t count = 0;
  size_t i = 0;
  while (i + 8 <= text.size()) {
    // Each byte lane counts its matches up to 255 steps, then the lanes are added up.
    uint64_t lanes = 0;
    for (int step = 0; step < 255 && i + 8 <= text.size(); ++step, i += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      const uint64_t x = word ^ pattern;  // a zero byte where `c` stands
      // The top bit of a lane is set exactly when the lane is zero; no carry crosses lanes.
      const uint64_t zero = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
      lanes += zero >> 7;
    }
    // At most 255 per lane: the lanes are summed eight bits at a time without overflow into the total.
    lanes = (lanes & 0x00ff00ff00ff00ffu) + ((lanes >> 8) & 0x00ff00ff00ff00ffu);
    count += static_cast<size_t>((lanes * 0x0001000100010001u) >> 48);
  }
  for (; i < text.size(); ++i) count += text[i] == c;
  return count;
}

size_t copy_bounded(char* destination, const char* source, size_t size) {
  if (size == 0) return 0;
  size_t n = 0;
  while (n + 1 < size && source[n] != '\0') {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = '\0';
  return n;
}

size_t append_bounded(char* destination, const char* source, size_t size) {
  if (size == 0) return 0;
  size_t length = strnlen(destination, size);
  if (length + 1 >= size) return length;
  return length + copy_bounded(destination + length, source, size - length);
}

std::string negated_number(std::string_view number) {
  if (!number.empty() && number[0] == '-') return std::string(number.substr(1));
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  bool zero = true;
  for (char c : number) zero = zero && (c == '0' || c == '.');
  return zero ? std::string(number) : "-" + std::string(number);
}

}  // namespace kestrow
