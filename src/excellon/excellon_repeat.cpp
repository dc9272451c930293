#include "excellon/excellon_repeat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "excellon/excellon_coordinates.h"
#include "layers/number_format.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

// The decimal number after the axis letter at `p`, with `p` moved past it; false when none is there.
bool read_value(std::string_view line, size_t& p, double& value) {
  size_t start = p + 1;
  if (start < line.size() && line[start] == '+') ++start;
  auto [end, error] = std::from_chars(line.data() + start, line.data() + line.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return false;
  p = static_cast<size_t>(end - line.data());
  return true;
}

// Takes the X and Y values of a coordinate statement into the position.
void follow(std::string_view line, double& x, double& y) {
  size_t p = coordinate_prefix_length(line);
  while (p < line.size() && (line[p] == 'X' || line[p] == 'Y')) {
    double value = 0.0;
    char axis = line[p];
    if (!read_value(line, p, value)) return;
    (axis == 'X' ? x : y) = value;
    if (line.substr(p).starts_with("G85")) p += 3;  // the slot's end is where the tool stands afterwards
  }
}

// The count and step of a repeat code; false when it is not a usable one.
bool read_repeat(std::string_view line, long& count, double& dx, double& dy) {
  size_t p = 1;
  count = 0;
  while (p < line.size() && is_digit(line[p])) {
    if (count <= kMaxRepeatCount) count = count * 10 + (line[p] - '0');
    ++p;
  }
  if (count < 1 || count > kMaxRepeatCount) return false;
  dx = 0.0;
  dy = 0.0;
  bool any = false;
  while (p < line.size() && (line[p] == 'X' || line[p] == 'Y')) {
    char axis = line[p];
    if (!read_value(line, p, axis == 'X' ? dx : dy)) return false;
    any = true;
  }
  return any && p == line.size();
}

// The most decimals any coordinate word of the body carries.
int body_decimals(const LayerFile& drill) {
  int most = 0;
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    std::string_view line = drill.lines[i].text;
    for (size_t p = line.find('.'); p != std::string_view::npos; p = line.find('.', p + 1)) {
      int n = 0;
      while (p + 1 + static_cast<size_t>(n) < line.size() && is_digit(line[p + 1 + static_cast<size_t>(n)]) && n < 17)
        ++n;
      most = std::max(most, n);
    }
  }
  return most;
}

}  // namespace

bool is_repeat_code(std::string_view line) { return line.size() >= 2 && line[0] == 'R' && is_digit(line[1]); }

bool expand_repeat_codes(LayerFile& drill, int decimals) {
  bool any = false;
  for (size_t i = drill.header_count; i < drill.lines.size() && !any; ++i) any = is_repeat_code(drill.lines[i].text);
  if (!any) return true;
  decimals = std::clamp(std::max(decimals, body_decimals(drill)), 0, 17);
  LayerLines lines(drill.lines.begin(), drill.lines.begin() + static_cast<std::ptrdiff_t>(drill.header_count));
  double x = 0.0;
  double y = 0.0;
  long total = 0;  // hits the codes stood for so far
  char hit[2 * kNumberBuffer + 2];
  for (size_t i = drill.header_count; i < drill.lines.size(); ++i) {
    std::string_view line = drill.lines[i].text;
    if (!is_repeat_code(line)) {
      follow(line, x, y);
      lines.push_back(drill.lines[i]);
      continue;
    }
    long count = 0;
    double dx = 0.0;
    double dy = 0.0;
    if (!read_repeat(line, count, dx, dy) || (total += count) > kMaxRepeatHits) {
      report(Error, "Drill repeat code '%.40s' cannot be read, file '%s'.", std::string(line).c_str(),
             drill.name.c_str());
      return false;
    }
    // Each hit from the first, not from the one before: steps added one by one would drift.
    const double x0 = x;
    const double y0 = y;
    for (long n = 1; n <= count; ++n) {
      x = x0 + static_cast<double>(n) * dx;
      y = y0 + static_cast<double>(n) * dy;
      size_t n_hit = 0;
      hit[n_hit++] = 'X';
      n_hit += format_fixed(hit + n_hit, x, decimals);
      hit[n_hit++] = 'Y';
      n_hit += format_fixed(hit + n_hit, y, decimals);
      lines.push_back(LayerLine{drill.keep(std::string_view(hit, n_hit))});
    }
  }
  drill.lines = std::move(lines);
  return true;
}

}  // namespace kestrow
