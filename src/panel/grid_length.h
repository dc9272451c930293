#pragma once
// A panel length given as the parts it is made of, for writers that round each part to their file's grid.

#include <vector>

namespace kestrow {

/// A length in millimetres as a sum of parts, each added or taken away. A writer rounds every part to its
/// file's grid on its own and then adds the rounded parts, so two lengths that share a part share its
/// rounding: a rail's copper ends exactly one rounded rail width from the panel edge on every grid.
struct GridLength {
  struct Part {
    double mm = 0.0;     // rounded as it stands
    bool taken = false;  // taken away rather than added
  };
  std::vector<Part> parts;

  GridLength() = default;
  explicit GridLength(double mm) { plus(mm); }

  GridLength& plus(double mm) {
    parts.push_back({mm, false});
    return *this;
  }
  GridLength& minus(double mm) {
    parts.push_back({mm, true});
    return *this;
  }
  GridLength& plus(const GridLength& other) {
    parts.insert(parts.end(), other.parts.begin(), other.parts.end());
    return *this;
  }
  GridLength& minus(const GridLength& other) {
    for (const Part& part : other.parts) parts.push_back({part.mm, !part.taken});
    return *this;
  }

  /// The length itself, in millimetres.
  double mm() const {
    double sum = 0.0;
    for (const Part& part : parts) sum += part.taken ? -part.mm : part.mm;
    return sum;
  }

  /// The length on a grid: `round` takes millimetres to whole grid units.
  template <class Round>
  auto on_grid(const Round& round) const {
    decltype(round(0.0)) sum = 0;
    for (const Part& part : parts) sum += part.taken ? -round(part.mm) : round(part.mm);
    return sum;
  }
};

/// A rectangle whose sides are grid lengths: from (x1, y1) to (x2, y2).
struct GridRect {
  GridLength x1, y1, x2, y2;
};

}  // namespace kestrow
