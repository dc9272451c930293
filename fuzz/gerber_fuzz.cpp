// Feeds arbitrary bytes through the statement reader and the whole Gerber path: reading, the rewrite of older
// coordinate formats, header facts, the pads on holes,
// profile snapping, merging and tracing, aperture insertion, the shifted copy and the conversion onto the grid of
// a panel of several designs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "gerber/gerber_file.h"
#include "gerber/gerber_format.h"
#include "gerber/hole_pads.h"
#include "gerber/layer_copy.h"
#include "gerber/merge_convert.h"
#include "gerber/merged_layer.h"
#include "gerber/outline_reader.h"
#include "gerber/profile.h"
#include "layers/report.h"
#include "layers/statement_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrow;
  std::string messages;
  ReportCapture capture(messages);
  std::string bytes(reinterpret_cast<const char*>(data), size);

  StatementReader reader{bytes};
  size_t statements = 0;
  while (auto s = read_statement(reader)) {
    if (s->empty() && reader.position < bytes.size()) __builtin_trap();  // would never advance
    ++statements;
  }

  LayerFile layer;
  layer.name = "fuzz.gm1";
  if (read_gerber_statements(layer, bytes)) {
    // A block of several parameters becomes one statement each, and an empty one ("%**%") none, so the
    // reader's count may differ from the splitter's either way; at least it never exceeds the bytes.
    if (layer.lines.size() > bytes.size()) __builtin_trap();
    normalise_gerber_format(layer);
    gerber_decimals(layer);
    initial_interpolation(layer);
    gerber_has_hole_pads(layer);
    find_circle_aperture(layer, 0.5, 0.02);
    add_circle_aperture(layer, 1.0, size % 2 ? "Profile" : nullptr);
    snap_profile(layer, 0.01);
    merge_profile_segments(layer);
    read_outline(layer);
    collect_segments(layer);
    // One writer for all runs: its buffer is large, and setting it up for every input would dominate.
    static std::string out_bytes;
    static OutputFile out(&out_bytes);
    write_layer_copy(out, layer, 0.0, 0.0);
    write_layer_copy(out, layer, 123.456, 78.9);
    // The merge of several designs: onto the finest grid beside a metric file, with numbers and a macro
    // name already taken, then copies moved either way.
    std::string error;
    if (std::optional<MergeGrid> grid = finest_grid({gerber_grid(layer), Grid{Unit::MM, 6}}, error)) {
      MergeNames names;
      names.apertures = {10, 11};
      names.macros = {"RECT1"};
      if (convert_for_merge(layer, *grid, names)) write_merged_layer(out, {{&layer, {{-12.5, 3.25}, {40.0, -7.0}}}});
    }
    write_end_of_file(out);
    out.flush();
    out_bytes.clear();
  }
  return 0;
}
