#include "gerber/merged_layer.h"

#include "gerber/layer_copy.h"

namespace kestrow {

namespace {

// What a later design's header gives the file as a whole: its apertures, macros and their attributes. Its
// file attributes, format and unit are the first design's; its plotter state the copies set themselves.
bool is_definition(std::string_view s) {
  return s.starts_with("%AM") || s.starts_with("%AD") || s.starts_with("%TA") || s.starts_with("%TD");
}

}  // namespace

bool write_merged_layer(OutputFile& out, const std::vector<MergedPart>& parts) {
  if (parts.empty()) return true;
  write_header(out, *parts.front().layer);
  for (size_t p = 1; p < parts.size(); ++p) {
    const LayerFile& layer = *parts[p].layer;
    // Attributes of the design before must not stick to this design's apertures.
    out.line("%TD*%");
    for (size_t i = 0; i < layer.header_count && i < layer.lines.size(); ++i) {
      if (is_definition(layer.lines[i].text)) out.line(layer.lines[i].text);
    }
  }
  if (parts.size() > 1) out.line("%TD*%");
  CopyContext context;
  for (const MergedPart& part : parts) {
    context.plan.reset();  // each design's body is read anew
    for (const PointMM& offset : part.offsets) {
      if (!write_layer_copy_nearest(out, *part.layer, offset.x, offset.y, context)) return false;
    }
  }
  return true;
}

}  // namespace kestrow
