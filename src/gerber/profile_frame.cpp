#include "gerber/profile_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "geometry/outline.h"
#include "gerber/gerber_file.h"
#include "gerber/statement_writer.h"
#include "layers/report.h"
#include "layers/units.h"
#include "panel/tab_gap.h"

namespace kestrow {

namespace {

/// k boards of pitch p. Absurd grids saturate far inside the 64-bit range, so the few sums made from such
/// a value with 32-bit coordinates cannot overflow.
int64_t times(int64_t k, int64_t p) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  int64_t product;
  if (__builtin_mul_overflow(k, p, &product)) return (k < 0) != (p < 0) ? -kLimit : kLimit;
  return std::clamp(product, -kLimit, kLimit);
}

/// The frame's numbers, all in file units of the profile, in the frame of the board at column 0, row 0.
struct Frame {
  int64_t rx, ry;      // rail widths: left/right, bottom/top
  int64_t px, py;      // board pitch
  int64_t l, b, r, t;  // the rails' inner edges
  int64_t c;           // corner radius of a full frame
  Rect envelope;
  int64_t dx, dy;  // where the first board copy lies: every coordinate moves by it
  int columns, rows;
  Grid grid;
  bool cut_x, cut_y;  // V-cut axes: the inner edges across them are cut lines
};

void move(OutputFile& out, int64_t x, int64_t y) { put_point(out, x, y, "D02*"); }
void draw(OutputFile& out, int64_t x, int64_t y) { put_point(out, x, y, "D01*"); }

/// A quarter-circle corner: the arc group in the given direction ("G02*" or "G03*"), back to linear mode.
void corner(OutputFile& out, const char* direction, int64_t x, int64_t y, int64_t i, int64_t j) {
  put_arc(out, direction, x, y, i, j);
}

/// An inner edge of a rail from `start` to `end` along one axis, at `across` on the other, interrupted at
/// every tab of that axis of every outer board: 'x' tabs repeat per column along a horizontal edge, 'y'
/// tabs per row along a vertical one.
void inner_edge_run(OutputFile& out, const Frame& f, const std::vector<LayoutTab>& tabs, bool horizontal,
                    int64_t across, int64_t start, int64_t end) {
  const char axis = horizontal ? 'x' : 'y';
  const int count = horizontal ? f.columns : f.rows;
  const int64_t pitch = horizontal ? f.px : f.py;
  auto point = [&](int64_t along, const char* tail) {
    if (horizontal) {
      put_point(out, along, across, tail);
    } else {
      put_point(out, across, along, tail);
    }
  };
  int64_t cur = start;
  const int64_t shift = horizontal ? f.dx : f.dy;
  for (int k = 0; k < count; ++k) {
    const int64_t offset = times(k, pitch) + shift;
    for (const LayoutTab& tab : tabs) {
      if (tab.axis != axis) continue;
      const TabGap gap = tab_gap(tab, f.grid);
      point(cur, "D02*");
      point(offset + gap.lo, "D01*");
      cur = offset + gap.hi;
    }
  }
  point(cur, "D02*");
  point(end, "D01*");
}

/// The inner opening of a full frame, its corners rounded (tab radius) but where it ends on cut lines.
void write_opening(OutputFile& out, const Frame& f, const std::vector<LayoutTab>& tabs) {
  const int64_t l = f.l, b = f.b, r = f.r, t = f.t, c = f.c;
  if (f.cut_x || f.cut_y) {
    // The routed inner edges end on the cut lines; there is no corner of the opening to round.
    if (!f.cut_y) {
      inner_edge_run(out, f, tabs, true, b, l, r);
      inner_edge_run(out, f, tabs, true, t, l, r);
    }
    if (!f.cut_x) {
      inner_edge_run(out, f, tabs, false, l, b, t);
      inner_edge_run(out, f, tabs, false, r, b, t);
    }
    return;
  }

  move(out, l, b + c);
  corner(out, "G03*", l + c, b, c, 0);
  inner_edge_run(out, f, tabs, true, b, l + c, r - c);
  corner(out, "G03*", r, b + c, 0, c);

  move(out, l, t - c);
  corner(out, "G02*", l + c, t, c, 0);
  inner_edge_run(out, f, tabs, true, t, l + c, r - c);
  corner(out, "G02*", r, t - c, 0, -c);

  inner_edge_run(out, f, tabs, false, l, b + c, t - c);
  inner_edge_run(out, f, tabs, false, r, b + c, t - c);
}

void write_full_frame(OutputFile& out, const Frame& f, const std::vector<LayoutTab>& tabs) {
  const int64_t l = f.l, b = f.b, r = f.r, t = f.t;
  out.line("G01*");
  move(out, l - f.rx, b - f.ry);
  draw(out, l - f.rx, t + f.ry);
  draw(out, r + f.rx, t + f.ry);
  draw(out, r + f.rx, b - f.ry);
  draw(out, l - f.rx, b - f.ry);
  write_opening(out, f, tabs);
}

/// Bottom and top rails as long as the row of boards: each an open U towards the boards, then its inner
/// edge with the gaps.
void write_bottom_top_rails(OutputFile& out, const Frame& f, const std::vector<LayoutTab>& tabs) {
  const int64_t xl = f.envelope.xmin;
  const int64_t xr = f.envelope.xmax + times(f.columns - 1, f.px);
  out.line("G01*");
  move(out, xl, f.b);
  draw(out, xl, f.b - f.ry);
  draw(out, xr, f.b - f.ry);
  draw(out, xr, f.b);
  move(out, xl, f.t);
  draw(out, xl, f.t + f.ry);
  draw(out, xr, f.t + f.ry);
  draw(out, xr, f.t);
  if (f.cut_y) return;
  inner_edge_run(out, f, tabs, true, f.b, xl, xr);
  inner_edge_run(out, f, tabs, true, f.t, xl, xr);
}

/// Left and right rails as tall as the column of boards.
void write_left_right_rails(OutputFile& out, const Frame& f, const std::vector<LayoutTab>& tabs) {
  const int64_t yb = f.envelope.ymin;
  const int64_t yt = f.envelope.ymax + times(f.rows - 1, f.py);
  out.line("G01*");
  move(out, f.l, yb);
  draw(out, f.l - f.rx, yb);
  draw(out, f.l - f.rx, yt);
  draw(out, f.l, yt);
  move(out, f.r, yb);
  draw(out, f.r + f.rx, yb);
  draw(out, f.r + f.rx, yt);
  draw(out, f.r, yt);
  if (f.cut_x) return;
  inner_edge_run(out, f, tabs, false, f.l, yb, yt);
  inner_edge_run(out, f, tabs, false, f.r, yb, yt);
}

/// The frame around the layout's copies, in the profile's units; nothing without rails or a board.
std::optional<Frame> frame_of(const LayerFile& profile, const Outline& outline, const PanelLayout& layout,
                              PointMM shift) {
  const std::vector<LayoutTab>& tabs = layout.tabs;
  const int columns = layout.columns;
  const int rows = layout.rows;
  Frame f{};
  f.cut_x = layout.cut_x;
  f.cut_y = layout.cut_y;
  f.grid = gerber_grid(profile);
  f.rx = f.grid.to_file(layout.rail_x);
  f.ry = f.grid.to_file(layout.rail_y);
  if (f.rx <= 0 && f.ry <= 0) return std::nullopt;
  // The grid was checked before the output pass; without a board there is no frame to draw around it.
  if (columns < 1 || rows < 1) return std::nullopt;
  if (!outline.traced) return std::nullopt;
  f.envelope = outline.envelope;
  // The nearest unit whichever the sign, as the boards of several designs are moved.
  auto nearest = [&](double mm) {
    return std::llround((f.grid.unit == Unit::Inch ? mm / 25.4 : mm) * power_of_ten(f.grid.decimals));
  };
  f.dx = nearest(shift.x);
  f.dy = nearest(shift.y);

  const int64_t sx = f.grid.to_file(layout.spacing_x);
  const int64_t sy = f.grid.to_file(layout.spacing_y);
  const Rect& e = f.envelope;
  f.columns = columns;
  f.rows = rows;
  f.px = int64_t{e.xmax} - e.xmin + sx;
  f.py = int64_t{e.ymax} - e.ymin + sy;
  f.l = int64_t{e.xmin} - sx + f.dx;
  f.b = int64_t{e.ymin} - sy + f.dy;
  f.r = e.xmax + sx + times(columns - 1, f.px) + f.dx;
  f.t = e.ymax + sy + times(rows - 1, f.py) + f.dy;
  f.c = !tabs.empty() ? tab_gap(tabs[0], f.grid).t : 1;
  return f;
}

}  // namespace

