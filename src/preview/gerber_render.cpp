/*
 * Interprets a Gerber file into one SVG layer. Renderer::run pulls blocks from next_block, passing
 * extended blocks to `extended` and word blocks to word_command. These keep modal state (units,
 * format, interpolation, polarity, aperture, region) and turn D01, D02 and D03 into draws, moves
 * and flashes. Strokes, sweeps and joinable flashes gather in per-aperture batches. Batches are
 * flushed into items_, a list of dark and clear runs, when polarity changes, at step and repeat
 * boundaries and at the end. compose_polarity then turns items_ into the layer body, while bounds
 * and draws are collected along the way.
 */
#include "preview/gerber_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "geometry/point.h"
#include "layers/text.h"
#include "preview/aperture_shape.h"
#include "preview/draw_path.h"
#include "preview/flash_path.h"
#include "preview/gerber_blocks.h"
#include "preview/gerber_words.h"
#include "preview/polarity_layers.h"
#include "preview/svg_text.h"

namespace kestrow::preview {

// The first finite point sets all four edges before the margin is applied. add(1, 2, 0.5) on an
// empty box gives x 0.5 to 1.5 and y 1.5 to 2.5. Non-finite points are ignored.
void Box::add(double x, double y, double margin) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (empty) {
    min_x = max_x = x;
    min_y = max_y = y;
    empty = false;
  }
  min_x = std::min(min_x, x - margin);
  max_x = std::max(max_x, x + margin);
  min_y = std::min(min_y, y - margin);
  max_y = std::max(max_y, y + margin);
}

// Another box is added by its two corners with no margin; an empty box adds nothing.
void Box::add(const Box& other) {
  if (other.empty) return;
  add(other.min_x, other.min_y);
  add(other.max_x, other.max_y);
}

namespace {

/// Coordinates beyond this many millimetres from the origin are refused: no board is a metre wide... ten.
constexpr double max_coordinate = 1e5;
/// A step and repeat makes at most this many copies, and copies at most this many objects in all.
constexpr long max_repeat_copies = 10000;
constexpr size_t max_repeated_items = 2000000;

/// One aperture as defined: its shape and how a flash draws it. A shape of dark parts only is written at
/// every flash as path data of its own; one with clear parts is an SVG element (`element_id`, in the
/// layer's defs) that each flash references.
struct Aperture {
  ApertureShape shape;
  std::string element_id;
  // True when flashes reference element_id with <use>; parts is then empty.
  bool referenced = false;
  // One movable path per dark part with path data, kept only when every part is movable.
  std::vector<MovablePath> parts;
};

using Point = PointMM;

/// How draws go from the current point: G01, G02, G03.
enum class Interpolation { Linear, Clockwise, Counterclockwise };

/// The state of the Gerber interpreter while it walks the blocks.
class Renderer {
 public:
  Renderer(const std::string& id) { layer_.id = id; }

  // Blocks are read until the bytes run out or M00, M02 or M30 sets ended_.
  RenderedLayer run(std::string_view bytes) {
    GerberBlockReader reader{bytes};
    while (!ended_) {
      auto block = next_block(reader);
      if (!block) break;
      if (block->extended)
        extended(block->text);
      else
        word_command(block->text);
    }
    // An open contour, an open step and repeat, and pending batches are finished in that order, so
    // all their SVG is in items_ before composition.
    close_contour();
    end_repeat();
    flush_strokes();
    // compose_polarity gets next_mask_ and defs_, the same counter and defs that aperture
    // definitions use.
    std::string body = compose_polarity(items_, layer_.id, next_mask_, defs_);
    std::string& svg = layer_.svg;
    svg = "<g id=\"" + layer_.id + "\" fill=\"currentColor\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    // The defs come before the body that references them.
    if (!defs_.empty()) svg += "<defs>" + defs_ + "</defs>";
    svg += body;
    svg += "</g>";
    return std::move(layer_);
  }

