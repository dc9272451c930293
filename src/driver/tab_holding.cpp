#include "driver/tab_holding.h"

#include <cstdio>
#include <string>

#include "gerber/copper_clearance.h"
#include "layers/layer_kind.h"
#include "layers/ordered_work.h"
#include "layers/report.h"

namespace kestrow {

bool joined_x(const PanelSettings& s) { return s.rows > 1 || s.rail_y > kPresent; }
bool joined_y(const PanelSettings& s) { return s.columns > 1 || s.rail_x > kPresent; }
bool needs_x_tabs(const PanelSettings& s) { return joined_x(s) && !s.vcut.y; }
bool needs_y_tabs(const PanelSettings& s) { return joined_y(s) && !s.vcut.x; }

// Whether the boards and rails hang together as one panel: boards are joined to the neighbour or rail
// above and below by 'x' tabs or a V-cut between the rows, beside them by 'y' tabs or a V-cut between the
// columns; rails on both axes make one frame.
bool panel_hangs_together(const PanelSettings& s, bool x_held, bool y_held) {
  const long columns = s.columns, rows = s.rows;
  const long boards = columns * rows;
  if (boards <= 0 || boards > 1000000) return true;  // refused elsewhere
  // The boards, then the bottom, top, left and right rails.
  const size_t bottom = static_cast<size_t>(boards), top = bottom + 1, left = bottom + 2, right = bottom + 3;
  std::vector<size_t> parent(static_cast<size_t>(boards) + 4);
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  auto root = [&parent](size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  auto join = [&](size_t a, size_t b) { parent[root(a)] = root(b); };
  auto board = [columns](long c, long r) { return static_cast<size_t>(r * columns + c); };
  const bool end_rails = s.rail_y > kPresent, side_rails = s.rail_x > kPresent;
  for (long r = 0; r < rows; ++r) {
    for (long c = 0; c < columns; ++c) {
      if (x_held && r + 1 < rows) join(board(c, r), board(c, r + 1));
      if (y_held && c + 1 < columns) join(board(c, r), board(c + 1, r));
    }
  }
  if (x_held && end_rails) {
    for (long c = 0; c < columns; ++c) {
      join(board(c, 0), bottom);
      join(board(c, rows - 1), top);
    }
  }
  if (y_held && side_rails) {
    for (long r = 0; r < rows; ++r) {
      join(board(0, r), left);
      join(board(columns - 1, r), right);
    }
  }
  if (end_rails && side_rails) {
    join(bottom, left);
    join(top, left);
    join(right, left);
  }
  const size_t one = root(0);
  for (size_t i = 0; i < static_cast<size_t>(boards); ++i) {
    if (root(i) != one) return false;
  }
  for (size_t rail : {bottom, top}) {
    if (end_rails && root(rail) != one) return false;
  }
  for (size_t rail : {left, right}) {
    if (side_rails && root(rail) != one) return false;
  }
  return true;
}

// Boards with neighbours or rails on an axis that no tab holds there: a warning while the panel still hangs
// together through the other axis (its tabs, or a V-cut), else an error per such axis. The advice names what
// would help: a tab where one fits, or a larger tolerance for an outline that is not closed. False when a
// board or rail would be held by nothing.
bool tabs_hold_the_boards(const PanelSettings& s, int x_tabs, int y_tabs, const TabHints& hints) {
  const bool x_missing = needs_x_tabs(s) && x_tabs == 0;
  const bool y_missing = needs_y_tabs(s) && y_tabs == 0;
  const bool whole = panel_hangs_together(s, joined_x(s) && !x_missing, joined_y(s) && !y_missing);
  auto tell = [&](char axis) {
    const bool horizontal = axis == 'x';
    const std::optional<double>& fits = horizontal ? hints.x : hints.y;
    std::string advice;
    if (fits) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "; one fits with -tab %c:%.2f", axis, *fits);
      advice = buffer;
    } else if (hints.anywhere) {
      advice = std::string("; place one with -tab ") + axis + ":<offset>";
    } else if (hints.open_outline) {
      advice = "; the outline is not closed: a larger -tolerance may join its ends";
    }
    const char* edges = horizontal ? "bottom and top" : "left and right";
    if (whole) {
      report(Warning,
             "No tab holds the boards at their %s edges (no stretch of those edges takes one)%s; they hang on their %s "
             "edges only.",
             edges, advice.c_str(), horizontal ? "left and right" : "bottom and top");
    } else {
      report(Error, "No tab holds the boards at their %s edges (no stretch of those edges takes one)%s.", edges,
             advice.c_str());
    }
  };
  if (x_missing) tell('x');
  if (y_missing) tell('y');
  return whole;
}

void report_tab_changes(const std::vector<TabChange>& changes, double clearance) {
  for (const TabChange& change : changes) {
    const bool horizontal = change.axis == 'x';
    switch (change.kind) {
      case TabChange::Kind::Moved:
        report(Info, "Default %s tab moved to %.2f mm, the nearest %s of the edge that takes it%s.",
               horizontal ? "horizontal" : "vertical", change.offset,
               change.straight && !change.for_copper ? "straight stretch" : "stretch",
               change.for_copper ? " clear of copper" : "");
        break;
      case TabChange::Kind::NearCopper:
        report(Warning, "%s tab at %.2f mm comes within %.2f mm of the copper of '%s': its bites may cut into it.",
               horizontal ? "Horizontal" : "Vertical", change.offset, clearance, change.layer.c_str());
        break;
      case TabChange::Kind::Dropped: {
        // A default tab that no stretch takes leaves its edges without one: told once for the axis.
        if (change.by_default) break;
        const char* where = !change.no_edge ? "a unique edge"
                            : horizontal    ? "an edge (top & bottom)"
                                            : "an edge (left & right)";
        report(Error, "%s tab at %.2f mm does not fall on %s.", horizontal ? "Horizontal" : "Vertical", change.offset,
               where);
        break;
      }
    }
  }
}

bool is_board_copper(const LayerFile& layer) {
  if (layer.type != FileType::Gerber) return false;
  const LayerKind kind = layer_kind_of(layer.file_function);
  return kind == LayerKind::CopperTop || kind == LayerKind::CopperBottom || kind == LayerKind::CopperInner;
}

CopperLayer layer_copper(const LayerFile& layer) {
  CopperLayer copper;
  copper.name = layer.name;
  copper.shapes = copper_shapes(layer);
  index_copper(copper);
  return copper;
}

// The copper of every copper layer of the board, named as the layers are.
std::vector<CopperLayer> board_copper(const LayerStore& store) {
  std::vector<const LayerFile*> files;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (is_board_copper(*file)) files.push_back(file);
  }
  // Each layer's copper is read on its own: the layers side by side.
  std::vector<CopperLayer> copper(files.size());
  OrderedSteps steps;
  steps.count = files.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) { copper[i] = layer_copper(*files[i]); };
  steps.finish = [](size_t) { return true; };
  run_ordered(steps, worker_count());
  return copper;
}

}  // namespace kestrow
