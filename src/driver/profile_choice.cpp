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
  BoxMM envelope;           // of its closed outline, when traced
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

// The boxes of the objects of every copper layer.
std::vector<BoxMM> copper_objects(const LayerStore& store) {
  std::vector<BoxMM> boxes;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    const LayerKind kind = layer_kind_of(file->file_function);
    if (file->type != FileType::Gerber ||
        (kind != LayerKind::CopperTop && kind != LayerKind::CopperBottom && kind != LayerKind::CopperInner)) {
      continue;
    }
    for_each_object(*file, [&boxes](const GerberObject& object) { boxes.push_back(object.box); });
  }
  return boxes;
}

// Whether the box holds most of the copper: a board's outline holds all of it but what a layer may draw off
// the board (a notice below it, say), which a drawing's frame would hold as well.
bool holds_copper(const BoxMM& e, const std::vector<BoxMM>& copper) {
  if (copper.empty()) return true;
  size_t inside = 0;
  for (const BoxMM& b : copper) {
    if (b.xmin >= e.xmin - kMeetingMM && b.ymin >= e.ymin - kMeetingMM && b.xmax <= e.xmax + kMeetingMM &&
        b.ymax <= e.ymax + kMeetingMM) {
      ++inside;
    }
  }
  return inside * 2 > copper.size();
}

Candidate judge(LayerFile& file, const std::vector<BoxMM>& copper) {
  Candidate c;
  c.file = &file;
  const Outline outline = read_outline(file);
  const Grid grid{gerber_unit(file), gerber_decimals_quiet(file)};
  c.traced = outline.traced && grid.decimals > 0 && grid.unit != Unit::None;
  if (!c.traced) return c;
  const Rect& e = outline.envelope;
  c.envelope = {grid.to_mm(e.xmin), grid.to_mm(e.ymin), grid.to_mm(e.xmax), grid.to_mm(e.ymax)};
  c.encloses = holds_copper(c.envelope, copper);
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
  std::sort(files.begin(), files.end(),
            [](const LayerFile* a, const LayerFile* b) { return a->sequence < b->sequence; });

  std::vector<Candidate> candidates;
  for (LayerFile* file : files) {
    Candidate c;
    c.file = file;
    candidates.push_back(c);
  }
  std::vector<const Candidate*> chosen;
  for (const Candidate& c : candidates) {
    if (c.file->function_source == FunctionSource::Option) chosen.push_back(&c);
  }
  const bool by_hand = !chosen.empty();
  if (!by_hand) {
    const std::vector<BoxMM> copper = copper_objects(store);
    for (Candidate& c : candidates) c = judge(*c.file, copper);
    // A closed outline around the copper that draws nothing else comes first; a drawing around the copper
    // only when there is no such outline.
    for (bool strict : {true, false}) {
      for (const Candidate& c : candidates) {
        if (c.traced && c.encloses && (c.draws_only || !strict)) chosen.push_back(&c);
      }
      if (!chosen.empty()) break;
    }
  }
  auto refuse = [](const Candidate& a, const Candidate& b) {
    report(Error,
           "Two files read as the board's outline: '%s' and '%s'; name the one that is with -layer "
           "<file>=profile.",
           a.file->name.c_str(), b.file->name.c_str());
    return false;
  };
  if (chosen.empty()) return refuse(candidates[0], candidates[1]);
  if (chosen.size() > 1) return refuse(*chosen[0], *chosen[1]);
  const Candidate& profile = *chosen[0];
  for (const Candidate& c : candidates) {
    if (&c == &profile) continue;
    const char* why = "-layer names the other as the profile";
    if (!by_hand) {
      const BoxMM& e = profile.envelope;
      // Cut-outs or slots inside the board belong to its profile: leaving them out would spoil the board.
      if (c.traced && !c.encloses && c.envelope.xmin >= e.xmin && c.envelope.ymin >= e.ymin &&
          c.envelope.xmax <= e.xmax && c.envelope.ymax <= e.ymax) {
        return refuse(profile, c);
      }
      why = !c.traced     ? "it holds no closed outline"
            : !c.encloses ? "its outline does not enclose the board's copper"
                          : "it is a drawing, not only a closed outline";
    }
    report(Warning,
           "File '%s' reads as the board's outline too, but %s: it is left out of the panel, whose profile is '%s'.",
           c.file->name.c_str(), why, profile.file->name.c_str());
    store.remove(c.file);
  }
  return true;
}

}  // namespace kestrow
