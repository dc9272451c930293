#pragma once
// The unit a board set leaves unsaid: a Gerber file without a unit statement takes its board's, or inch
// where the board's outline and drill holes make that plausible.

#include "layers/layer_store.h"

namespace kestrow {

struct DrillBoard;

/// A Gerber file without a unit statement takes the unit of the board's other Gerber files when they all
/// agree, or inch when none says one and that is plausible; the unit statement goes into its header after
/// the format statement, so that its panel file says it too. False after an error message when there is no
/// unit to take. `assumed_inch` is set when inch was taken for want of any unit.
bool settle_missing_units(LayerStore& store, bool& assumed_inch);

/// With inch assumed for every Gerber file, the drill holes must land on the pads of the copper layers in
/// inch too: a board of another unit would not put them there. Checked before the file is turned, in the
/// frame the pads are found in. False after an error message.
bool holes_on_inch_pads(const LayerFile& file, DrillBoard& board);

}  // namespace kestrow
