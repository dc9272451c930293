#include "preview/polarity_layers.h"

namespace kestrow::preview {

std::string compose_polarity(const std::vector<PolarityItem>& items, const std::string& id, int& next_mask,
                             std::string& defs) {
  // Runs of one polarity; a clear run erases everything before it, so the groups nest:
  // dark0 clear0 dark1 clear1 dark2 becomes <g mask=clear1><g mask=clear0>dark0</g>dark1</g>dark2.
  struct Run {
    bool dark;
    size_t begin;
    size_t end;
    std::string mask_id;
  };
  std::vector<Run> runs;
  bool drawn = false;
  for (size_t i = 0; i < items.size();) {
    size_t begin = i;
    bool dark = items[i].dark;
    while (i < items.size() && items[i].dark == dark) ++i;
    if (dark) {
      drawn = true;
      runs.push_back({true, begin, i, {}});
    } else if (drawn) {  // a clear run with nothing before it erases nothing
      runs.push_back({false, begin, i, id + "-m" + std::to_string(next_mask++)});
    }
  }
  std::string body;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    if (!run->dark) body += "<g mask=\"url(#" + run->mask_id + ")\">";
  for (const Run& run : runs) {
    if (run.dark) {
      for (size_t i = run.begin; i < run.end; ++i) body += items[i].svg;
      continue;
    }
    body += "</g>";
    // The mask covers any board size; what lies under white stays, what lies under black is erased.
    defs += "<mask id=\"" + run.mask_id +
            "\" maskUnits=\"userSpaceOnUse\" x=\"-5000\" y=\"-5000\" width=\"10000\" height=\"10000\">"
            "<rect x=\"-5000\" y=\"-5000\" width=\"10000\" height=\"10000\" fill=\"#fff\"/>"
            "<g color=\"#000\" fill=\"#000\">";
    for (size_t i = run.begin; i < run.end; ++i) defs += items[i].svg;
    defs += "</g></mask>";
  }
  return body;
}

}  // namespace kestrow::preview
