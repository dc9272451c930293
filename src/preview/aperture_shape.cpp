/*
 * Turns Gerber apertures into SVG path data in millimetres. standard_aperture draws the circle,
 * rectangle, obround and polygon shapes, read_aperture_macro splits an AM command into its
 * statements, and macro_aperture evaluates those statements with an instance's parameters into
 * dark and clear pieces. Small helpers build point lists, such as rectangles, regular polygons and
 * thermal quadrants, which append_polygon and the arc writers turn into path commands. Both
 * builders also set ApertureShape's sweep fields: a solid circle or rectangle when the standard
 * shape has no hole, and otherwise a stroke width taken from the smallest dark extent.
 */
#include "preview/aperture_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "layers/text.h"
#include "preview/macro_expression.h"
#include "preview/svg_text.h"

namespace kestrow::preview {
namespace {

struct Point {
  double x = 0;
  double y = 0;
};

/// The largest outline primitive read, in vertices; more is a broken file, not a pad.
constexpr size_t max_outline_points = 100000;

// Turns p counterclockwise about the origin. A zero angle returns p untouched, which avoids the
// small rounding of cos and sin.
Point rotated(Point p, double degrees) {
  if (degrees == 0) return p;
  double a = degrees * std::numbers::pi / 180.0;
  double c = std::cos(a);
  double s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

/// `value` truncated to an int when it is a plausible code or count, -1 otherwise: a macro's expressions can
/// yield any double, and casting a huge or non-finite one would be undefined.
int small_integer(double value) {
  // static_cast truncates toward zero, so 3.9 gives 3 and -2.7 gives -2. A NaN or a magnitude of
  // 1e6 or more gives -1, which matches no primitive code or vertex count.
  return std::isfinite(value) && std::fabs(value) < 1e6 ? static_cast<int>(value) : -1;
}

// No separator is written before the command letter. Callers pass ' ' as the command after arc
// flags, so that the point's x is not fused with the last flag.
void append_point(std::string& d, char command, Point p) {
  d += command;
  append_number(d, p.x);
  d += ' ';
  append_number(d, p.y);
}

void append_polygon(std::string& d, const std::vector<Point>& points) {
  // M starts the path at the first point, L reaches each later point, and Z closes back to the
  // start. An empty list writes only "Z".
  for (size_t i = 0; i < points.size(); ++i) append_point(d, i == 0 ? 'M' : 'L', points[i]);
  d += 'Z';
}

/// A rectangle of w × h centred on `centre`, then rotated by `degrees` about the origin.
std::vector<Point> rectangle_points(Point centre, double w, double h, double degrees) {
  // The centre is placed before rotating, and the rotation is about the origin rather than the
  // centre. A macro centre line with a rotation therefore moves its centre too.
  std::vector<Point> points{{centre.x - w / 2, centre.y - h / 2},
                            {centre.x + w / 2, centre.y - h / 2},
                            {centre.x + w / 2, centre.y + h / 2},
                            {centre.x - w / 2, centre.y + h / 2}};
  for (Point& p : points) p = rotated(p, degrees);
  return points;
}

/// A regular polygon with `vertices` corners on a circle of diameter `diameter` around `centre`, the
/// first corner at `degrees` from the x axis, all rotated by `rotation` about the origin.
std::vector<Point> polygon_points(Point centre, int vertices, double diameter, double degrees, double rotation) {
  // Example with 4 vertices, diameter 2 and start angle 0 around the origin: (1,0), (0,1), (-1,0),
  // (0,-1). A vertex count of zero or less gives an empty list; both callers allow only 3 to 12.
  std::vector<Point> points;
  for (int i = 0; i < vertices; ++i) {
    double a = (degrees + 360.0 * i / vertices) * std::numbers::pi / 180.0;
    Point p{centre.x + diameter / 2 * std::cos(a), centre.y + diameter / 2 * std::sin(a)};
    points.push_back(rotated(p, rotation));
  }
  return points;
}

// A wider obround has straight top and bottom edges joined by half circles of radius h/2. For w=3
// and h=1: r=0.5 and x=1, so the path runs from (-1,-0.5) to (1,-0.5), arcs to (1,0.5), runs to
// (-1,0.5) and arcs back. A taller one is the same turned, with straight left and right edges.
void append_obround(std::string& d, double w, double h) {
  if (w == h) {
    append_circle_path(d, 0, 0, w / 2);
    return;
  }
  if (w > h) {
    double r = h / 2;
    double x = w / 2 - r;
    append_point(d, 'M', {-x, -r});
    append_point(d, 'L', {x, -r});
    d += 'A' + number_text(r) + ' ' + number_text(r) + " 0 0 1";
    append_point(d, ' ', {x, r});
    append_point(d, 'L', {-x, r});
    d += 'A' + number_text(r) + ' ' + number_text(r) + " 0 0 1";
    append_point(d, ' ', {-x, -r});
  } else {
    double r = w / 2;
    double y = h / 2 - r;
    append_point(d, 'M', {r, -y});
    append_point(d, 'L', {r, y});
    d += 'A' + number_text(r) + ' ' + number_text(r) + " 0 0 1";
    append_point(d, ' ', {-r, y});
    append_point(d, 'L', {-r, -y});
    d += 'A' + number_text(r) + ' ' + number_text(r) + " 0 0 1";
    append_point(d, ' ', {r, -y});
  }
  d += 'Z';
}

// A size is drawable only when it is finite, not negative and below 1e6. NaN fails the comparisons
// as well as isfinite.
bool usable(double v) { return std::isfinite(v) && v >= 0 && v < 1e6; }

/// A thermal: the ring between the two diameters less a cross of width `gap`, as four pieces.
void append_thermal(std::string& d, Point centre, double outer, double inner, double gap, double rotation) {
  // Each piece spans from asin(g/ro) to 90° minus that, on the outer circle. With outer 2 and gap
  // 1: ro=1 and g=0.5, so the piece runs from 30° to 60°. The negated tests also reject NaN, and
  // nothing is drawn when the gap or the inner circle leaves no ring.
  double ro = outer / 2;
  double ri = inner / 2;
  double g = gap / 2;
  if (!(ro > g) || !(ro > ri)) return;
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    double base = 90.0 * quadrant;
    // One quadrant's piece drawn in the first quadrant, then turned into place.
    double a0 = std::asin(g / ro);
    double a1 = std::numbers::pi / 2 - a0;
    std::vector<Point> points;
    const int steps = 12;
    for (int i = 0; i <= steps; ++i) {
      double a = a0 + (a1 - a0) * i / steps;
      points.push_back({ro * std::cos(a), ro * std::sin(a)});
    }
    // When the inner circle is no wider than the gap, it does not reach this quadrant. The piece
    // then closes at (g, g), the corner where the two gap edges meet.
    if (ri > g) {
      double b0 = std::asin(g / ri);
      double b1 = std::numbers::pi / 2 - b0;
      for (int i = steps; i >= 0; --i) {
        double a = b0 + (b1 - b0) * i / steps;
        points.push_back({ri * std::cos(a), ri * std::sin(a)});
      }
    } else {
      points.push_back({g, g});
    }
    // Each piece is first turned into its quadrant about the thermal's own centre. It is then
    // shifted to that centre and turned by the primitive's rotation about the macro origin.
    for (Point& p : points) {
      p = rotated(p, base);
      p = rotated({p.x + centre.x, p.y + centre.y}, rotation);
    }
    append_polygon(d, points);
  }
}

/// Splits a primitive statement "code,a,b,c" at its commas.
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

}  // namespace

// A single SVG arc whose start and end are the same point draws nothing, so the circle goes
// through its leftmost point as two half arcs with the large-arc flag set.
void append_circle_path(std::string& d, double cx, double cy, double r) {
  std::string radius = number_text(r);
  append_point(d, 'M', {cx + r, cy});
  d += 'A' + radius + ' ' + radius + " 0 1 0";
  append_point(d, ' ', {cx - r, cy});
  d += 'A' + radius + ' ' + radius + " 0 1 0";
  append_point(d, ' ', {cx + r, cy});
  d += 'Z';
}

// A missing parameter reads as 0. Any parameter that is not finite or has a magnitude above 1e6
// rejects the whole aperture. The hole follows the size parameters: index 1 for C, 2 for R and O,
// and 3 for P, after diameter, vertex count and rotation. For R with {2, 1, 0.5}, the 2×1
// rectangle and a circle of radius 0.25 share one piece, so even-odd filling cuts the hole. The
// aperture then sweeps with draw_width 1, not as a solid rectangle.
std::optional<ApertureShape> standard_aperture(std::string_view name, std::span<const double> p) {
  auto at = [&](size_t i) { return i < p.size() ? p[i] : 0.0; };
  for (double v : p)
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return std::nullopt;
  ApertureShape shape;
  std::string d;
  size_t hole_index = 1;
  if (name == "C") {
    double diameter = at(0);
    if (!usable(diameter)) return std::nullopt;
    append_circle_path(d, 0, 0, diameter / 2);
    shape.draw_width = diameter;
    if (p.size() <= 1 || at(1) == 0) shape.circle_diameter = diameter;
  } else if (name == "R" || name == "O") {
    double w = at(0);
    double h = at(1);
    if (!usable(w) || !usable(h)) return std::nullopt;
    if (name == "R")
      append_polygon(d, rectangle_points({}, w, h, 0));
    else
      append_obround(d, w, h);
    shape.draw_width = std::min(w, h);
    if (name == "R" && (p.size() <= 2 || at(2) == 0)) {
      shape.rectangle = true;
      shape.width = w;
      shape.height = h;
    }
    hole_index = 2;
  } else if (name == "P") {
    double diameter = at(0);
    // The vertex count is rounded, so 5.6 gives 6, and only 3 to 12 are drawn.
    int vertices = static_cast<int>(std::lround(at(1)));
    if (!usable(diameter) || vertices < 3 || vertices > 12) return std::nullopt;
    append_polygon(d, polygon_points({}, vertices, diameter, at(2), 0));
    shape.draw_width = diameter;
    hole_index = 3;
  } else {
    return std::nullopt;
  }
  double hole = at(hole_index);
  if (hole > 0 && usable(hole)) append_circle_path(d, 0, 0, hole / 2);
  shape.parts.push_back({true, std::move(d)});
  return shape;
}

// Each '*' starts a new block. Bytes up to 0x20, such as blanks, line ends and control characters,
// are dropped anywhere, so line breaks inside the command do not matter. Example:
// "AMBOX*21,1,$1,$2,0,0,0*" gives the name "BOX" and one statement; the empty block after the last
// '*' is dropped.
std::optional<ApertureMacro> read_aperture_macro(std::string_view command) {
  ApertureMacro macro;
  std::vector<std::string> blocks(1);
  for (char c : command) {
    if (c == '*')
      blocks.emplace_back();
    else if (static_cast<unsigned char>(c) > 0x20)
      blocks.back() += c;
  }
  if (blocks[0].size() < 3 || blocks[0].compare(0, 2, "AM") != 0) return std::nullopt;
  macro.name = blocks[0].substr(2);
  for (size_t i = 1; i < blocks.size(); ++i)
    if (!blocks[i].empty()) macro.statements.push_back(std::move(blocks[i]));
  return macro;
}

// variables[0] is a placeholder so that $1 sits at index 1. At most max_macro_variable parameters
// are stored, and any beyond that are ignored.
ApertureShape macro_aperture(const ApertureMacro& macro, std::span<const double> parameters, double scale) {
  MacroVariables variables(1);
  for (double v : parameters) {
    if (variables.size() > static_cast<size_t>(max_macro_variable)) break;
    variables.push_back(v);
  }
  ApertureShape shape;
  bool exposure = true;  // for exposure code 2 (toggle)
  double smallest = -1;
  for (const std::string& statement : macro.statements) {
    if (statement[0] == '0') continue;  // a comment
    // A "$n=expr" statement assigns a variable. The index takes at most five digits, which must
    // run straight up to '='. An index out of range skips the statement. The vector grows with
    // zeros to reach a new index.
    if (statement[0] == '$') {
      size_t equals = statement.find('=');
      if (equals == std::string::npos) continue;
      int index = 0;
      size_t i = 1;
      for (; i < equals && i < 6 && is_digit(statement[i]); ++i) index = index * 10 + (statement[i] - '0');
      if (i != equals || index < 1 || index > max_macro_variable) continue;
      double value = evaluate_macro_expression(std::string_view(statement).substr(equals + 1), variables);
      if (variables.size() <= static_cast<size_t>(index)) variables.resize(index + 1, 0.0);
      variables[index] = value;
      continue;
    }
    // Every field is evaluated as an expression, the code and exposure fields included, so a code
    // may itself come from a variable.
    std::vector<std::string_view> fields = split_commas(statement);
    std::vector<double> v;
    v.reserve(fields.size());
    for (std::string_view field : fields) v.push_back(evaluate_macro_expression(field, variables));
    auto at = [&](size_t i) { return i < v.size() ? v[i] : 0.0; };
    auto length = [&](size_t i) { return at(i) * scale; };
    int code = small_integer(at(0));
    bool dark = true;
    // Primitive 7 has no exposure field, because its field 1 is the centre x. It is always dark
    // and leaves the toggle state as it was. Otherwise 0 is clear, 2 flips the last exposure, and
    // any other value, including an unreadable -1, is dark.
    if (code != 7) {
      int e = small_integer(at(1));
      dark = e == 2 ? !exposure : e != 0;
      exposure = dark;
    }
    std::string d;
    double width = -1;
    switch (code) {
      case 1: {
        // The diameter is field 2 and the centre is fields 3 and 4. The rotation in field 5 moves
        // the centre about the origin.
        Point c = rotated({length(3), length(4)}, at(5));
        append_circle_path(d, c.x, c.y, std::fabs(length(2)) / 2);
        width = std::fabs(length(2));
        break;
      }
      // The width is field 2, the start is fields 3–4, the end is fields 5–6 and the rotation is
      // field 7. (nx, ny) is the half-width normal: from (0,0) to (2,0) with width 1 it is (0,
      // 0.5), giving corners (0,0.5), (2,0.5), (2,-0.5), (0,-0.5). A zero-length line draws
      // nothing.
      case 20: {
        Point s{length(3), length(4)};
        Point e{length(5), length(6)};
        double dx = e.x - s.x;
        double dy = e.y - s.y;
        double len = std::hypot(dx, dy);
        double w = std::fabs(length(2));
        if (len == 0) break;
        double nx = -dy / len * w / 2;
        double ny = dx / len * w / 2;
        std::vector<Point> points{
            {s.x + nx, s.y + ny}, {e.x + nx, e.y + ny}, {e.x - nx, e.y - ny}, {s.x - nx, s.y - ny}};
        for (Point& p : points) p = rotated(p, at(7));
        append_polygon(d, points);
        width = w;
        break;
      }
      // The width is field 2, the height field 3 and the centre fields 4–5. The rotation in field
      // 6 is about the origin, not the centre.
      case 21: {
        double w = std::fabs(length(2));
        double h = std::fabs(length(3));
        append_polygon(d, rectangle_points({length(4), length(5)}, w, h, at(6)));
        width = std::min(w, h);
        break;
      }
      // Field 2 counts the points after the first, so n is one more. With count 3 there are 4
      // points in fields 3 to 10 and the rotation is in field 11. A missing rotation reads as 0. A
      // fractional count truncates, and a count below 1, NaN, or above max_outline_points draws
      // nothing. An outline adds no stroke width.
      case 4: {
        double count = at(2);
        if (!(count >= 1) || count > max_outline_points) break;
        size_t n = static_cast<size_t>(count) + 1;
        if (v.size() < 3 + 2 * n) break;
        double rotation = at(3 + 2 * n);
        std::vector<Point> points;
        for (size_t i = 0; i < n; ++i) points.push_back(rotated({length(3 + 2 * i), length(4 + 2 * i)}, rotation));
        append_polygon(d, points);
        break;
      }
      // The vertex count is field 2, the centre fields 3–4, the diameter field 5 and the rotation
      // field 6. The first corner sits on the x axis before the rotation.
      case 5: {
        int vertices = small_integer(at(2));
        if (vertices < 3 || vertices > 12) break;
        append_polygon(d, polygon_points({length(3), length(4)}, vertices, std::fabs(length(5)), 0, at(6)));
        width = std::fabs(length(5));
        break;
      }
      // The centre is fields 1–2, the outer diameter field 3, the inner diameter field 4, the gap
      // field 5 and the rotation field 6.
      case 7: {
        append_thermal(d, {length(1), length(2)}, std::fabs(length(3)), std::fabs(length(4)), std::fabs(length(5)),
                       at(6));
        width = std::fabs(length(3));
        break;
      }
      default: break;
    }
    // An unknown code or a primitive that failed its checks adds no piece and no width. The
    // exposure state set above stays changed.
    if (d.empty()) continue;
    // The stroke width is the smallest width among dark pieces. Clear pieces and outlines, whose
    // width is -1, never count, and a shape with no counted width gets 0.
    if (dark && width > 0 && (smallest < 0 || width < smallest)) smallest = width;
    shape.parts.push_back({dark, std::move(d)});
  }
  shape.draw_width = smallest > 0 ? smallest : 0;
  return shape;
}

}  // namespace kestrow::preview
