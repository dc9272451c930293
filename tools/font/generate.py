#!/usr/bin/env python3
"""Generates the built-in ISO3098 font document from the drawings in glyphs.py and accents.py.

    python3 tools/font/generate.py

writes src/font/iso3098.svg (the document, for viewing and review) and src/font/builtin_font_document.cpp
(the same bytes as one text constant). The build never runs this script; both outputs are committed.
"""

import math
import os
import sys
import unicodedata

import accents
import glyph_path
import glyphs

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

# The code points the font covers, as ranges.
COVERAGE = [
    (0x20, 0x5D), (0x5F, 0x5F), (0x61, 0x7B), (0x7D, 0x7E),
    (0xA0, 0x17F),
    (0x1CF, 0x1CF), (0x228, 0x229), (0x23E, 0x23E),
    (0x391, 0x3A1), (0x3A3, 0x3A9), (0x3B1, 0x3C1), (0x3C3, 0x3C9),
    (0x2030, 0x2030), (0x2032, 0x2033), (0x20A7, 0x20A7), (0x20AC, 0x20AC), (0x2104, 0x2104),
    (0x2190, 0x2193), (0x21B7, 0x21B7), (0x2205, 0x2205), (0x2211, 0x2211),
    (0x221A, 0x221A), (0x221E, 0x221E), (0x2221, 0x2221), (0x222B, 0x222B), (0x2248, 0x2248),
    (0x2259, 0x2259), (0x2260, 0x2261), (0x2264, 0x2265), (0x22B2, 0x22B3), (0x22C2, 0x22C2), (0x25A1, 0x25A1),
    (0x2C66, 0x2C66),
]
GLYPH_COUNT = 396

# Drawings whose path data is fixed byte for byte.
FIXED = {
    "A": "M 120.0,40.0 L 360.0,760.0 L 600.0,40.0 M 200.0,240.0 L 520.0,240.0",
    "H": "M 120.0,40.0 L 120.0,760.0 M 520.0,40.0 L 520.0,760.0 M 120.0,440.0 L 520.0,440.0",
    "O": "M 120.0,560.0 A 200.0,200.0 0.0 0,0 520.0,560.0 L 520.0,240.0 A 200.0,200.0 0.0 0,0 120.0,240.0 "
         "L 120.0,560.0",
    "1": "M 120.0,600.0 L 280.0,760.0 L 280.0,40.0",
    ".": "M 120.0,40.0 L 120.0,80.0",
}
FIXED_ADVANCE = {" ": 480, "A": 720, "H": 640, "O": 640, "1": 400, ".": 240}

DOTLESS_I = "M120,40 L120,560"
DOTLESS_J = "M280,560 L280,-80 O160,-80 120 0:-180"

# Blank characters: an advance and no strokes.
BLANKS = {" ", "\u00a0"}

# Some code points in the drawing table that the font does not cover (it would be a fault to emit them).
EXCLUDED = {"^", "`", "|"}


def covered():
    points = []
    for first, last in COVERAGE:
        points.extend(range(first, last + 1))
    return points


def advance_of(commands):
    xs = [p[0] for p in glyph_path.points(commands)]
    return int(math.ceil((max(xs) + 120) / 40.0 - 1e-9) * 40) if xs else 480


def base_drawing(char):
    """(commands, advance or None) of a drawn character."""
    if char in glyphs.SAME_AS:
        return base_drawing(glyphs.SAME_AS[char])
    if char == "9":
        six, advance = base_drawing("6")
        return glyph_path.transform(six, lambda x, y: (round(560 - x, 1), round(800 - y, 1))), advance
    entry = glyphs.BASE[char]
    source, advance = entry if isinstance(entry, tuple) else (entry, None)
    return glyph_path.parse(source), advance


def extent(commands):
    xs = [p[0] for p in glyph_path.points(commands)]
    return min(xs), max(xs)


def place(source, dx, dy):
    return glyph_path.transform(glyph_path.parse(source), lambda x, y: (round(x + dx, 1), round(y + dy, 1)))


