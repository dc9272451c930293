#pragma once
// Objects of a board layer that lie off the board: every copy of the panel would put them on its
// neighbours or on the rails. They are found once per layer and left out of its body before any copy is
// written, so the copies stay a plain run of shifted bodies.

#include <cstddef>
#include <string>
#include <vector>

#include "gerber/object_extents.h"
#include "layers/layer_store.h"

namespace kestrow {

/// The board in its own coordinates and the room around it, in millimetres.
struct BoardRoom {
  BoxMM board;            // the envelope of the board's outline
  double keep_x = 0.0;    // half the spacing beside the board: an object wholly beyond it is left out
  double keep_y = 0.0;    // the same below and above the board
  double reach_x = -1.0;  // where the neighbouring copies or rails begin beside the board; negative: none
  double reach_y = -1.0;  // the same below and above the board
};

/// The sides of the board an object lies off, as bits.
constexpr unsigned kOffLeft = 1;
constexpr unsigned kOffRight = 2;
constexpr unsigned kOffBelow = 4;
constexpr unsigned kOffAbove = 8;

/// A run of statements that makes one object: [first, last].
struct StatementRange {
  size_t first = 0;
  size_t last = 0;
};

/// What lies off the board in one layer.
struct StrayObjects {
  size_t objects = 0;                    // every object of the layer's body
  std::vector<StatementRange> left_out;  // objects wholly beyond the kept room, in file order
  BoxMM left_out_box;                    // what they cover
  unsigned left_out_sides = 0;           // kOff… bits
  size_t reaching = 0;                   // objects kept that reach a neighbouring copy or a rail
  BoxMM reaching_box;
  unsigned reaching_sides = 0;
};

/// The objects of the layer's body that lie wholly beyond the room kept around the board, and those that
/// stay but reach where a neighbour or a rail begins. An object whose aperture's size is unknown is never
/// left out: it is counted as reaching when its points lie beyond the room. Nothing for a layer that cannot
/// be read object by object.
StrayObjects find_stray_objects(const LayerFile& layer, const BoardRoom& room);

/// Takes the statements of `left_out` (from find_stray_objects, in file order) out of the layer's body.
/// What comes after them is drawn as before: a move to where they left the current point takes their
/// place, the interpolation and quadrant modes they set are kept, and the next coordinate statement that
/// relies on their modal operation code gets it written out.
void leave_out_objects(LayerFile& layer, const std::vector<StatementRange>& left_out);

/// "bottom", "top and left", …: the board edges named by kOff… bits, for a message.
std::string side_words(unsigned sides);

}  // namespace kestrow
