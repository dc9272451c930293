/*
 * Guesses the coordinate format of a drill file by scoring candidate formats against the board.
 * score_of reads the body under one candidate and counts holes inside the envelope margin and
 * holes near a pad centre. on_a_pad relies on the pads being sorted by x, which is done by
 * sort_pads. guess_drill_format tries every unit, zero mode and digit count left open by the
 * declared format, and keeps the first candidate with the strictly best score.
 */
#include "excellon/drill_format_guess.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "excellon/excellon_coordinates.h"
#include "layers/units.h"

namespace kestrow {

namespace {

constexpr size_t kMaxHoles = 5000;      // enough to tell the formats apart, however large the file
constexpr double kPadTolerance = 0.1;   // mm between a hole and the centre of its pad
constexpr double kOutlineMargin = 0.5;  // mm around the envelope

/// The usual digit counts of each unit, the most common first.
constexpr std::pair<int, int> kInchFormats[] = {{2, 4}, {2, 3}, {2, 5}, {3, 4}, {3, 3}};
constexpr std::pair<int, int> kMetricFormats[] = {{3, 3}, {3, 2}, {4, 2}, {4, 3}, {2, 4}, {3, 4}};

// The value after `letter` in a converted or decimal statement, if there is one.
bool value_after(std::string_view text, char letter, double& value) {
  // std::from_chars does not accept a leading '+', so the sign is stepped over. Parsing stops at
  // the next letter, so "X1.5Y2" gives 1.5 for 'X'.
  size_t p = text.find(letter);
  if (p == std::string_view::npos) return false;
  if (p + 1 < text.size() && text[p + 1] == '+') ++p;
  auto [end, error] = std::from_chars(text.data() + p + 1, text.data() + text.size(), value);
  return error == std::errc();
}

// A body statement whose coordinate words already carry their decimal point.
bool is_decimal_hit(std::string_view line) {
  // The statement must have an X or Y word right after its prefix and contain a point anywhere.
  size_t p = coordinate_prefix_length(line);
  return p < line.size() && (line[p] == 'X' || line[p] == 'Y') && line.find('.') != std::string_view::npos;
}

// Holes on pads decide first and holes inside the envelope break ties; the hole count plays no
// part, and equal scores are not greater.
struct Score : DrillFit {
  bool operator>(const Score& other) const {
    return on_pads != other.on_pads ? on_pads > other.on_pads : inside > other.inside;
  }
};

bool on_a_pad(const DrillBoard& board, double x, double y) {
  // The binary search finds the first pad with x at or above x - 0.1. The scan then stops past x +
  // 0.1, so only pads in that x band have their y compared.
  auto first = std::lower_bound(board.pads.begin(), board.pads.end(), x - kPadTolerance,
                                [](const PointOnBoard& p, double v) { return p.x < v; });
  for (auto p = first; p != board.pads.end() && p->x <= x + kPadTolerance; ++p) {
    if (std::abs(p->y - y) <= kPadTolerance) return true;
  }
  return false;
}

Score score_of(const LayerFile& drill, const DrillFormat& format, const DrillBoard& board) {
  Score score;
  std::string converted;
  double x = 0.0;
  double y = 0.0;
  size_t holes = 0;
  // Inch values are multiplied by 25.4 so that they compare with the board, which is in
  // millimetres.
  const double scale = format.unit == Unit::Inch ? 25.4 : 1.0;
  for (size_t i = drill.header_count; i < drill.lines.size() && holes < kMaxHoles; ++i) {
    std::string_view text = drill.lines[i].text;
    // Lines that are neither convertible under the candidate nor already decimal coordinates are
    // skipped and not counted as holes.
    if (convert_coordinates(text, format, converted) == Conversion::Converted) {
      text = converted;
    } else if (!is_decimal_hit(text)) {
      continue;
    }
    double v = 0.0;
    // A missing X or Y keeps the previous value, since coordinates are modal.
    if (value_after(text, 'X', v)) x = v * scale;
    if (value_after(text, 'Y', v)) y = v * scale;
    // Every read statement counts as a hole, whether or not it lands inside or on a pad.
    ++holes;
    if (x >= board.xmin - kOutlineMargin && x <= board.xmax + kOutlineMargin && y >= board.ymin - kOutlineMargin &&
        y <= board.ymax + kOutlineMargin) {
      ++score.inside;
    }
    if (on_a_pad(board, x, y)) ++score.on_pads;
  }
  score.holes = holes;
  return score;
}

}  // namespace

DrillFit drill_format_fit(const LayerFile& drill, const DrillFormat& format, const DrillBoard& board) {
  return score_of(drill, format, board);
}

void sort_pads(DrillBoard& board) {
  std::sort(board.pads.begin(), board.pads.end(),
            [](const PointOnBoard& a, const PointOnBoard& b) { return a.x < b.x; });
}

std::optional<DrillFormat> guess_drill_format(const LayerFile& drill, const DrillFormat& declared,
                                              const DrillBoard& board) {
  std::vector<Unit> units = {declared.unit};
  // With no declared unit, inch comes before millimetres; with ties, that order decides.
  if (declared.unit == Unit::None) units = {Unit::Inch, Unit::MM};
  std::vector<ZeroMode> zeros = {declared.zero_mode};
  // Decimal and unspecified zero modes both try trailing, then leading suppression.
  if (declared.zero_mode == ZeroMode::Unspecified || declared.zero_mode == ZeroMode::Decimal)
    zeros = {ZeroMode::Trailing, ZeroMode::Leading};
  std::optional<DrillFormat> best;
  Score best_score;
  for (Unit unit : units) {
    std::vector<std::pair<int, int>> digits;
    // Declared digits are used alone only when both counts are positive; otherwise the unit's
    // usual list is tried, most common first.
    if (declared.integers > 0 && declared.decimals > 0) {
      digits.emplace_back(declared.integers, declared.decimals);
    } else if (unit == Unit::Inch) {
      digits.assign(std::begin(kInchFormats), std::end(kInchFormats));
    } else {
      digits.assign(std::begin(kMetricFormats), std::end(kMetricFormats));
    }
    for (ZeroMode zero : zeros) {
      for (auto [integers, decimals] : digits) {
        DrillFormat candidate = declared;
        candidate.unit = unit;
        candidate.zero_mode = zero;
        candidate.integers = integers;
        candidate.decimals = decimals;
        Score score = score_of(drill, candidate, board);
        // The strict comparison keeps the earlier candidate on a tie, so list order breaks ties.
        if (!best || score > best_score) {
          best = candidate;
          best_score = score;
        }
      }
    }
  }
  // Returns nothing when even the best candidate puts no hole inside the envelope or on a pad.
  if (best_score.inside == 0 && best_score.on_pads == 0) return std::nullopt;
  return best;
}

}  // namespace kestrow
