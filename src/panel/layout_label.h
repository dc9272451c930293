#pragma once
// Where the rail label goes and how big it is drawn.

#include <string>

#include "panel/settings.h"

namespace kestrow {

/// The rail label as placed: its text runs along its rail, centred along the rail and across it. Text
/// coordinates in em map to the panel as (pen + scale * x, baseline + scale * y) on the bottom and top
/// rails and as (baseline - scale * y, pen + scale * x) on the left and right rails.
struct LabelPlace {
  Edge edge = Edge::None;  // Edge::None: no label is drawn
  std::string text;        // the label text without its leading blanks
  bool along_x = true;     // the text runs along x (bottom and top rails) or along y (left and right)
  double scale = 0.0;      // em to mm, signed: a negative scale turns the text by 180 degrees
  double baseline = 0.0;   // the baseline's coordinate across the rail (mm)
  double pen = 0.0;        // the pen's starting coordinate along the rail (mm)
  double stroke = 0.0;     // the diameter of the pen that traces the strokes (mm)
  double length = 0.0;     // the text's advance along the rail (mm)
};

/// The length of the rail `edge` of a panel of `panel_size`: the panel's width for the bottom and top
/// rails, its height for the left and right ones (0 without an edge).
double rail_length(Edge edge, PointMM panel_size);

/// Places the label of `label` (edge, text, height and stroke as the set-up settled them) on the panel
/// whose lower-left corner is `frame_origin`: `text_em` is the advance in em of the text without its
/// leading blanks, `em_middle` where the baseline lies from the rail's centre line, in em, inward positive
/// (the font's descent minus its ascent, halved, puts the em box's middle on the centre line). No label
/// (edge Edge::None) without an edge or when the text has no width.
LabelPlace place_label(const LabelSpec& label, PointMM frame_origin, PointMM panel_size, double rail_x, double rail_y,
                       double text_em, double em_middle);

}  // namespace kestrow
