#include "gerber/tabbed_outline.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "geometry/crossings.h"
#include "geometry/outline.h"
#include "gerber/drawing_state.h"
#include "gerber/gerber_file.h"
#include "gerber/profile.h"
#include "layers/number_format.h"
#include "layers/statement_reader.h"
#include "layers/units.h"
#include "panel/tab_gap.h"

namespace kestrow {

namespace {

/// The edges to be cut, in list order: the two straight edges recorded for each tab, so looking a draw up
/// among them stays cheap however many straight draws the outline has.
std::vector<Segment> cut_edges_of(const std::vector<Segment>& segments, const std::vector<const LayoutTab*>& tabs) {
  std::vector<bool> marked(segments.size(), false);
  for (const LayoutTab* tab : tabs) {
    for (int edge : {tab->cut.lower_edge, tab->cut.upper_edge}) {
      if (edge >= 0 && static_cast<size_t>(edge) < segments.size()) marked[static_cast<size_t>(edge)] = true;
    }
  }
  std::vector<Segment> cut;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (marked[i]) cut.push_back(segments[i]);
  }
  return cut;
}

/// Whether the draw from `from` to `to` with `aperture` is exactly an edge to be cut.
bool is_cut_edge(const std::vector<Segment>& cut, FilePoint from, FilePoint to, int32_t aperture) {
  const int32_t x1 = std::min(from.x, to.x), x2 = std::max(from.x, to.x);
  const int32_t y1 = std::min(from.y, to.y), y2 = std::max(from.y, to.y);
  for (const Segment& s : cut) {
    if (s.aperture == aperture && s.x1 == x1 && s.x2 == x2 && s.y1 == y1 && s.y2 == y2) {
      return true;
    }
  }
  return false;
}

/// Whether a straight draw lies on one of the board's envelope edges named in `scored` (GAP_ bits): an
/// edge on a V-cut line, which is scored and not routed.
bool is_scored_edge(const Rect& envelope, BoardEdgeFlags scored, FilePoint from, FilePoint to) {
  if (scored == 0) return false;
  if (from.x == to.x) {
    return (from.x == envelope.xmin && (scored & GAP_LEFT)) || (from.x == envelope.xmax && (scored & GAP_RIGHT));
  }
  if (from.y == to.y) {
    return (from.y == envelope.ymin && (scored & GAP_BOTTOM)) || (from.y == envelope.ymax && (scored & GAP_TOP));
  }
  return false;
}

/// Appends the statements of the new outline. Texts built here are kept in the outline's arena; fixed
/// texts are string literals, which live for the whole run.
class OutlineBuilder {
 public:
  OutlineBuilder(LayerFile& outline, LayerLines& lines) : outline_(outline), lines_(lines) {}

  void fixed(std::string_view literal) { lines_.push_back(LayerLine{literal}); }
  void keep(std::string_view text) { lines_.push_back(LayerLine{outline_.keep(text)}); }

  /// "X<x>Y<y>" followed by `tail` ("D01*", "D02*" or "*").
  void point(int64_t x, int64_t y, std::string_view tail) {
    start();
    coordinate('X', x);
    coordinate('Y', y);
    finish(tail);
  }
  void move(int64_t x, int64_t y) { point(x, y, "D02*"); }
  void draw(int64_t x, int64_t y) { point(x, y, "D01*"); }

  /// An arc draw to (x, y) whose centre lies at offset (i, j) from the current point.
  void arc(int64_t x, int64_t y, int64_t i, int64_t j) {
    start();
    coordinate('X', x);
    coordinate('Y', y);
    coordinate('I', i);
    coordinate('J', j);
    finish("D01*");
  }

  void select_aperture(int32_t aperture) {
    start();
    coordinate('D', aperture);
    finish("*");
  }

 private:
  void start() { used_ = 0; }
  void coordinate(char letter, int64_t value) {
    buffer_[used_++] = letter;
    used_ += format_int(buffer_ + used_, static_cast<long>(value));
  }
  void finish(std::string_view tail) {
    tail.copy(buffer_ + used_, tail.size());
    keep(std::string_view(buffer_, used_ + tail.size()));
  }

