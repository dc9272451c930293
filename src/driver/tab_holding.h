#pragma once
// Whether the tabs hold the panel together, and what settling them is told as: which axes need tabs, a
// panel whose boards and rails hang together through the tabs and cuts there are, the copper the tabs keep
// clear of, and the messages of what settling moved, dropped or left near copper.

#include <optional>
#include <vector>

#include "layers/layer_store.h"
#include "panel/copper_keepout.h"
#include "panel/settings.h"
#include "panel/tab_settling.h"

namespace kestrow {

/// Boards joined to a neighbour above or below them, or to bottom and top rails, are held at their bottom
/// and top edges; joined beside them, or to side rails, at their left and right edges.
bool joined_x(const PanelSettings& settings);
bool joined_y(const PanelSettings& settings);
/// Tabs hold them there unless a V-cut across that axis does.
bool needs_x_tabs(const PanelSettings& settings);
bool needs_y_tabs(const PanelSettings& settings);

/// What the messages about an axis without a tab can advise.
struct TabHints {
  std::optional<double> x;  // where an 'x' tab would fit, as an offset
  std::optional<double> y;
  bool open_outline = false;  // the outline has loose ends: a larger tolerance may join them
  bool anywhere = false;      // the tabs went before the outline was looked at: any place on the board may do
};

/// Whether the boards and rails hang together as one panel: boards are joined to the neighbour or rail above
/// and below when `x_held` (by 'x' tabs or a V-cut between the rows), beside them when `y_held`; rails on
/// both axes make one frame.
bool panel_hangs_together(const PanelSettings& settings, bool x_held, bool y_held);

/// Boards with neighbours or rails on an axis that no tab holds there: a warning while the panel still hangs
/// together through the other axis, else an error per such axis, each with the advice that would help.
/// False when a board or rail would be held by nothing.
bool tabs_hold_the_boards(const PanelSettings& settings, int x_tabs, int y_tabs, const TabHints& hints);

/// Tells what tab settling changed, in tab order: a default tab moved (information), a tab within
/// `clearance` of copper (a warning), a tab the user placed that no edge takes (an error).
void report_tab_changes(const std::vector<TabChange>& changes, double clearance);

/// Whether the layer is one of the board's copper layers: the ones tabs keep clear of.
bool is_board_copper(const LayerFile& layer);

/// The layer's copper, named as the layer is, indexed.
CopperLayer layer_copper(const LayerFile& layer);

/// The copper of every copper layer of the store, named as the layers are.
std::vector<CopperLayer> board_copper(const LayerStore& store);

}  // namespace kestrow
