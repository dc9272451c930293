#include "placement/placement_designators.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "placement/placement_reader.h"

namespace kestrow {

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t copy_number(const PlacementMergeDesign& design, size_t k) {
  return k < design.copy_numbers.size() ? design.copy_numbers[k] : k + 1;
}

// Whether every designator the pattern makes tells its copy's number: "{n}" once, at one end, set apart
// from the rest by a character that is no digit ("{ref}_{n}", "{n}-{ref}"). The number is then the digits
// up to that end, so two copies of different numbers never make the same designator.
bool number_reads_back(std::string_view pattern) {
  size_t at = pattern.find("{n}");
  if (at == std::string_view::npos || pattern.find("{n}", at + 1) != std::string_view::npos) return false;
  if (at + 3 == pattern.size()) return at > 0 && !is_digit(pattern[at - 1]) && pattern[at - 1] != '}';
  if (at == 0) return !is_digit(pattern[3]) && pattern[3] != '{';
  return false;
}

bool copy_numbers_distinct(const std::vector<PlacementMergeDesign>& designs) {
  std::vector<size_t> numbers;
  for (const PlacementMergeDesign& design : designs) {
    for (size_t k = 0; k < design.copies.size(); ++k) numbers.push_back(copy_number(design, k));
  }
  std::sort(numbers.begin(), numbers.end());
  return std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
}

/// A designator made and the design that made it, in one number: the upper 48 bits of the designator's
/// hash, the design below. A panel of many copies of a large file makes millions of designators.
constexpr int kDesignBits = 16;

/// One designator made: the part's row and the copy.
struct Made {
  size_t file = 0;
  const PlacementRow* row = nullptr;
  size_t copy = 0;  // index into the design's copies
  std::string designator;
};

uint64_t key_of(std::string_view designator, size_t design) {
  return (std::hash<std::string_view>()(designator) >> kDesignBits << kDesignBits) | design;
}

// Calls `each` with every designator a design makes, until it returns true; returns what was found then.
template <typename Each>
std::optional<Made> each_made(const PlacementMergeDesign& design, std::string_view pattern, Each each) {
  for (size_t f = 0; f < design.files.size(); ++f) {
    const PlacementFile& file = *design.files[f].file;
    for (const PlacementRow& row : file.rows) {
      std::string_view ref = placement_row_values(file, row).designator;
      for (size_t k = 0; k < design.copies.size(); ++k) {
        Made made{f, &row, k, copy_designator(pattern, ref, copy_number(design, k))};
        if (each(made)) return made;
      }
    }
  }
  return std::nullopt;
}

std::string part_text(const PlacementMergeDesign& design, const Made& made) {
  const PlacementFile& file = *design.files[made.file].file;
  return "part " + std::string(placement_row_values(file, *made.row).designator) + " of copy " +
         std::to_string(copy_number(design, made.copy));
}

}  // namespace

std::optional<PlacementMergeError> find_designator_clash(const std::vector<PlacementMergeDesign>& designs,
                                                         std::string_view pattern) {
  size_t with_parts = 0;
  for (const PlacementMergeDesign& design : designs) {
    bool parts = std::any_of(design.files.begin(), design.files.end(),
                             [](const PlacementMergeFile& f) { return !f.file->rows.empty(); });
    if (parts && !design.copies.empty()) ++with_parts;
  }
  if (with_parts < 2 || (number_reads_back(pattern) && copy_numbers_distinct(designs))) return std::nullopt;
  const size_t design_limit = size_t{1} << kDesignBits;
  std::vector<uint64_t> keys;
  for (size_t d = 0; d < designs.size() && d < design_limit; ++d) {
    each_made(designs[d], pattern, [&](const Made& m) {
      keys.push_back(key_of(m.designator, d));
      return false;
    });
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const uint64_t design_mask = design_limit - 1;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    // Keys of one hash lie together, by design: each pair in a run is a candidate, compared as text, as two
    // designators may share a hash.
    for (size_t j = i + 1; j < keys.size() && (keys[j] >> kDesignBits) == (keys[i] >> kDesignBits); ++j) {
      const size_t a = keys[i] & design_mask;
      const size_t b = keys[j] & design_mask;
      std::optional<Made> second;
      std::optional<Made> first = each_made(designs[a], pattern, [&](const Made& m) {
        if (key_of(m.designator, a) != keys[i]) return false;
        second = each_made(designs[b], pattern, [&](const Made& n) { return n.designator == m.designator; });
        return second.has_value();
      });
      if (!first || !second) continue;
      return PlacementMergeError{std::string(designs[a].files[first->file].name), first->row->line + 1,
                                 part_text(designs[a], *first) + " is written as " + first->designator +
                                     ", and so is " + part_text(designs[b], *second) + " in '" +
                                     std::string(designs[b].files[second->file].name) + "', line " +
                                     std::to_string(second->row->line + 1) + ", another design"};
    }
  }
  return std::nullopt;
}

}  // namespace kestrow
