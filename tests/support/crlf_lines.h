#pragma once
// For tests: the one splitter of written text into its CR LF-ended lines.

#include <string>
#include <string_view>
#include <vector>

namespace kestrow {

/// The lines of `text`, each without the "\r\n" that ends it. A last piece that no "\r\n" ends is a line
/// of its own, so a missing line end shows in what a test compares; a lone "\n" splits nothing.
inline std::vector<std::string> crlf_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace kestrow
