/*
 * Writes text in a stroke font as Gerber moves, straight draws and arcs: write_stroke_text looks
 * up a glyph for each UTF-8 character and hands its segments to write_segment, which maps em
 * coordinates through the TextFrame and appends statements; the pen then moves on by the glyph's
 * advance times the scale.
 */
#include "gerber/stroke_text.h"

#include "layers/units.h"

namespace kestrow {

namespace {

// Along y the glyph turns a quarter turn: with scale 2, pen 10 and baseline 5, glyph point (1, 1)
// lands at (3, 12).
double out_x(const TextFrame& f, double x, double y) {
  return f.along_x ? f.pen + f.scale * x : f.baseline - f.scale * y;
}
double out_y(const TextFrame& f, double x, double y) {
  return f.along_x ? f.baseline + f.scale * y : f.pen + f.scale * x;
}
// Arc centre offsets turn with the text; the mapping is a rotation, so an arc keeps its direction.
double out_i(const TextFrame& f, double i, double j) { return f.along_x ? f.scale * i : -f.scale * j; }
double out_j(const TextFrame& f, double i, double j) { return f.along_x ? f.scale * j : f.scale * i; }
long coord(const TextFrame& f, double mm) { return mm_to_file_coord(mm, f.unit, f.decimals); }

void put_point(OutputFile& out, const TextFrame& f, double x, double y) {
  out.put('X');
  out.put_int(coord(f, out_x(f, x, y)));
  out.put('Y');
  out.put_int(coord(f, out_y(f, x, y)));
}

void write_segment(OutputFile& out, const TextFrame& f, const StrokeSegment& segment) {
  switch (segment.command) {
    case 'M':
      put_point(out, f, segment.x, segment.y);
      out.line("D02*");
      break;
    case 'L':
    case 'H':  // both carry their full end point: a straight line to it
    case 'V':
      put_point(out, f, segment.x, segment.y);
      out.line("D01*");
      break;
    case 'A':
      // Each arc sets its own direction and G75, then returns to G01 so the next L, H or V draws
      // straight.
      out.line(segment.clockwise ? "G02*" : "G03*");
      out.line("G75*");
      put_point(out, f, segment.x, segment.y);
      out.put('I');
      out.put_int(coord(f, out_i(f, segment.i, segment.j)));
      out.put('J');
      out.put_int(coord(f, out_j(f, segment.i, segment.j)));
      out.line("D01*");
      out.line("G01*");
      break;
    default: break;
  }
}

}  // namespace

void write_stroke_text(OutputFile& out, TextFrame& frame, const char* text, const StrokeFont& font) {
  while (*text != '\0') {
    const Glyph* glyph = find_glyph(font, decode_utf8(text, &text));
    // A character without a glyph leaves the pen where it is.
    if (glyph == nullptr) continue;
    for (const StrokeSegment& segment : glyph->segments) write_segment(out, frame, segment);
    frame.pen += frame.scale * glyph->advance;
  }
}

}  // namespace kestrow
