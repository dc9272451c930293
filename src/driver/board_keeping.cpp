#include "driver/board_keeping.h"

#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "driver/tab_holding.h"
#include "gerber/outline_reader.h"
#include "gerber/stray_objects.h"
#include "layers/layer_kind.h"
#include "layers/ordered_work.h"
#include "layers/report.h"

namespace kestrow {

namespace {
const char* edges(unsigned sides) { return std::popcount(sides) > 1 ? "edges" : "edge"; }

// What of one layer lies off the board is left out, and what reaches past its edges told. Only the
// profile's own layer changes the layout: its outline is read again.
void keep_layer_to_board(LayerFile& layer, bool profile, const BoardRoom& room, PanelLayout& g) {
  const StrayObjects stray = find_stray_objects(layer, room);
  if (!stray.left_out.empty() && stray.left_out.size() == stray.objects) {
    // Nothing on the board at all: the layer is drawn for another origin, not a board with a stray text.
    const BoxMM& b = stray.left_out_box;
    report(Error,
           "Every object of file '%s' lies off the board (from %.2f, %.2f to %.2f, %.2f mm): the layer does not "
           "line up with the board's outline.",
           layer.name.c_str(), b.xmin, b.ymin, b.xmax, b.ymax);
    return;
  }
  if (!stray.left_out.empty()) {
    const BoxMM& b = stray.left_out_box;
    report(
        Warning,
        "%zu object(s) of file '%s' lie off the board, beyond its %s %s (from %.2f, %.2f to %.2f, %.2f mm): left out "
        "of every copy.",
        stray.left_out.size(), layer.name.c_str(), side_words(stray.left_out_sides).c_str(),
        edges(stray.left_out_sides), b.xmin, b.ymin, b.xmax, b.ymax);
    leave_out_objects(layer, stray.left_out);
    // The outline keeps the index of each piece's statement, and those moved.
    if (profile) g.outline = read_outline(layer);
  }
  // The outline's own lines lie on the board's edge, half their width past it: only other layers can reach.
  if (stray.reaching > 0 && !profile) {
    const BoxMM& b = stray.reaching_box;
    report(Warning,
           "%zu object(s) of file '%s' reach past the board's %s %s into a neighbouring copy or the rails (from "
           "%.2f, %.2f to %.2f, %.2f mm): copied as they are.",
           stray.reaching, layer.name.c_str(), side_words(stray.reaching_sides).c_str(), edges(stray.reaching_sides),
           b.xmin, b.ymin, b.xmax, b.ymax);
  }
}

}  // namespace

void keep_layers_to_board(LayerStore& store, const PanelSettings& s, PanelLayout& g) {
  BoardRoom room;
  room.board = {g.board_origin.x, g.board_origin.y, g.board_origin.x + g.board_size.x,
                g.board_origin.y + g.board_size.y};
  room.keep_x = s.spacing_x / 2;
  room.keep_y = s.spacing_y / 2;
  // Beside the board lie the copies of the next column or the side rails, below and above it those of the
  // next row or the bottom and top rails; a side that faces nothing has nothing to reach.
  room.reach_x = s.columns > 1 || s.rail_x > kPresent ? s.spacing_x : -1.0;
  room.reach_y = s.rows > 1 || s.rail_y > kPresent ? s.spacing_y : -1.0;
  std::vector<std::pair<LayerFile*, bool>> layers;  // with whether it is the profile's own
  for (size_t i = 0; LayerFile* layer = store.at(i); ++i) {
    if (layer->type != FileType::Gerber) continue;
    // The outline's own pieces lie on the board; what the profile draws off it (a title, a layer name) would
    // be routed into the neighbouring copies, so it goes like any other layer's.
    const bool profile = layer->name == g.profile_name && layer_kind_of(layer->file_function) == LayerKind::Profile;
    if (!profile && layer_kind_of(layer->file_function) == LayerKind::Profile) continue;
    layers.emplace_back(layer, profile);
  }
  // Each layer is looked over on its own, the layers side by side; what they report comes in layer order.
  // A copper layer, once kept, is read for the copper the tabs keep clear of: read here, it is read beside
  // the other layers' look.
  std::vector<CopperLayer> copper(layers.size());
  OrderedSteps steps;
  steps.count = layers.size();
  steps.start = [](size_t) { return true; };
  steps.work = [&](size_t i) {
    keep_layer_to_board(*layers[i].first, layers[i].second, room, g);
    if (is_board_copper(*layers[i].first)) copper[i] = layer_copper(*layers[i].first);
  };
  steps.finish = [](size_t) { return true; };
  run_ordered(steps, worker_count());
  auto board = std::make_shared<std::vector<CopperLayer>>();
  for (size_t i = 0; i < layers.size(); ++i) {
    if (is_board_copper(*layers[i].first)) board->push_back(std::move(copper[i]));
  }
  g.copper = std::move(board);
}

}  // namespace kestrow