def compose(char):
    """(commands, advance) of an accented letter from its decomposition."""
    if char == "\u0130":  # dotted capital I
        parts = ["I", "0307"]
    else:
        parts = unicodedata.decomposition(char).split()
        if not parts:
            raise ValueError("no drawing and no decomposition for U+%04X" % ord(char))
        base = chr(int(parts[0], 16))
        if unicodedata.decomposition(base):  # e.g. a letter with two marks: expand the base as well
            raise ValueError("nested decomposition for U+%04X" % ord(char))
        parts = [base] + parts[1:]
    base, marks = parts[0], [accents.COMBINING[m] for m in parts[1:]]
    if base == "i" and any(m in accents.ABOVE for m in marks):
        commands = glyph_path.parse(DOTLESS_I)
    elif base == "j" and any(m in accents.ABOVE for m in marks):
        commands = glyph_path.parse(DOTLESS_J)
    else:
        commands, _ = base_drawing(base)
    lo, hi = extent(commands)
    anchor = accents.ANCHORS.get(base, {})
    capital = base.isupper()
    zone = anchor.get("zone", accents.ZONE_CAPITAL if capital else accents.ZONE_SMALL)
    above_x = anchor.get("above", (lo + hi) / 2)
    below_x = anchor.get("below", (lo + hi) / 2)
    for mark in marks:
        if mark == "caron" and base in accents.APOSTROPHE:
            x, y = accents.APOSTROPHE[base]
            commands += place(accents.APOSTROPHE_MARK, x, y)
        elif mark == "cedilla" and char in accents.COMMA_BELOW:
            commands += place(accents.BELOW["comma"], below_x, 0)
        elif mark == "cedilla" and char in accents.TURNED_COMMA:
            commands += place(accents.ABOVE["turned comma"], above_x, zone)
        elif mark == "ogonek":
            commands += place(accents.BELOW["ogonek"], anchor.get("ogonek", hi), 0)
        elif mark in accents.BELOW:
            commands += place(accents.BELOW[mark], below_x, 0)
        else:
            commands += place(accents.ABOVE[mark], above_x, zone)
    # A mark wider than a narrow letter pushes the drawing right, so the left side bearing stays.
    new_lo, _ = extent(commands)
    shift = max(0.0, min(lo, 120.0) - new_lo)
    if shift:
        commands = glyph_path.transform(commands, lambda x, y: (round(x + shift, 1), y))
    return commands, None


def turned(char):
    """A sign turned by 180 degrees about the middle of its extent and the line y 300."""
    commands, advance = base_drawing(char)
    lo, hi = extent(commands)
    return glyph_path.transform(commands, lambda x, y: (round(lo + hi - x, 1), round(600 - y, 1))), advance


def spacing_mark(mark):
    """A mark on its own, starting at x 120: marks above with their top at the capital height."""
    below = mark in accents.BELOW
    commands = glyph_path.parse(accents.BELOW[mark] if below else accents.ABOVE[mark])
    lo, _ = extent(commands)
    top = max(p[1] for p in glyph_path.points(commands))
    dy = 0 if below else 760 - top
    return glyph_path.transform(commands, lambda x, y: (round(x + 120 - lo, 1), round(y + dy, 1)))


def superscript(figure):
    """A figure at 0.6 of its size, its top at the capital height."""
    commands, _ = base_drawing(figure)
    return glyph_path.scale(commands, 0.6, 120 - 0.6 * 120, 760 - 0.6 * 760)


def fraction(numerator, denominator):
    """Half-size figures: the numerator up to the capital height, the denominator from the baseline, a slash
    between them."""
    top = glyph_path.scale(base_drawing(numerator)[0], 0.5, 60, 380)
    bottom = glyph_path.scale(base_drawing(denominator)[0], 0.5, 60 + 440, 20)
    return top + glyph_path.parse("M320,40 L520,760") + bottom


