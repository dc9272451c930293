// Placement files from arbitrary bytes: reading, writing panel copies with fiducials and the origin check must
// never crash or read out of bounds, whatever the input. The first byte picks the file name, which decides
// the Eagle cases.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "placement/placement_origin.h"
#include "placement/placement_reader.h"
#include "placement/placement_writer.h"

using namespace kestrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static constexpr const char* kNames[] = {"board.csv", "board.pos", "board.mnt", "board.mnb"};
  const char* name = kNames[size > 0 ? data[0] % 4 : 0];
  PlacementRead read = read_placement(bytes, name);
  if (!read.file) return 0;
  std::vector<PlacementOffset> copies = {{0.0, 0.0}, {52.0, 0.0}, {0.0, 32.5}, {-1e6, 1e6}};
  std::vector<PlacementFiducial> fiducials = {{"", 5.0, 5.0, PlacementSide::Top},
                                              {"", 5.0, 5.0, PlacementSide::Bottom}};
  PlacementOutput out = write_placement(*read.file, copies, fiducials);
  if (!out.error) {
    // The output reads back as a placement file of the same kind with every part once per copy.
    PlacementRead again = read_placement(out.bytes, name);
    if (!again.file || again.format != read.format ||
        again.file->rows.size() < read.file->rows.size() * copies.size()) {
      __builtin_trap();
    }
  }
  check_placement_origin(*read.file, {0.0, 0.0, 50.0, 30.0});
  return 0;
}