void write_frame_opening(OutputFile& out, const LayerFile& profile, const Outline& outline, const PanelLayout& layout,
                         PointMM shift) {
  std::optional<Frame> f = frame_of(profile, outline, layout, shift);
  if (!f || f->rx <= 0 || f->ry <= 0) return;
  out.line("G01*");
  write_opening(out, *f, layout.tabs);
}

void write_panel_edge(OutputFile& out, const LayerFile& profile, PointMM low, PointMM high) {
  const Grid grid = gerber_grid(profile);
  const int64_t l = grid.to_file(low.x), b = grid.to_file(low.y), r = grid.to_file(high.x), t = grid.to_file(high.y);
  out.line("G01*");
  move(out, l, b);
  draw(out, l, t);
  draw(out, r, t);
  draw(out, r, b);
  draw(out, l, b);
}

void write_profile_frame(OutputFile& out, const LayerFile& profile, const Outline& outline, const PanelLayout& layout) {
  std::optional<Frame> frame = frame_of(profile, outline, layout, {0.0, 0.0});
  if (!frame) return;
  Frame& f = *frame;
  const std::vector<LayoutTab>& tabs = layout.tabs;
  const bool cut_x = layout.cut_x;
  const bool cut_y = layout.cut_y;
  const auto x_tabs = std::count_if(tabs.begin(), tabs.end(), [](const LayoutTab& tab) { return tab.axis == 'x'; });
  const auto other_tabs = static_cast<std::ptrdiff_t>(tabs.size()) - x_tabs;
  // A full frame is one piece: boards held to it on one axis hold it all.
  const bool held_x = x_tabs > 0 || cut_y, held_y = other_tabs > 0 || cut_x;
  const bool frame_held = f.rx > 0 && f.ry > 0 && (held_x || held_y);
  if (!held_x && f.ry > 0 && !frame_held) report(Error, "PCBs are not connected to vertical rails.");
  if (!held_y && f.rx > 0 && !frame_held) report(Error, "PCBs are not connected to horizontal rails.");

  if (f.rx > 0 && f.ry > 0) {
    write_full_frame(out, f, tabs);
  } else if (f.ry > 0) {
    write_bottom_top_rails(out, f, tabs);
  } else {
    write_left_right_rails(out, f, tabs);
  }
}

}  // namespace kestrow