def glyph_for(code):
    char = chr(code)
    if char in FIXED:
        return FIXED[char], FIXED_ADVANCE[char]
    if char in BLANKS:
        return None, 480
    if char in glyphs.TURNED:
        commands, advance = turned(glyphs.TURNED[char])
    elif char in glyphs.SPACING_MARKS:
        commands, advance = spacing_mark(glyphs.SPACING_MARKS[char]), None
    elif char in glyphs.SUPERSCRIPTS:
        commands, advance = superscript(glyphs.SUPERSCRIPTS[char]), None
    elif char in glyphs.FRACTIONS:
        commands, advance = fraction(*glyphs.FRACTIONS[char]), None
    elif char in glyphs.BASE or char in glyphs.SAME_AS or char == "9":
        commands, advance = base_drawing(char)
    else:
        commands, advance = compose(char)
    return glyph_path.to_svg(commands), advance or advance_of(commands)


def unicode_attribute(char):
    return {"<": "&lt;", ">": "&gt;", '"': "&quot;", "&": "&amp;"}.get(char, char)


def document():
    lines = [
        '<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" version="1.1">',
        "<metadata>",
        "ISO3098: a single-stroke font in the style of technical lettering, drawn for kestrow's panel",
        "labels. Lines and circular arcs only. Licence: the same as kestrow. Source: tools/font in the",
        "kestrow repository (generated by tools/font/generate.py). Version 1.0.",
        "</metadata>",
        "<defs>",
        '<font id="ISO3098" horiz-adv-x="350">',
        '<font-face font-family="ISO3098" units-per-em="1000" ascent="800" descent="200" cap-height="800" '
        'x-height="560"/>',
        '<missing-glyph horiz-adv-x="480"/>',
    ]
    for code in covered():
        d, advance = glyph_for(code)
        char = unicode_attribute(chr(code))
        if d is None:
            lines.append('<glyph unicode="%s" horiz-adv-x="%d"/>' % (char, advance))
        else:
            lines.append('<glyph unicode="%s" horiz-adv-x="%d" d="%s"/>' % (char, advance, d))
    lines += ["</font>", "</defs>", "</svg>", ""]
    return "\n".join(lines)


def check(text, points):
    if len(points) != GLYPH_COUNT or len(set(points)) != GLYPH_COUNT:
        raise SystemExit("coverage must be %d distinct code points, got %d" % (GLYPH_COUNT, len(set(points))))
    if sorted(points) != points:
        raise SystemExit("coverage ranges must be in code point order")
    for char in EXCLUDED:
        if ord(char) in points:
            raise SystemExit("U+%04X must not be covered" % ord(char))
    for char in FIXED:
        d = FIXED[char]
        if 'd="%s"' % d not in text:
            raise SystemExit("fixed drawing of %r lost" % char)
    # The fixed drawings are also in the table, so that their drawings agree with the table's rendering.
    for char in "AHO1.":
        if glyph_path.to_svg(base_drawing(char)[0]) != FIXED[char]:
            raise SystemExit("table drawing of %r differs from its fixed form" % char)


CPP_HEAD = """// Generated by tools/font/generate.py from the drawings in tools/font; edit those and run it again.

#include "font/stroke_font.h"

namespace kestrow {

namespace {

// The ISO3098 font document, in pieces small enough for every compiler's string-literal limit.
constexpr char kDocument[] =
"""

CPP_TAIL = """;

}  // namespace

std::string_view builtin_font_document() { return std::string_view(kDocument, sizeof kDocument - 1); }

}  // namespace kestrow
"""


def cpp(text):
    pieces, piece = [], ""
    for line in text.splitlines(keepends=True):
        if len(piece.encode()) + len(line.encode()) > 3000 and piece:
            pieces.append(piece)
            piece = ""
        piece += line
    pieces.append(piece)
    for p in pieces:
        if ")ISO3098\"" in p:
            raise SystemExit("document text collides with the raw-string delimiter")
    body = "\n".join('    R"ISO3098(%s)ISO3098"' % p for p in pieces)
    return CPP_HEAD + body + CPP_TAIL


def main():
    points = covered()
    text = document()
    check(text, points)
    with open(os.path.join(ROOT, "src", "font", "iso3098.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    with open(os.path.join(ROOT, "src", "font", "builtin_font_document.cpp"), "w", encoding="utf-8",
              newline="\n") as f:
        f.write(cpp(text))
    print("%d glyphs, %d arcs, %d bytes" % (len(points), text.count(" A "), len(text.encode())),
          file=sys.stderr)


if __name__ == "__main__":
    main()
