"""A small drawing language for the stroke font, and its translation into SVG path data.

A glyph is written as a string of tokens (font units, y upwards, baseline at 0):

    M x,y               lift the pen and move to (x, y)
    L x,y               draw a straight line to (x, y)
    O cx,cy r a0:a1     draw a circular arc around (cx, cy) with radius r from angle a0 to angle a1
                        (degrees, counted counter-clockwise from the +x axis); a1 < a0 runs clockwise.
                        When the pen is elsewhere, it is lifted and moved to the arc's start first.

Arcs longer than 180 degrees are split, so every arc written has its large-arc flag clear and the loader's
centre computation stays well conditioned.
"""

import math
import re

_TOKEN = re.compile(r"\s*([MLO])\s*([-0-9.,:\s]*)")


class Arc:
    """An arc command: radius, sweep (1 counter-clockwise), end point; the centre is kept for checks."""

    def __init__(self, radius, ccw, end, centre):
        self.radius = radius
        self.ccw = ccw
        self.end = end
        self.centre = centre


def _point(text):
    x, y = text.split(",")
    return (float(x), float(y))


def _polar(cx, cy, r, degrees):
    a = math.radians(degrees)
    return (round(cx + r * math.cos(a), 1), round(cy + r * math.sin(a), 1))


def parse(source):
    """Turns drawing source into a list of commands: ('M', (x, y)), ('L', (x, y)) or ('A', Arc)."""
    commands = []
    pen = None
    pos = 0
    source = source.strip()
    while pos < len(source):
        m = _TOKEN.match(source, pos)
        if not m or m.end() == pos:
            raise ValueError("bad drawing source near: " + source[pos:pos + 20])
        pos = m.end()
        op, args = m.group(1), m.group(2).split()
        if op in "ML":
            if len(args) != 1:
                raise ValueError("M/L take one point: " + m.group(0))
            pen = _point(args[0])
            commands.append((op, pen))
            continue
        centre = _point(args[0])
        radius = float(args[1])
        a0, a1 = (float(v) for v in args[2].split(":"))
        start = _polar(centre[0], centre[1], radius, a0)
        if pen is None or math.dist(pen, start) > 0.5:
            commands.append(("M", start))
        pieces = max(1, math.ceil(abs(a1 - a0) / 180.0 - 1e-9))
        for k in range(1, pieces + 1):
            end = _polar(centre[0], centre[1], radius, a0 + (a1 - a0) * k / pieces)
            commands.append(("A", Arc(radius, a1 > a0, end, centre)))
        pen = commands[-1][1].end if commands[-1][0] == "A" else commands[-1][1]
    return commands


def transform(commands, fx):
    """Applies fx(x, y) -> (x, y), a translation or a rotation (never a mirror), to every point."""
    out = []
    for op, value in commands:
        if op == "A":
            out.append((op, Arc(value.radius, value.ccw, fx(*value.end), fx(*value.centre))))
        else:
            out.append((op, fx(*value)))
    return out


def scale(commands, factor, dx, dy):
    """Scales the drawing by `factor` about the origin, then moves it by (dx, dy); arcs keep their circles."""
    def fx(x, y):
        return (round(x * factor + dx, 1), round(y * factor + dy, 1))
    out = []
    for op, value in commands:
        if op == "A":
            out.append((op, Arc(value.radius * factor, value.ccw, fx(*value.end),
                                (value.centre[0] * factor + dx, value.centre[1] * factor + dy))))
        else:
            out.append((op, fx(*value)))
    return out


def mirror_x(commands, axis):
    """Mirrors the drawing about the vertical line x = axis; arcs change their direction."""
    out = []
    for op, value in commands:
        if op == "A":
            out.append((op, Arc(value.radius, not value.ccw, (2 * axis - value.end[0], value.end[1]),
                                (2 * axis - value.centre[0], value.centre[1]))))
        else:
            out.append((op, (2 * axis - value[0], value[1])))
    return out


def points(commands):
    """Every point the pen visits, arc extremes included (for the glyph's extent)."""
    result = []
    pen = None
    for op, value in commands:
        if op != "A":
            pen = value
            result.append(value)
            continue
        cx, cy = value.centre
        r = value.radius
        a0 = math.degrees(math.atan2(pen[1] - cy, pen[0] - cx))
        a1 = math.degrees(math.atan2(value.end[1] - cy, value.end[0] - cx))
        span = (a1 - a0) % 360.0 if value.ccw else -((a0 - a1) % 360.0)
        for step in range(0, 37):
            result.append(_polar(cx, cy, r, a0 + span * step / 36))
        pen = value.end
    return result


def _number(v):
    return "%.1f" % (v + 0.0)


def to_svg(commands):
    """SVG path data with absolute M, L and A commands only."""
    parts = []
    pen = None
    for op, value in commands:
        if op == "A":
            chord = math.dist(pen, value.end)
            if chord > 2 * value.radius + 0.3:
                raise ValueError("arc radius %.1f too short for chord %.1f" % (value.radius, chord))
            for p in (pen, value.end):
                if abs(math.dist(p, value.centre) - value.radius) > 0.3:
                    raise ValueError("arc point %s is not on its circle" % (p,))
            r = _number(value.radius)
            parts.append("A %s,%s 0.0 0,%d %s,%s" % (r, r, 1 if value.ccw else 0, _number(value.end[0]),
                                                    _number(value.end[1])))
            pen = value.end
        else:
            parts.append("%s %s,%s" % (op, _number(value[0]), _number(value[1])))
            pen = value
    return " ".join(parts)