  LayerFile& outline_;
  LayerLines& lines_;
  char buffer_[kNumberBuffer];
  size_t used_ = 0;
};

/// One bridge to be drawn from a cut edge: where the edge lies, and how far the bridge reaches.
struct Bridge {
  int64_t edge = 0;    // the cut edge's coordinate across the tab
  int64_t length = 0;  // B: from the edge to the neighbour or the rail
  bool upper = false;  // the tab's upper (top or right) edge: drawn from the far side back to the edge
};

/// The two sides of a bridge below or above a horizontal edge: quarter-circle fillets of radius t at both
/// ends of each side, with a straight part between them when the bridge is longer than 2t. On a straight
/// edge both sides start at the same edge; on a round one each side starts where its line meets the arc.
void append_bridge_on_horizontal(OutlineBuilder& out, const TabGap& g, const Bridge& lo_side, const Bridge& hi_side) {
  const int64_t t = g.t, lo = g.lo, hi = g.hi;
  const int64_t b_lo = lo_side.upper ? lo_side.edge + lo_side.length : lo_side.edge;
  const int64_t b_hi = hi_side.upper ? hi_side.edge + hi_side.length : hi_side.edge;
  if (lo_side.upper) out.move(lo, b_lo);
  out.fixed("G02*");
  out.fixed("G75*");
  out.arc(lo + t, b_lo - t, 0, -t);
  if (2 * t < lo_side.length) {
    out.fixed("G01*");
    out.point(lo + t, b_lo + t - lo_side.length, "*");
    out.fixed("G02*");
    out.fixed("G75*");
  }
  out.arc(lo, b_lo - lo_side.length, -t, 0);
  out.move(hi, b_hi);
  out.fixed("G03*");
  out.fixed("G75*");
  out.arc(hi - t, b_hi - t, 0, -t);
  if (2 * t < hi_side.length) {
    out.fixed("G01*");
    out.point(hi - t, b_hi + t - hi_side.length, "*");
    out.fixed("G03*");
    out.fixed("G75*");
  }
  out.arc(hi, b_hi - hi_side.length, t, 0);
  out.fixed("G01*");
  out.move(hi, b_hi);
}

/// The same for a vertical edge: the bridge extends to the left of b.
void append_bridge_on_vertical(OutlineBuilder& out, const TabGap& g, const Bridge& lo_side, const Bridge& hi_side) {
  const int64_t t = g.t, lo = g.lo, hi = g.hi;
  const int64_t b_lo = lo_side.upper ? lo_side.edge + lo_side.length : lo_side.edge;
  const int64_t b_hi = hi_side.upper ? hi_side.edge + hi_side.length : hi_side.edge;
  if (lo_side.upper) out.move(b_lo, lo);
  out.fixed("G03*");
  out.fixed("G75*");
  out.arc(b_lo - t, lo + t, -t, 0);
  if (2 * t < lo_side.length) {
    out.fixed("G01*");
    out.point(b_lo + t - lo_side.length, lo + t, "*");
    out.fixed("G03*");
    out.fixed("G75*");
  }
  out.arc(b_lo - lo_side.length, lo, 0, -t);
  out.move(b_hi, hi);
  out.fixed("G02*");
  out.fixed("G75*");
  out.arc(b_hi - t, hi - t, -t, 0);
  if (2 * t < hi_side.length) {
    out.fixed("G01*");
    out.point(b_hi + t - hi_side.length, hi - t, "*");
    out.fixed("G02*");
    out.fixed("G75*");
  }
  out.arc(b_hi - hi_side.length, hi, 0, t);
  out.fixed("G01*");
  out.move(b_hi, hi);
}

/// What the pieces of the cut edges need to know about the board and the drawing in force.
struct PieceContext {
  const std::vector<const LayoutTab*>& tabs;
  BoardEdgeFlags flags;
  Grid grid;
  int32_t aperture;             // the aperture in force where the next piece is appended
  Interpolation interpolation;  // the interpolation mode in force there
};

/// The pieces are straight draws with the edge's own aperture. An ordinary profile already ends in linear
/// mode with that aperture and gets nothing extra; one that ends in arc mode, or whose cut edges use
/// several apertures, would otherwise be routed along arcs or with the wrong tool.
void prepare_straight_pieces(OutlineBuilder& out, PieceContext& context, int32_t aperture) {
  if (aperture != 0 && aperture != context.aperture) {
    out.select_aperture(aperture);
    context.aperture = aperture;
  }
  if (context.interpolation != Interpolation::Linear) {
    out.fixed(interpolation_statement(Interpolation::Linear));
    context.interpolation = Interpolation::Linear;
  }
}

/// Redraws one cut edge in pieces, leaving a gap at every tab that crosses it on this board and drawing the
/// bridges this board is responsible for.
void append_cut_edge(OutlineBuilder& out, PieceContext& context, const Segment& s) {
  const bool horizontal = s.horizontal();
  const char axis = horizontal ? 'x' : 'y';
  const int64_t e = horizontal ? s.y1 : s.x1;
  const int64_t first = horizontal ? s.x1 : s.y1;
  const int64_t last = horizontal ? s.x2 : s.y2;
  const BoardEdgeFlags gap_low = horizontal ? GAP_BOTTOM : GAP_LEFT;
  const BoardEdgeFlags gap_up = horizontal ? GAP_TOP : GAP_RIGHT;
  const BoardEdgeFlags bridge_low = horizontal ? BRIDGE_BOTTOM : BRIDGE_LEFT;
  const BoardEdgeFlags bridge_up = horizontal ? BRIDGE_TOP : BRIDGE_RIGHT;
  auto piece = [&](int64_t from, int64_t to) {
    if (horizontal) {
      out.move(from, e);
      out.draw(to, e);
    } else {
      out.move(e, from);
      out.draw(e, to);
    }
  };

  prepare_straight_pieces(out, context, s.aperture);
  int64_t cur = first;
  for (const LayoutTab* each : context.tabs) {
    const LayoutTab& tab = *each;
    if (tab.axis != axis) continue;
    const bool on_low = tab.lower_edge == e;
    const bool on_up = tab.upper_edge == e;
    if (!((on_low && (context.flags & gap_low)) || (on_up && (context.flags & gap_up)))) continue;
    const TabGap gap = tab_gap(tab, context.grid);
    // Another piece of the same line (beside a notch, say) lies outside this gap; cutting it here would
    // draw across the notch.
    if (gap.lo < first || gap.hi > last) continue;
    piece(cur, gap.lo);
    if ((on_low && (context.flags & bridge_low)) || (on_up && (context.flags & bridge_up))) {
      Bridge bridge{e, bridge_length(tab, !on_low, context.flags), !on_low};
      if (horizontal) {
        append_bridge_on_horizontal(out, gap, bridge, bridge);
      } else {
        append_bridge_on_vertical(out, gap, bridge, bridge);
      }
    }
    cur = gap.hi;
  }
  piece(cur, last);
}

/// The sides of a tab this board cuts (GAP_ bits) and bridges (BRIDGE_ bits), lower side first.
struct SideFlags {
  bool gap[2];
  bool bridge[2];
  bool rail[2];
};

SideFlags side_flags(char axis, BoardEdgeFlags flags) {
  const bool horizontal = axis == 'x';
  return SideFlags{
      {(flags & (horizontal ? GAP_BOTTOM : GAP_LEFT)) != 0, (flags & (horizontal ? GAP_TOP : GAP_RIGHT)) != 0},
      {(flags & (horizontal ? BRIDGE_BOTTOM : BRIDGE_LEFT)) != 0,
       (flags & (horizontal ? BRIDGE_TOP : BRIDGE_RIGHT)) != 0},
      {(flags & (horizontal ? RAIL_BOTTOM : RAIL_LEFT)) != 0, (flags & (horizontal ? RAIL_TOP : RAIL_RIGHT)) != 0}};
}

/// One side of a bridge from an edge the tab crosses at its pieces (round, or slanted), along the gap's line
/// at `at_lo` (else at its end). The tab's lengths run from the chords; each side starts where its own line
/// meets the outline, and between two boards ends where the same line meets the neighbour's.
Bridge arc_bridge_side(const LayoutTab& tab, bool upper, bool at_lo, BoardEdgeFlags flags) {
  const SideFlags sides = side_flags(tab.axis, flags);
  const EdgeCrossings& c = tab.cut.crossed;
  const Gap gap{tab.axis == 'x', 0, 0};
  const int64_t low = across(gap, (at_lo ? c.lower.at_lo : c.lower.at_hi).point);
  const int64_t high = across(gap, (at_lo ? c.upper.at_lo : c.upper.at_hi).point);
  const int64_t low_shift = low - tab.lower_edge;
  const int64_t high_shift = int64_t{tab.upper_edge} - high;
  const int64_t length = bridge_length(tab, upper, flags);
  const bool rail = sides.rail[upper ? 1 : 0];
  if (upper) return Bridge{high, length + high_shift + (rail ? 0 : low_shift), true};
  return Bridge{low, length + low_shift + (rail ? 0 : high_shift), false};
}

/// Hands `piece` every stretch of a piece of outline from `start` (parameter 0) to `end` (parameter
/// `end_param`) that none of the sorted `cuts` takes out, in order.
template <typename Piece>
void pieces_between_cuts(const std::vector<EdgeCut>& cuts, FilePoint start, FilePoint end, double end_param,
                         Piece&& piece) {
  FilePoint at = start;
  double param = 0.0;
  for (const auto& cut : cuts) {
    if (cut.from > param) piece(at, cut.from_point);
    if (cut.to > param) {
      at = cut.to_point;
      param = cut.to;
    }
  }
  if (param < end_param) piece(at, end);
}

/// Redraws one arc in pieces around the stretches the gaps take out, each piece an arc of its own from
/// the same centre.
void append_arc_pieces(OutlineBuilder& out, PieceContext& context, const OutlineArc& drawn, std::vector<EdgeCut> cuts) {
  const Arc& a = drawn.arc;
  std::sort(cuts.begin(), cuts.end(), [](const auto& l, const auto& r) { return l.from < r.from; });
  if (drawn.aperture != 0 && drawn.aperture != context.aperture) {
    out.select_aperture(drawn.aperture);
    context.aperture = drawn.aperture;
  }
  auto piece = [&](FilePoint p, FilePoint q) {
    // Ends that met after rounding would make the piece a whole circle.
    if (p.x == q.x && p.y == q.y) return;
    out.move(p.x, p.y);
    const Interpolation mode = a.clockwise ? Interpolation::Clockwise : Interpolation::CounterClockwise;
    out.fixed(interpolation_statement(mode));
    out.fixed("G75*");
    out.arc(q.x, q.y, a.cx - p.x, a.cy - p.y);
    context.interpolation = mode;
  };
  if (a.full) {
    for (size_t k = 0; k < cuts.size(); ++k) {
      const auto& next = cuts[(k + 1) % cuts.size()];
      const double next_from = k + 1 < cuts.size() ? next.from : next.from + 2 * 3.141592653589793;
      if (next_from > cuts[k].to) piece(cuts[k].to_point, next.from_point);
    }
    return;
  }
  pieces_between_cuts(cuts, a.start, a.end, arc_sweep(a), piece);
}

/// Redraws one straight line (of any direction) in pieces around the stretches the gaps take out.
void append_line_pieces(OutlineBuilder& out, PieceContext& context, const OutlineLine& drawn,
                        std::vector<EdgeCut> cuts) {
  std::sort(cuts.begin(), cuts.end(), [](const auto& l, const auto& r) { return l.from < r.from; });
  prepare_straight_pieces(out, context, drawn.aperture);
  auto piece = [&](FilePoint p, FilePoint q) {
    if (p == q) return;
    out.move(p.x, p.y);
    out.draw(q.x, q.y);
  };
  pieces_between_cuts(cuts, drawn.from, drawn.to, 1.0, piece);
}

/// The stretches the tabs cut at their pieces take out of this board, per arc and per line.
struct PieceCuts {
  std::vector<std::vector<EdgeCut>> arcs;
  std::vector<std::vector<EdgeCut>> lines;
};

PieceCuts piece_cuts(const Outline& outline, const std::vector<const LayoutTab*>& tabs, BoardEdgeFlags flags) {
  PieceCuts cuts{std::vector<std::vector<EdgeCut>>(outline.arcs.size()),
                 std::vector<std::vector<EdgeCut>>(outline.lines.size())};
  for (const LayoutTab* tab : tabs) {
    const SideFlags sides = side_flags(tab->axis, flags);
    for (int side = 0; side < 2; ++side) {
      if (!sides.gap[side]) continue;
      const GapSide& gap = side == 0 ? tab->cut.crossed.lower : tab->cut.crossed.upper;
      for (const EdgeCut& cut : gap.cuts)
        (cut.line ? cuts.lines : cuts.arcs)[static_cast<size_t>(cut.piece)].push_back(cut);
    }
  }
  return cuts;
}

/// Cuts the tabs into the pieces they cross: the arcs and lines that lose a stretch are redrawn in pieces,
/// then the bridges this board is responsible for are drawn from where the gap's lines meet the outline.
void append_piece_tabs(OutlineBuilder& out, PieceContext& context, const Outline& outline, const PieceCuts& cuts,
                       const std::vector<const LayoutTab*>& crossing) {
  for (size_t k = 0; k < outline.arcs.size(); ++k) {
    if (!cuts.arcs[k].empty()) append_arc_pieces(out, context, outline.arcs[k], cuts.arcs[k]);
  }
  for (size_t k = 0; k < outline.lines.size(); ++k) {
    if (!cuts.lines[k].empty()) append_line_pieces(out, context, outline.lines[k], cuts.lines[k]);
  }
  for (const LayoutTab* each : crossing) {
    const LayoutTab& tab = *each;
    const SideFlags sides = side_flags(tab.axis, context.flags);
    const TabGap gap = tab_gap(tab, context.grid);
    for (int side = 0; side < 2; ++side) {
      if (!sides.gap[side] || !sides.bridge[side]) continue;
      const bool upper = side == 1;
      const Bridge lo_side = arc_bridge_side(tab, upper, true, context.flags);
      const Bridge hi_side = arc_bridge_side(tab, upper, false, context.flags);
      if (tab.axis == 'x') {
        if (!upper) out.move(gap.lo, lo_side.edge);
        append_bridge_on_horizontal(out, gap, lo_side, hi_side);
      } else {
        if (!upper) out.move(lo_side.edge, gap.lo);
        append_bridge_on_vertical(out, gap, lo_side, hi_side);
      }
      context.interpolation = Interpolation::Linear;
    }
  }
}

size_t first_body_statement(const LayerLines& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (is_body_statement(lines[i].text)) return i;
  }
  return lines.size();
}

}  // namespace

