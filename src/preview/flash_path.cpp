/*
 * Turns an aperture outline written in absolute M, L, A and Z commands into a MovablePath. The
 * first point is kept as (x0, y0), and everything after it is rewritten as relative commands in
 * `tail`. append_placed can then place a copy anywhere by writing one absolute move. Coordinates
 * are rounded to four decimals before each step, so every relative step is the difference of two
 * rounded points.
 */
#include "preview/flash_path.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

/// A coordinate as the SVG text keeps it (four decimals).
double kept(double value) { return std::round(value * 1e4) / 1e4; }

/// The numbers of `d` after `at` up to the next command letter; `at` moves past them.
bool read_numbers(std::string_view d, size_t& at, std::vector<double>& numbers) {
  // Numbers are separated by spaces or commas. Any other byte that cannot start a number ends the
  // list and is left as the next command. A number that fails to parse refuses the whole path.
  numbers.clear();
  while (at < d.size()) {
    char c = d[at];
    if (c == ' ' || c == ',') {
      ++at;
      continue;
    }
    if (c != '-' && c != '+' && c != '.' && (c < '0' || c > '9')) break;
    double value = 0;
    auto [end, error] = std::from_chars(d.data() + at, d.data() + d.size(), value);
    if (error != std::errc{} || end == d.data() + at) return false;
    at = static_cast<size_t>(end - d.data());
    numbers.push_back(value);
  }
  return true;
}

}  // namespace

std::optional<MovablePath> movable_path(std::string_view d) {
  MovablePath path;
  double x = 0;
  double y = 0;
  double start_x = 0;
  double start_y = 0;
  bool first = true;
  std::vector<double> n;
  size_t at = 0;
  // Each command letter must carry exactly its count of numbers: 2 for M and L, 7 for A, none for
  // Z. Any other count or letter, or a drawing command before the first M, refuses the path.
  while (at < d.size()) {
    char command = d[at++];
    if (command == ' ') continue;
    if (!read_numbers(d, at, n)) return std::nullopt;
    // Steps go between rounded points, and the pen moves to the rounded point, so rounding errors
    // do not add up. 0.33333 and 0.66666 become 0.3333 and 0.6667, giving steps of 0.3333 and
    // 0.3334.
    auto step_to = [&](char letter, double to_x, double to_y) {
      to_x = kept(to_x);
      to_y = kept(to_y);
      path.tail += letter;
      append_number(path.tail, to_x - x);
      path.tail += ' ';
      append_number(path.tail, to_y - y);
      x = to_x;
      y = to_y;
    };
    // Every M counts a subpath; each move after the first becomes a relative m step.
    if (command == 'M' && n.size() == 2) {
      ++path.subpaths;
      if (first) {
        x = path.x0 = kept(n[0]);
        y = path.y0 = kept(n[1]);
        first = false;
      } else {
        step_to('m', n[0], n[1]);
      }
      start_x = x;
      start_y = y;
    } else if (command == 'L' && n.size() == 2 && !first) {
      step_to('l', n[0], n[1]);
    } else if (command == 'A' && n.size() == 7 && !first) {
      // Radii, rotation and flags are copied unchanged. Only the end point becomes relative, and
      // step_to writes a space in place of a letter.
      path.tail += 'a';
      for (int i = 0; i < 5; ++i) {
        if (i > 0) path.tail += ' ';
        append_number(path.tail, n[i]);
      }
      step_to(' ', n[5], n[6]);
    } else if (command == 'Z' && n.empty() && !first) {
      // z returns the pen to the subpath's start, as SVG does, so the next relative step is taken
      // from there.
      path.tail += 'z';
      x = start_x;
      y = start_y;
    } else {
      return std::nullopt;
    }
  }
  if (first) return std::nullopt;
  return path;
}

// The flash position is rounded like the outline and added to the first point. The tail is
// relative, so it needs no change.
void append_placed(std::string& out, const MovablePath& path, double x, double y) {
  out += 'M';
  append_number(out, kept(x) + path.x0);
  out += ' ';
  append_number(out, kept(y) + path.y0);
  out += path.tail;
}

}  // namespace kestrow::preview
