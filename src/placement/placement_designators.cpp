#include "placement/placement_designators.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "placement/placement_reader.h"

namespace kestrow {

namespace {

/// A designator made, by its hash: which design, part and copy made it.
struct Made {
  uint64_t hash = 0;
  uint32_t design = 0;
  uint32_t part = 0;  // index into that design's distinct designators
  uint32_t copy = 0;  // index into its copies
};

/// A design's distinct designators, each with where it is first written.
struct Part {
  std::string_view designator;
  size_t file = 0;
  size_t line = 0;  // 1-based
};

std::vector<Part> distinct_parts(const PlacementMergeDesign& design) {
  std::vector<Part> parts;
  std::unordered_set<std::string_view> seen;
  for (size_t f = 0; f < design.files.size(); ++f) {
    const PlacementFile& file = *design.files[f].file;
    for (const PlacementRow& row : file.rows) {
      std::string_view designator = placement_row_values(file, row).designator;
      if (seen.insert(designator).second) parts.push_back({designator, f, row.line + 1});
    }
  }
  return parts;
}

size_t copy_number(const PlacementMergeDesign& design, size_t k) {
  return k < design.copy_numbers.size() ? design.copy_numbers[k] : k + 1;
}

}  // namespace

std::optional<PlacementMergeError> find_designator_clash(const std::vector<PlacementMergeDesign>& designs,
                                                         std::string_view pattern) {
  std::vector<std::vector<Part>> parts;
  size_t with_parts = 0;
  for (const PlacementMergeDesign& design : designs) {
    parts.push_back(distinct_parts(design));
    if (!parts.back().empty() && !design.copies.empty()) ++with_parts;
  }
  if (with_parts < 2) return std::nullopt;
  std::vector<Made> made;
  const std::hash<std::string_view> hash;
  for (size_t d = 0; d < designs.size(); ++d) {
    for (size_t p = 0; p < parts[d].size(); ++p) {
      for (size_t k = 0; k < designs[d].copies.size(); ++k) {
        std::string designator = copy_designator(pattern, parts[d][p].designator, copy_number(designs[d], k));
        made.push_back(
            {hash(designator), static_cast<uint32_t>(d), static_cast<uint32_t>(p), static_cast<uint32_t>(k)});
      }
    }
  }
  std::sort(made.begin(), made.end(),
            [](const Made& a, const Made& b) { return a.hash != b.hash ? a.hash < b.hash : a.design < b.design; });
  auto text = [&](const Made& m) {
    return copy_designator(pattern, parts[m.design][m.part].designator, copy_number(designs[m.design], m.copy));
  };
  for (size_t i = 0; i < made.size();) {
    size_t end = i + 1;
    while (end < made.size() && made[end].hash == made[i].hash) ++end;
    // Equal hashes of different designs: compared as text, as two designators may share a hash.
    for (size_t a = i; a < end; ++a) {
      for (size_t b = a + 1; b < end; ++b) {
        if (made[a].design == made[b].design || text(made[a]) != text(made[b])) continue;
        const Made& first = made[a].design < made[b].design ? made[a] : made[b];
        const Made& second = made[a].design < made[b].design ? made[b] : made[a];
        const Part& p = parts[first.design][first.part];
        const Part& q = parts[second.design][second.part];
        return PlacementMergeError{std::string(designs[first.design].files[p.file].name), p.line,
                                   "part " + std::string(p.designator) + " of copy " +
                                       std::to_string(copy_number(designs[first.design], first.copy)) +
                                       " is written as " + text(first) + ", and so is part " +
                                       std::string(q.designator) + " of copy " +
                                       std::to_string(copy_number(designs[second.design], second.copy)) + " in '" +
                                       std::string(designs[second.design].files[q.file].name) + "', line " +
                                       std::to_string(q.line) + ", another design"};
      }
    }
    i = end;
  }
  return std::nullopt;
}

}  // namespace kestrow