 private:
  RenderedLayer layer_;
  std::string defs_;
  // SVG runs by polarity in drawing order. add_item merges neighbours of the same polarity that
  // lie after sealed_.
  std::vector<PolarityItem> items_;
  int next_mask_ = 0;
  // Numbers aperture element ids, so a redefined D code gets a new id.
  int next_aperture_ = 0;
  bool ended_ = false;

  double scale_ = 1.0;  // millimetres per file unit
  CoordinateFormat format_;
  Point current_;
  Interpolation interpolation_ = Interpolation::Linear;
  bool multi_quadrant_ = false;
  bool dark_ = true;
  int operation_ = 0;  // the last D01/D02/D03, for blocks that give only coordinates
  std::map<long, Aperture> apertures_;
  // Points into apertures_; std::map nodes stay in place as others are added.
  const Aperture* aperture_ = nullptr;
  std::map<std::string, ApertureMacro> macros_;

  // True in G36 mode. contour_ holds the open contour's path text, and contour_segments_ counts
  // its draws.
  bool in_region_ = false;
  std::string contour_;
  int contour_segments_ = 0;

  // Strokes and sweeps of the current polarity, one path per aperture until the polarity changes.
  struct Batch {
    // Path text; end and has_end let a draw that starts where the last ended continue without a
    // new M. fill picks a filled path over a stroke of `width`.
    std::string d;
    Point end;
    bool has_end = false;
    bool fill = false;
    double width = 0;
  };
  // Keys are the aperture's element id plus a suffix ('-sweep', '-f<part>'), so strokes, sweeps
  // and flash fills go into separate paths. std::map flushes them in key order.
  std::map<std::string, Batch> batches_;

  // The open step and repeat.
  bool repeating_ = false;
  // The index in items_ of the first item inside the repeat.
  size_t repeat_start_ = 0;
  size_t sealed_ = 0;  // items before this index are closed: a step and repeat begins after them
  // Copies along x and y, and the step between them in millimetres.
  long repeat_x_ = 1;
  long repeat_y_ = 1;
  double repeat_dx_ = 0;
  double repeat_dy_ = 0;

  // Buffer passed to split_words for every word block.
  std::string cleaned_;

  // Each message is kept once, however often it happens.
  void warn(const std::string& message) {
    if (std::find(layer_.warnings.begin(), layer_.warnings.end(), message) == layer_.warnings.end())
      layer_.warnings.push_back(message);
  }

  // Appends to the last item when it has the same polarity and lies after sealed_, so a long run
  // of one polarity stays one item. Items before sealed_ are never extended, which keeps a
  // repeated block's first item apart from earlier ones.
  void add_item(std::string svg) {
    if (items_.size() > sealed_ && items_.back().dark == dark_)
      items_.back().svg += svg;
    else
      items_.push_back({dark_, std::move(svg)});
  }

  // Turns each batch into one path item in the current polarity, then empties the batches. It must
  // run before polarity changes and at repeat boundaries, or strokes drawn in one state would land
  // in another.
  void flush_strokes() {
    for (auto& [key, batch] : batches_) {
      std::string svg;
      if (batch.fill) {
        svg = "<path d=\"" + batch.d + "\"/>";
      } else {
        svg = "<path fill=\"none\" stroke=\"currentColor\" stroke-width=\"" + number_text(batch.width) + "\" d=\"" +
              batch.d + "\"/>";
      }
      add_item(std::move(svg));
    }
    batches_.clear();
  }

  // Batches drawn in the old polarity are flushed before it changes.
  void set_polarity(bool dark) {
    if (dark == dark_) return;
    flush_strokes();
    dark_ = dark;
  }

  // ---- extended commands

