/*
 * Reads Excellon drill data line by line into holes, and draws the holes as an SVG layer.
 * read_drill_holes strips each line of spaces and control bytes and passes it to a DrillReader.
 * The reader keeps units, number format, the tool table, the current diameter, the position and
 * the routing state from line to line. A line of M30 or M00 stops reading. render_holes writes
 * round holes as filled circles and slots as round-capped strokes, growing the bounds by each
 * radius.
 */
#include "preview/drill_holes.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "layers/text.h"
#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

/// Holes farther than this from the origin, or tools larger than this, are refused (millimetres).
constexpr double max_coordinate = 1e5;
constexpr double max_diameter = 1000;

// Takes an optional sign, then a run of digits and points. `at` ends after the run even when it
// does not parse. A leading '+' is removed because from_chars does not accept it. An empty run,
// text from_chars rejects, or a non-finite value gives none.
std::optional<double> number_at(std::string_view line, size_t& at) {
  size_t start = at;
  if (at < line.size() && (line[at] == '+' || line[at] == '-')) ++at;
  while (at < line.size() && (is_digit(line[at]) || line[at] == '.')) ++at;
  std::string_view text = line.substr(start, at - start);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

/// The state of one drill file being read.
struct DrillReader {
  // Collects holes and warnings across lines; read_drill_holes moves it out at the end.
  DrillHoles result;
  double scale = 1.0;  // millimetres per unit
  bool leading_zeros_kept = false;
  int integer_digits = 3;
  int decimals = 3;
  // Tool number to diameter in millimetres, filled by definitions such as T1C0.3.
  std::map<long, double> tools;
  double diameter = 0;
  double x = 0;
  double y = 0;
  bool routing = false;  // after G00: coordinates move the router
  bool plunged = false;  // between M15 and M16

  /// A coordinate in millimetres: with a point as it stands, without one by the file's format.
  std::optional<double> coordinate(std::string_view line, size_t& at) {
    // `at` is kept so the text just read can be checked for a point and its digits counted.
    size_t start = at;
    auto value = number_at(line, at);
    if (!value) return value;
    std::string_view text = line.substr(start, at - start);
    // Without a point, LZ fills integer_digits first: in 2.4, X01 has 2 digits, so 1 × 10^(2−2) =
    // 1 inch. Otherwise the last `decimals` digits are the fraction: X10000 is 10000 / 10^4 = 1
    // inch. The sign is not counted as a digit.
    if (text.find('.') == std::string_view::npos) {
      size_t digits = text.size() - (text[0] == '-' || text[0] == '+' ? 1 : 0);
      if (leading_zeros_kept)
        *value *= std::pow(10.0, integer_digits - static_cast<double>(digits));
      else
        *value /= std::pow(10.0, decimals);
    }
    *value *= scale;
    // The range check comes after scaling, so the limit is in millimetres whatever the units.
    if (std::fabs(*value) > max_coordinate) return std::nullopt;
    return value;
  }

  // Each call resets digits and scale to the unit's defaults: 3.3 at 1 mm per unit for METRIC, 2.4
  // at 25.4 for INCH. After that, LZ, TZ and an explicit format can change them.
  // leading_zeros_kept is not reset.
  void units(std::string_view line) {
    bool metric = line.substr(0, 6) == "METRIC";
    scale = metric ? 1.0 : 25.4;
    integer_digits = metric ? 3 : 2;
    decimals = metric ? 3 : 4;
    if (line.find(",LZ") != std::string_view::npos) leading_zeros_kept = true;
    if (line.find(",TZ") != std::string_view::npos) leading_zeros_kept = false;
    // In an explicit format such as METRIC,LZ,000.00, the integer digits are the characters
    // between the last comma before the point and the point (3 here), and the decimals are the
    // zeros after it (2). X01234 then reads 1234 × 10^(3−5) = 12.34.
    size_t point = line.find('.');
    size_t comma = line.rfind(',', point);
    if (point != std::string_view::npos && comma != std::string_view::npos) {  // METRIC,000.000
      integer_digits = static_cast<int>(point - comma - 1);
      size_t end = line.find_first_not_of('0', point + 1);
      decimals = static_cast<int>((end == std::string_view::npos ? line.size() : end) - point - 1);
    }
  }

  void line(std::string_view text) {
    // Lines starting with ';' are comments.
    if (text.empty() || text[0] == ';') return;
    if (text.substr(0, 6) == "METRIC" || text.substr(0, 4) == "INCH") {
      units(text);
      return;
    }
    // M71 and M72 switch units like METRIC and INCH, each with its default format.
    if (text == "M71") units("METRIC");
    if (text == "M72") units("INCH");
    if (text == "M15") plunged = true;
    if (text == "M16" || text == "M17") plunged = false;
    // A line starting with T defines or selects a tool and holds no coordinates.
    if (text[0] == 'T') {
      tool(text);
      return;
    }
    size_t at = 0;
    bool has_x = false;
    bool has_y = false;
    double nx = 0;
    double ny = 0;
    bool slot = false;
    // The slot start defaults to the current position, so an axis missing before G85 keeps its old
    // value.
    double sx = x;
    double sy = y;
    // Letters other than X, Y, G and M are passed over one byte at a time, along with their
    // digits.
    while (at < text.size()) {
      char c = text[at++];
      if (c == 'X' || c == 'Y') {
        auto v = coordinate(text, at);
        // A coordinate that does not read leaves its has_ flag false, so that axis keeps its old
        // value.
        if (v) (c == 'X' ? nx : ny) = *v;
        (c == 'X' ? has_x : has_y) = v.has_value();
      } else if (c == 'G') {
        auto g = number_at(text, at);
        if (!g || !(*g >= 0 && *g < 1000)) continue;  // no G code is larger; the cast stays defined
        int code = static_cast<int>(*g);
        if (code == 85) {  // X..Y..G85X..Y..: a slot from the first point to the second
          // The coordinates read so far become the slot's start and are cleared, so the ones after
          // G85 give its end. X5.0Y5.0G85X9.0Y5.0 is a slot from (5,5) to (9,5).
          sx = has_x ? nx : x;
          sy = has_y ? ny : y;
          has_x = has_y = false;
          slot = true;
        } else if (code == 0) {
          // After G00, coordinates move the router and cut only while plunged. G05 returns to
          // drilling and lifts the tool.
          routing = true;
        } else if (code == 5) {
          routing = false;
          plunged = false;
        }
      } else if (c == 'M') {
        auto m = number_at(text, at);
        if (m && *m == 15) plunged = true;
        if (m && (*m == 16 || *m == 17)) plunged = false;
      }
    }
    // A line with no usable coordinate makes no hole and leaves the position unchanged.
    if (!has_x && !has_y) return;
    // Coordinates are modal: Y3.0 after X1.0Y1.0 drills at (1,3). In a slot, a missing end axis
    // takes the slot's start instead.
    double tx = has_x ? nx : (slot ? sx : x);
    double ty = has_y ? ny : (slot ? sy : y);
    if (slot) {
      result.holes.push_back({sx, sy, diameter, true, tx, ty});
    } else if (routing) {
      // A routed move with the tool down cuts a slot from the old position to the new one. With
      // the tool up it only moves.
      if (plunged) result.holes.push_back({x, y, diameter, true, tx, ty});
    } else {
      // A plain hit uses the diameter of the selected tool, which is 0 when none was defined.
      result.holes.push_back({tx, ty, diameter});
    }
    // The end of every hit, slot or move becomes the position for the next line.
    x = tx;
    y = ty;
  }

  void tool(std::string_view text) {
    // The diameter is looked for at the first C after the tool number, so feed and speed words, as
    // in T3F00S00C1.2, are passed over. A definition whose diameter is unreadable, negative or
    // larger than max_diameter is ignored and leaves the current tool. A bare T<n> selects; an
    // unknown tool selects diameter 0 and warns unless it is T0.
    size_t at = 1;
    auto number = number_at(text, at);
    if (!number || !(*number >= 0 && *number < 1e9)) return;  // no tool number is larger; the cast stays defined
    long code = static_cast<long>(*number);
    size_t c = text.find('C', at);
    if (c != std::string_view::npos) {
      size_t p = c + 1;
      auto d = number_at(text, p);
      if (d && *d >= 0 && *d * scale <= max_diameter) {
        tools[code] = *d * scale;
        diameter = *d * scale;  // a definition in the body selects the tool too
      }
      return;
    }
    auto found = tools.find(code);
    diameter = found == tools.end() ? 0 : found->second;
    if (code != 0 && found == tools.end()) result.warnings.push_back("tool T" + std::to_string(code) + " has no size");
  }
};

}  // namespace

