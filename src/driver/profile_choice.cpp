#include "driver/profile_choice.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "gerber/gerber_file.h"
#include "gerber/object_extents.h"
#include "gerber/outline_reader.h"
#include "layers/layer_kind.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {

// Ends of draws closer than this meet.
constexpr double kMeetingMM = 0.01;

struct Candidate {
  LayerFile* file = nullptr;
  bool traced = false;      // it holds a closed outline with an area
  bool encloses = false;    // that outline's envelope holds the board's copper
  bool draws_only = false;  // every draw meets others at both ends: no text, no dimension lines, no flashes
};

// Whether every draw of the layer meets another draw at each of its ends, and it flashes nothing: what a
// board outline is, and a drawing with text or dimension lines is not.
bool only_closed_draws(const LayerFile& layer) {
  const Grid grid{gerber_unit(layer), gerber_decimals_quiet(layer)};
  const double cell = std::max(1.0, std::abs(static_cast<double>(grid.to_file(kMeetingMM))));
  std::vector<std::pair<Point, Point>> draws;
  bool other = false;
  const bool read = for_each_object(layer, [&](const GerberObject& object) {
    if (object.flash || object.region) {
      other = true;
    } else if (!(object.from == object.to)) {
      draws.emplace_back(object.from, object.to);
    }
  });
  if (!read || other) return false;
  // Every end by the cell it lies in; an end meets another in its own or a neighbouring cell.
  std::map<std::pair<long, long>, std::vector<size_t>> ends;
  auto cell_of = [cell](Point p) {
    return std::pair<long, long>{std::lround(std::floor(p.x / cell)), std::lround(std::floor(p.y / cell))};
  };
  for (size_t k = 0; k < draws.size(); ++k) {
    ends[cell_of(draws[k].first)].push_back(k);
    ends[cell_of(draws[k].second)].push_back(k);
  }
  auto meets = [&](Point p, size_t self) {
    const auto [cx, cy] = cell_of(p);
    for (long dx = -1; dx <= 1; ++dx) {
      for (long dy = -1; dy <= 1; ++dy) {
        auto found = ends.find({cx + dx, cy + dy});
        if (found == ends.end()) continue;
        for (size_t k : found->second) {
          if (k == self) continue;
          for (Point q : {draws[k].first, draws[k].second}) {
            if (std::hypot(static_cast<double>(p.x) - q.x, static_cast<double>(p.y) - q.y) <= cell) return true;
          }
        }
      }
    }
    return false;
  };
  for (size_t k = 0; k < draws.size(); ++k) {
    if (!meets(draws[k].first, k) || !meets(draws[k].second, k)) return false;
  }
  return true;
}

// The box of the copper of every copper layer; false when there is none.
bool copper_box(const LayerStore& store, BoxMM& box) {
  bool any = false;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    const LayerKind kind = layer_kind_of(file->file_function);
    if (file->type != FileType::Gerber ||
        (kind != LayerKind::CopperTop && kind != LayerKind::CopperBottom && kind != LayerKind::CopperInner)) {
      continue;
    }
    BoxMM layer;
    if (!body_box(*file, layer)) continue;
    if (!any) {
      box = layer;
    } else {
      widen(box, layer);
    }
    any = true;
  }
  return any;
}

Candidate judge(LayerFile& file, const BoxMM* copper) {
  Candidate c;
  c.file = &file;
  const Outline outline = read_outline(file);
  const Grid grid{gerber_unit(file), gerber_decimals_quiet(file)};
  c.traced = outline.traced && grid.decimals > 0 && grid.unit != Unit::None;
  if (!c.traced) return c;
  const Rect& e = outline.envelope;
  c.encloses = copper == nullptr ||
               (grid.to_mm(e.xmin) <= copper->xmin + kMeetingMM && grid.to_mm(e.ymin) <= copper->ymin + kMeetingMM &&
                grid.to_mm(e.xmax) >= copper->xmax - kMeetingMM && grid.to_mm(e.ymax) >= copper->ymax - kMeetingMM);
  c.draws_only = only_closed_draws(file);
  return c;
}

}  // namespace

bool choose_profile(LayerStore& store) {
  std::vector<LayerFile*> files;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type == FileType::Gerber && layer_kind_of(file->file_function) == LayerKind::Profile) {
      files.push_back(file);
    }
  }
  if (files.size() < 2) return true;
  // In the order the files were named, so that messages follow the command line.
  std::sort(files.begin(), files.end(), [](const LayerFile* a, const LayerFile* b) { return a->sequence < b->sequence; });

  std::vector<LayerFile*> chosen;
  for (LayerFile* file : files) {
    if (file->function_source == FunctionSource::Option) chosen.push_back(file);
  }
  if (chosen.empty()) {
    BoxMM copper;
    const bool has_copper = copper_box(store, copper);
    std::vector<Candidate> candidates;
    for (LayerFile* file : files) candidates.push_back(judge(*file, has_copper ? &copper : nullptr));
    // A closed outline around the copper that draws nothing else comes first; a drawing around the copper
    // only when there is no such outline.
    for (bool strict : {true, false}) {
      for (const Candidate& c : candidates) {
        if (c.traced && c.encloses && (c.draws_only || !strict)) chosen.push_back(c.file);
      }
      if (!chosen.empty()) break;
    }
    if (chosen.empty()) chosen = files;
  }
  if (chosen.size() > 1) {
    report(Error,
           "Two files read as the board's outline: '%s' and '%s'; name the one that is with -layer "
           "<file>=profile.",
           chosen[0]->name.c_str(), chosen[1]->name.c_str());
    return false;
  }
  for (LayerFile* file : files) {
    if (file == chosen[0]) continue;
    report(Warning, "File '%s' reads as the board's outline too, but '%s' is the outline: '%s' is left out of the panel.",
           file->name.c_str(), chosen[0]->name.c_str(), file->name.c_str());
    store.remove(file);
  }
  return true;
}

}  // namespace kestrow