  void extended(std::string_view text) {
    // Macro definitions contain '*'-separated primitives, so they go whole to read_aperture_macro
    // instead of being split. A macro of the same name replaces the earlier one.
    std::string_view trimmed = text;
    while (!trimmed.empty() && static_cast<unsigned char>(trimmed[0]) <= 0x20) trimmed.remove_prefix(1);
    if (trimmed.substr(0, 2) == "AM") {
      if (auto macro = read_aperture_macro(trimmed)) macros_[macro->name] = std::move(*macro);
      return;
    }
    // Other extended blocks may hold several commands separated by '*'. Spaces and control bytes
    // inside each are removed before it is dispatched.
    size_t start = 0;
    while (start < text.size()) {
      size_t star = text.find('*', start);
      if (star == std::string_view::npos) star = text.size();
      std::string command;
      for (char c : text.substr(start, star - start))
        if (static_cast<unsigned char>(c) > 0x20) command += c;
      if (!command.empty()) extended_command(command);
      start = star + 1;
    }
  }

  // Dispatches on the first two letters. Unknown codes are ignored, and some that the picture
  // cannot show only warn.
  void extended_command(const std::string& command) {
    if (command.size() < 2) return;
    std::string_view c = command;
    std::string_view code = c.substr(0, 2);
    std::string_view rest = c.substr(2);
    if (code == "FS") {
      format_statement(rest);
    } else if (code == "MO") {
      if (rest.substr(0, 2) == "IN") scale_ = 25.4;
      if (rest.substr(0, 2) == "MM") scale_ = 1.0;
    } else if (code == "AD") {
      define_aperture(rest);
    } else if (code == "LP") {
      // A polarity change first closes any open contour, so the contour is written in the old
      // polarity.
      flush_contour_if_open();
      // LPC is clear; any other value counts as dark.
      set_polarity(rest != "C");
    } else if (code == "SR") {
      step_and_repeat(rest);
    } else if (code == "IP") {
      if (rest.substr(0, 3) == "NEG") warn("negative image polarity is drawn as positive");
    } else if (code == "AB") {
      warn("block apertures are not drawn");
    } else if (code == "LM" || code == "LR" || code == "LS") {
      // Only values that mean no mirroring, no rotation or scale 1 pass without a warning.
      if (rest != "N" && rest != "0" && rest != "1" && rest != "0.0" && rest != "1.0")
        warn("aperture mirroring, rotation and scaling are not applied");
    }
  }

  void flush_contour_if_open() {
    if (in_region_) close_contour();
  }

  void format_statement(std::string_view rest) {
    CoordinateFormat format = format_;
    for (size_t i = 0; i < rest.size(); ++i) {
      char c = rest[i];
      if (c == 'T') format.trailing_zeros_omitted = true;
      if (c == 'L' || c == 'D') format.trailing_zeros_omitted = false;
      if (c == 'I') format.incremental = true;
      if (c == 'A') format.incremental = false;
      if ((c == 'X' || c == 'Y') && i + 2 < rest.size() + 0 && is_digit(rest[i + 1]) && is_digit(rest[i + 2])) {
        int integer = rest[i + 1] - '0';
        int decimals = rest[i + 2] - '0';
        (c == 'X' ? format.x_integer : format.y_integer) = integer;
        (c == 'X' ? format.x_decimals : format.y_decimals) = decimals;
        i += 2;
      }
    }
    format_ = format;
  }

