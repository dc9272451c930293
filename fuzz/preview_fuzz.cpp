// Feeds arbitrary bytes through the preview's readers: the Gerber renderer (formats, apertures, macros,
// arcs, regions, polarity, step and repeat), the outline's substrate and the drill holes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "preview/drill_holes.h"
#include "preview/gerber_render.h"
#include "preview/outline_substrate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrow::preview;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RenderedLayer layer = render_gerber(bytes, "L");
  if (layer.svg.rfind("<g id=\"L\"", 0) != 0 || !layer.svg.ends_with("</g>")) __builtin_trap();
  RenderedLayer substrate = substrate_from_outline(layer.draws, "S");
  if (!substrate.svg.ends_with("</g>")) __builtin_trap();
  DrillHoles holes = read_drill_holes(bytes);
  RenderedLayer drawn = render_holes(holes.holes, "D");
  if (!drawn.svg.ends_with("</g>")) __builtin_trap();
  return 0;
}
