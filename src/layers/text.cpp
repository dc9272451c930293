#include "layers/text.h"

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

}  // namespace kestrow