LayerFile build_tabbed_outline(const LayerFile& profile, const Outline& whole, const Grid& grid,
                               const std::vector<LayoutTab>& tabs, BoardEdgeFlags flags, BoardEdgeFlags scored) {
  LayerFile outline;
  outline.name = profile.name;
  outline.type = profile.type;
  outline.file_function = profile.file_function;
  outline.header_count = profile.header_count;
  const Rect& envelope = whole.envelope;
  if (whole.segments.empty() && whole.arcs.empty() && whole.lines.empty()) {
    outline.lines = profile.lines;
    return outline;
  }

  // Each tab is cut as it was settled: into two straight edges, or into the pieces it crosses.
  std::vector<const LayoutTab*> straight_tabs;
  std::vector<const LayoutTab*> piece_tabs;
  for (const LayoutTab& tab : tabs) (tab.cut.on_pieces ? piece_tabs : straight_tabs).push_back(&tab);
  const std::vector<Segment> cut = cut_edges_of(whole.segments, straight_tabs);
  // The statements a gap on this board cuts into at its pieces: drawn again in pieces at the end.
  const PieceCuts pieces = piece_cuts(whole, piece_tabs, flags);
  std::set<size_t> cut_pieces;
  for (size_t k = 0; k < whole.arcs.size(); ++k) {
    if (!pieces.arcs[k].empty()) cut_pieces.insert(whole.arcs[k].statement);
  }
  for (size_t k = 0; k < whole.lines.size(); ++k) {
    if (!pieces.lines[k].empty()) cut_pieces.insert(whole.lines[k].statement);
  }

  // The copy: header as it is, then the body up to "M02*" with every cut edge turned into a move.
  const LayerLines& saved = profile.lines;
  LayerLines lines;
  lines.reserve(saved.size() + 16);
  OutlineBuilder out(outline, lines);
  const size_t body = first_body_statement(saved);
  lines.insert(lines.end(), saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(body));
  DrawingState state = start_drawing_state(profile);
  // D codes are modal: once a cut edge has become a move, a later coordinate statement that relied on the
  // draw mode gets an explicit "D01", or it would become a move too and its edge would not be routed.
  bool restore_draw = false;
  for (size_t i = body; i < saved.size() && saved[i].text != "M02*"; ++i) {
    const std::string_view text = saved[i].text;
    FilePoint next;
    const bool coordinates = interpret_statement(state, text, next);
    const bool has_d = coordinates && text.find('D') != std::string_view::npos;
    if (has_d) restore_draw = false;
    if (coordinates && cut_pieces.count(i) != 0) {
      // The piece becomes a move; a G code in front of it still sets the mode later statements rely on.
      const size_t at = coordinate_start(text);
      if (at != std::string_view::npos && at > 0) out.keep(std::string(text.substr(0, at)) + "*");
      out.move(next.x, next.y);
      restore_draw = true;
    } else if (coordinates && is_axis_parallel_draw(state, next) &&
               (is_cut_edge(cut, state.point, next, state.aperture) ||
                is_scored_edge(envelope, scored, state.point, next))) {
      out.keep(draw_to_move(text));
      restore_draw = true;
    } else if (restore_draw && coordinates && !has_d && state.draw && text.ends_with('*')) {
      std::string drawn(text.substr(0, text.size() - 1));
      drawn += "D01*";
      out.keep(drawn);
      restore_draw = false;
    } else {
      lines.push_back(saved[i]);
    }
    if (coordinates) state.point = next;
  }

  PieceContext context{straight_tabs, flags, grid, state.aperture, state.interpolation};
  for (const Segment& s : cut) append_cut_edge(out, context, s);
  if (!piece_tabs.empty()) append_piece_tabs(out, context, whole, pieces, piece_tabs);
  out.fixed("M02*");
  outline.lines = std::move(lines);
  drop_redundant_moves(outline);
  return outline;
}

}  // namespace kestrow