  // Parses ADD<code><name>[,p1Xp2X...]. The code has at most nine digits (i < 10 caps the run),
  // the name runs up to the comma, and parameters split on X or x. An unreadable parameter becomes
  // 0.
  void define_aperture(std::string_view rest) {
    if (rest.empty() || rest[0] != 'D') return;
    size_t i = 1;
    while (i < rest.size() && is_digit(rest[i]) && i < 10) ++i;
    auto code = integer_value(rest.substr(1, i - 1));
    if (!code) return;
    size_t comma = rest.find(',', i);
    std::string name(rest.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
    std::vector<double> parameters;
    if (comma != std::string_view::npos) {
      std::string_view list = rest.substr(comma + 1);
      size_t start = 0;
      // At most 10000 parameters are read. `start <= size` still pushes a value for an empty last
      // field after a trailing X.
      while (start <= list.size() && parameters.size() < 10000) {
        size_t x = list.find_first_of("Xx", start);
        // Each field is read up to the next X or x, or to the end of the list when there is none.
        auto value =
            decimal_value(list.substr(start, x == std::string_view::npos ? std::string_view::npos : x - start));
        parameters.push_back(value.value_or(0.0));
        if (x == std::string_view::npos) break;
        start = x + 1;
      }
    }
    std::optional<ApertureShape> shape;
    if (name == "C" || name == "R" || name == "O" || name == "P") {
      // Standard parameters are converted to millimetres, except a polygon's vertex count and
      // rotation (indices 1 and 2). In inches, ADD10C,0.5 gives a 12.7 mm circle. Macro parameters
      // stay in file units, and macro_aperture gets scale_ instead.
      std::vector<double> mm = parameters;
      for (size_t k = 0; k < mm.size(); ++k)
        if (!(name == "P" && (k == 1 || k == 2))) mm[k] *= scale_;
      shape = standard_aperture(name, mm);
    } else if (auto macro = macros_.find(name); macro != macros_.end()) {
      shape = macro_aperture(macro->second, parameters, scale_);
    }
    // A shape that cannot be built is still defined, empty, so selecting it does not also warn of
    // an undefined code.
    if (!shape) {
      warn("aperture D" + std::to_string(*code) + " (" + name + ") is not understood and draws nothing");
      shape = ApertureShape{};
    }
    Aperture aperture;
    aperture.shape = std::move(*shape);
    aperture.element_id = layer_.id + "-a" + std::to_string(next_aperture_++);
    write_aperture(aperture);
    aperture_ = nullptr;  // a redefinition must be selected again
    // Only the new definition is kept under the code; a referenced old element stays in the defs
    // for flashes already written.
    apertures_[*code] = std::move(aperture);
  }

  // An aperture is movable when every part is dark with readable path data; dark parts with no
  // data are skipped. Flashes are then written inline from aperture.parts and nothing goes into
  // the defs. Otherwise the shape goes into the defs once and each flash becomes a <use>.
  void write_aperture(Aperture& aperture) {
    const auto& parts = aperture.shape.parts;
    bool movable = true;
    for (const ShapePart& part : parts) {
      auto path = part.dark ? movable_path(part.d) : std::nullopt;
      if (path) {
        aperture.parts.push_back(std::move(*path));
      } else if (!part.dark || !part.d.empty()) {
        movable = false;
      }
    }
    if (movable) return;
    aperture.parts.clear();
    aperture.referenced = true;
    if (parts.size() == 1 && parts[0].dark) {
      // With evenodd, inner subpaths become holes, such as the round hole in a rectangle.
      defs_ += "<path id=\"" + aperture.element_id + "\" fill-rule=\"evenodd\" d=\"" + parts[0].d + "\"/>";
      return;
    }
    std::vector<PolarityItem> items;
    for (const ShapePart& part : parts)
      items.push_back({part.dark, "<path fill-rule=\"evenodd\" d=\"" + part.d + "\"/>"});
    std::string masks;
    // Parts of mixed polarity are composed like a small layer, with their own masks added to the
    // defs.
    std::string body = compose_polarity(items, aperture.element_id, next_mask_, masks);
    defs_ += masks;
    defs_ += "<g id=\"" + aperture.element_id + "\">" + body + "</g>";
  }

  void step_and_repeat(std::string_view rest) {
    // Every SR first closes the open repeat, so X1Y1 or a bare SR only ends one. Counts below 1 or
    // whose product passes max_repeat_copies, and steps past max_coordinate, start nothing.
    end_repeat();
    long x = 1;
    long y = 1;
    double dx = 0;
    double dy = 0;
    std::string cleaned;
    for (const Word& w : split_words(rest, cleaned)) {
      if (w.letter == 'X') x = integer_value(w.number).value_or(1);
      if (w.letter == 'Y') y = integer_value(w.number).value_or(1);
      // Steps are in file units and are scaled now; counts are plain integers.
      if (w.letter == 'I') dx = decimal_value(w.number).value_or(0) * scale_;
      if (w.letter == 'J') dy = decimal_value(w.number).value_or(0) * scale_;
    }
    if (x < 1 || y < 1 || x > max_repeat_copies || y > max_repeat_copies || x * y > max_repeat_copies ||
        std::fabs(dx) > max_coordinate || std::fabs(dy) > max_coordinate || (x == 1 && y == 1))
      return;
    // Contours and batches drawn before the repeat are flushed, and sealed_ is set, so nothing
    // earlier merges into the repeated block.
    flush_contour_if_open();
    flush_strokes();
    repeating_ = true;
    repeat_start_ = items_.size();
    sealed_ = items_.size();
    repeat_x_ = x;
    repeat_y_ = y;
    repeat_dx_ = dx;
    repeat_dy_ = dy;
  }

  // Copies the items drawn since repeat_start_ into translated groups, one for each cell except
  // (0,0), which is the original. X2Y3 with steps of 5 and 10 mm adds copies at (5,0), (0,10),
  // (5,10), (0,20) and (5,20).
  void end_repeat() {
    if (!repeating_) return;
    repeating_ = false;
    flush_contour_if_open();
    flush_strokes();
    std::vector<PolarityItem> block(items_.begin() + repeat_start_, items_.end());
    // sealed_ is set before the copies are pushed, so the block's items are closed to further
    // merging.
    sealed_ = items_.size();
    size_t total = 0;
    for (const auto& item : block) total += item.svg.size();
    // When the block's text size times the copy count passes max_repeated_items × 64, only the
    // original is kept.
    if (total * static_cast<size_t>(repeat_x_ * repeat_y_) > max_repeated_items * 64) {
      warn("a step and repeat too large to draw is drawn once");
      return;
    }
    // Each copy adds the layer box as it stands, moved by that copy's offset.
    Box base = layer_.bounds;
    for (long j = 0; j < repeat_y_; ++j) {
      for (long i = 0; i < repeat_x_; ++i) {
        if (i == 0 && j == 0) continue;
        double dx = i * repeat_dx_;
        double dy = j * repeat_dy_;
        std::string open = "<g transform=\"translate(" + number_text(dx) + ' ' + number_text(dy) + ")\">";
        for (const auto& item : block) items_.push_back({item.dark, open + item.svg + "</g>"});
        if (!base.empty) {
          layer_.bounds.add(base.min_x + dx, base.min_y + dy);
          layer_.bounds.add(base.max_x + dx, base.max_y + dy);
        }
      }
    }
  }

  // ---- word commands

  void word_command(std::string_view block) {
    // All words of the block are read first, then acted on; G codes take effect as they are met.
    // D10 and above select an aperture, while lower D codes set the modal operation. A later block
    // with only coordinates repeats that operation, so Y300 after X100Y200D01 draws again.
    std::vector<Word> words = split_words(block, cleaned_);
    std::optional<double> x, y, i, j;
    std::optional<long> d;
    for (const Word& w : words) {
      switch (w.letter) {
        case 'G': {
          auto g = integer_value(w.number);
          if (!g) break;
          if (*g == 4) return;  // a comment: the rest of the block is text
          g_code(*g);
          break;
        }
        case 'M': {
          auto m = integer_value(w.number);
          // M00, M02 and M30 end the file; run reads no more blocks.
          if (m && (*m == 2 || *m == 0 || *m == 30)) ended_ = true;
          break;
        }
        case 'X': x = coordinate_value(w.number, format_, false); break;
        case 'Y': y = coordinate_value(w.number, format_, true); break;
        case 'I': i = coordinate_value(w.number, format_, false); break;
        case 'J': j = coordinate_value(w.number, format_, true); break;
        case 'D': d = integer_value(w.number); break;
        default: break;
      }
    }
    if (ended_) return;
    // A block such as D11 only selects an aperture. It acts only if X or Y are also given, and
    // then the last operation applies.
    if (d && *d >= 10) {
      select_aperture(*d);
      d.reset();
    }
    if (d) operation_ = static_cast<int>(*d);
    if (!d && !x && !y) return;
    // Before any D01 to D03, the operation is 0, so coordinates alone do nothing.
    if (operation_ < 1 || operation_ > 3) return;
    Point target = current_;
    // An absent axis keeps its current value; in incremental mode the given value is added to it.
    if (auto v = scaled(x)) target.x = format_.incremental ? current_.x + *v : *v;
    if (auto v = scaled(y)) target.y = format_.incremental ? current_.y + *v : *v;
    // An out-of-range target is skipped entirely, and current_ does not move.
    if (std::fabs(target.x) > max_coordinate || std::fabs(target.y) > max_coordinate) {
      warn("a coordinate out of range is skipped");
      return;
    }
    Point offset{scaled(i).value_or(0), scaled(j).value_or(0)};
    // An arc offset out of range is treated as zero instead of skipping the draw.
    if (std::fabs(offset.x) > max_coordinate || std::fabs(offset.y) > max_coordinate) offset = {};
    switch (operation_) {
      case 1: interpolate(target, offset); break;
      case 2: move(target); break;
      case 3: flash(target); break;
    }
    // current_ moves after every operation, so the next draw starts here.
    current_ = target;
  }

  std::optional<double> scaled(std::optional<double> v) const {
    if (!v) return v;
    return *v * scale_;
  }

  void g_code(long g) {
    // G36 and G37 open and close a region, G70 and G71 set inches or millimetres like MO, G74 and
    // G75 choose single or multi quadrant, and G90 and G91 choose absolute or incremental. Other
    // codes are ignored.
    switch (g) {
      case 1: interpolation_ = Interpolation::Linear; break;
      case 2: interpolation_ = Interpolation::Clockwise; break;
      case 3: interpolation_ = Interpolation::Counterclockwise; break;
      case 36:
        // The contour's path starts at the first D02 move or draw, not here.
        in_region_ = true;
        contour_.clear();
        contour_segments_ = 0;
        break;
      case 37:
        close_contour();
        in_region_ = false;
        break;
      case 70: scale_ = 25.4; break;
      case 71: scale_ = 1.0; break;
      case 74: multi_quadrant_ = false; break;
      case 75: multi_quadrant_ = true; break;
      case 90: format_.incremental = false; break;
      case 91: format_.incremental = true; break;
      default: break;
    }
  }

  void select_aperture(long code) {
    // An undefined code clears the selection. Later draws are then skipped with a warning, and
    // flashes draw nothing.
    auto found = apertures_.find(code);
    aperture_ = found == apertures_.end() ? nullptr : &found->second;
    if (!aperture_) warn("D" + std::to_string(code) + " is selected but not defined");
  }

  void move(Point target) {
    // Outside a region, D02 only moves the current point. Inside one, it closes the contour and
    // opens a new one at the target.
    if (in_region_) {
      close_contour();
      start_contour(target);
    }
  }

  void start_contour(Point at) {
    contour_ = "M" + number_text(at.x) + ' ' + number_text(at.y);
    contour_segments_ = 0;
  }

  void close_contour() {
    // A contour with no draws writes nothing.
    if (contour_segments_ > 0) add_item("<path fill-rule=\"evenodd\" d=\"" + contour_ + "Z\"/>");
    contour_.clear();
    contour_segments_ = 0;
  }

  void flash(Point at) {
    // Flashes inside a region or without an aperture draw nothing. Bounds grow by half the draw
    // width around the flash point.
    if (in_region_ || !aperture_) return;
    layer_.bounds.add(at.x, at.y, aperture_->shape.draw_width / 2);
    if (aperture_->referenced) {
      add_item("<use href=\"#" + aperture_->element_id + "\" x=\"" + number_text(at.x) + "\" y=\"" + number_text(at.y) +
               "\"/>");
      return;
    }
    // A part of one closed outline joins the path of every flash of that part: the copies have the same
    // turning sense, so the nonzero rule fills their union. Outlines with holes stay even-odd, each apart.
    for (size_t k = 0; k < aperture_->parts.size(); ++k) {
      const MovablePath& part = aperture_->parts[k];
      if (part.subpaths == 1) {
        // The key holds the element id and the part index, so each part of each aperture gets one
        // path per polarity run.
        Batch& batch = batches_[aperture_->element_id + "-f" + std::to_string(k)];
        batch.fill = true;
        append_placed(batch.d, part, at.x, at.y);
      } else {
        std::string svg = "<path fill-rule=\"evenodd\" d=\"";
        append_placed(svg, part, at.x, at.y);
        add_item(svg + "\"/>");
      }
    }
  }

  // Inside a region, D01 adds a line or arc to the contour, starting it at the current point if no
  // move opened it. Outside, the draw is recorded and painted with the aperture.
  void interpolate(Point target, Point offset) {
    const bool arc = interpolation_ != Interpolation::Linear;
    const bool counterclockwise = interpolation_ == Interpolation::Counterclockwise;
    if (in_region_) {
      if (contour_.empty()) start_contour(current_);
      if (arc)
        contour_ += arc_path(current_, target, offset, counterclockwise, multi_quadrant_).path;
      else
        contour_ += 'L' + number_text(target.x) + ' ' + number_text(target.y);
      // Counting segments lets close_contour tell a contour with draws from a bare move.
      ++contour_segments_;
      layer_.bounds.add(target.x, target.y);
      return;
    }
    // Every draw is recorded in layer_.draws, even when no aperture is selected.
    Draw draw{current_.x, current_.y, target.x, target.y};
    std::string path;
    if (arc) {
      ArcPath a = arc_path(current_, target, offset, counterclockwise, multi_quadrant_);
      draw.arc = true;
      draw.counterclockwise = counterclockwise;
      draw.cx = a.centre.x;
      draw.cy = a.centre.y;
      path = std::move(a.path);
      // An arc's bounds take its whole circle: the centre plus the radius at the start.
      double r = std::hypot(current_.x - a.centre.x, current_.y - a.centre.y);
      layer_.bounds.add(a.centre.x, a.centre.y, r);
    } else {
      path = 'L' + number_text(target.x) + ' ' + number_text(target.y);
    }
    layer_.draws.push_back(draw);
    if (!aperture_) {
      warn("a draw without an aperture is skipped");
      return;
    }
    const ApertureShape& shape = aperture_->shape;
    // A rectangle reaches half its diagonal from the line's ends; a 3 by 4 rectangle gives 2.5.
    double half = shape.rectangle ? std::hypot(shape.width, shape.height) / 2 : shape.draw_width / 2;
    layer_.bounds.add(current_.x, current_.y, half);
    layer_.bounds.add(target.x, target.y, half);
    // A rectangle moved along a straight line is filled as its swept hull. Arcs with a rectangle
    // fall through to round strokes.
    if (shape.rectangle && !arc) {
      Batch& sweeps = batches_[aperture_->element_id + "-sweep"];
      sweeps.fill = true;
      sweeps.d += swept_rectangle_path(current_, target, shape.width, shape.height);
      return;
    }
    // A circle strokes at its own diameter; other shapes use draw_width and warn.
    double width = shape.circle_diameter >= 0 ? shape.circle_diameter : shape.draw_width;
    if (shape.circle_diameter < 0)
      warn("draws with apertures other than circles and rectangles are drawn as round strokes");
    Batch& batch = batches_[aperture_->element_id];
    batch.width = width;
    // A new M starts only when the draw does not begin where the batch's last draw ended (within
    // 1e-9 mm). Connected draws therefore stay one subpath and get the group's round joins.
    if (!batch.has_end || std::fabs(batch.end.x - current_.x) > 1e-9 || std::fabs(batch.end.y - current_.y) > 1e-9)
      batch.d += 'M' + number_text(current_.x) + ' ' + number_text(current_.y);
    batch.d += path;
    batch.end = target;
    batch.has_end = true;
  }
};

}  // namespace

// Each call uses a fresh Renderer, so no state carries over between files.
RenderedLayer render_gerber(std::string_view bytes, const std::string& id) { return Renderer(id).run(bytes); }

}  // namespace kestrow::preview
