/*
 * Works out where a rail label is drawn and at what signed scale, and how long each rail is.
 * place_label puts the baseline across the chosen rail and the pen start along it so the text sits
 * centred on that rail. On the top and left rails the scale is negative and the pen starts at the
 * far end, so the text turns to read from outside the panel.
 */
#include "panel/layout_label.h"

#include "layers/text.h"

namespace kestrow {

namespace {
// A text whose advance falls below this has no width, so a blank-only label gets no placement.
constexpr double kNoWidth = 0.000001;  // em
}  // namespace

LabelPlace place_label(const LabelSpec& label, PointMM origin, PointMM size, double rail_x, double rail_y,
                       double text_em, double em_middle) {
  LabelPlace place;
  if (label.edge == Edge::None || text_em < kNoWidth) return place;
  const double height = label.height;
  const double length = text_em * height;
  // Puts the middle of the em box on the rail's centre line.
  const double baseline_offset = em_middle * height;
  switch (label.edge) {
    case Edge::Bottom:
      place.along_x = true;
      place.scale = height;
      place.baseline = origin.y + rail_y / 2 + baseline_offset;
      // The pen starts half the leftover length in: a 100 mm rail and a 6 mm text give 0 + (100 -
      // 6) / 2 = 47.
      place.pen = origin.x + (size.x - length) / 2;
      break;
    case Edge::Top:
      place.along_x = true;
      place.scale = -height;
      place.baseline = origin.y + size.y - (rail_y / 2 + baseline_offset);
      // With a negative scale the text runs back from the pen, so the pen starts at the far end:
      // (100 + 6) / 2 = 53.
      place.pen = origin.x + (size.x + length) / 2;
      break;
    case Edge::Left:
      place.along_x = false;
      place.scale = -height;
      place.baseline = origin.x + rail_x / 2 + baseline_offset;
      place.pen = origin.y + (size.y + length) / 2;
      break;
    case Edge::Right:
      place.along_x = false;
      place.scale = height;
      place.baseline = origin.x + size.x - (rail_x / 2 + baseline_offset);
      place.pen = origin.y + (size.y - length) / 2;
      break;
    default: return place;
  }
  place.edge = label.edge;
  // The text is stripped of its leading blanks so it matches the advance measured in text_em; "
  // AB" becomes "AB".
  place.text = label.text.substr(skip_blanks(label.text));
  place.stroke = label.stroke;
  place.length = length;
  return place;
}

double rail_length(Edge edge, PointMM panel_size) {
  switch (edge) {
    case Edge::Bottom:
    case Edge::Top: return panel_size.x;
    case Edge::Left:
    case Edge::Right: return panel_size.y;
    default: return 0.0;
  }
}

}  // namespace kestrow