DrillHoles read_drill_holes(std::string_view bytes) {
  DrillReader reader;
  size_t start = 0;
  while (start < bytes.size()) {
    // Lines end at CR or LF. The empty line between the two bytes of CR LF is skipped by
    // DrillReader::line.
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line;
    for (char c : bytes.substr(start, end - start))
      if (static_cast<unsigned char>(c) > 0x20) line += c;
    // Lines after M30 or M00 are never read.
    if (line == "M30" || line == "M00") break;
    reader.line(line);
    start = end + 1;
  }
  return std::move(reader.result);
}

RenderedLayer render_holes(const std::vector<Hole>& holes, const std::string& id) {
  RenderedLayer layer;
  layer.id = id;
  std::string& svg = layer.svg;
  svg = "<g id=\"" + id + "\" fill=\"currentColor\" stroke-linecap=\"round\">";
  for (const Hole& hole : holes) {
    double r = hole.diameter / 2;
    // A slot's bounds take both ends widened by the tool radius, which covers the round caps. The
    // start is added below for both kinds.
    if (hole.slot) {
      // The group fills with currentColor; slots turn fill off and stroke at the tool diameter
      // instead.
      svg += "<path fill=\"none\" stroke=\"currentColor\" stroke-width=\"" + number_text(hole.diameter) + "\" d=\"M" +
             number_text(hole.x) + ' ' + number_text(hole.y) + 'L' + number_text(hole.x1) + ' ' + number_text(hole.y1) +
             "\"/>";
      layer.bounds.add(hole.x1, hole.y1, r);
    } else {
      svg += "<circle cx=\"" + number_text(hole.x) + "\" cy=\"" + number_text(hole.y) + "\" r=\"" + number_text(r) +
             "\"/>";
    }
    layer.bounds.add(hole.x, hole.y, r);
  }
  svg += "</g>";
  return layer;
}

}  // namespace kestrow::preview
