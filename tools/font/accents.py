"""Accented letters, composed from a base drawing and marks.

Marks are drawn around x 0. Marks above sit on a zone line: 880 over capitals and ascenders, 680 over
small letters, so that a mark clears the letter by more than the stroke width. Marks below hang from the
baseline.
"""

ZONE_CAPITAL = 880
ZONE_SMALL = 680

ABOVE = {
    "grave": "M-80,160 L40,0",
    "acute": "M-40,0 L80,160",
    "circumflex": "M-120,0 L0,160 L120,0",
    "caron": "M-120,160 L0,0 L120,160",
    "diaeresis": "M-100,60 L-100,100 M100,60 L100,100",
    "dot": "M0,60 L0,100",
    "tilde": "O-78,20 90 150:30 O78,110 90 210:330",
    "macron": "M-140,80 L140,80",
    "breve": "O0,140 130 180:360",
    "ring": "O0,100 100 -90:270",
    "double acute": "M-120,0 L-20,160 M60,0 L160,160",
    "turned comma": "M0,0 L0,40 L50,160",
}

BELOW = {
    "cedilla": "M0,40 L0,-40 O0,-120 80 90:-120",
    "comma": "M0,-60 L0,-100 L-50,-200",
    "ogonek": "M0,40 L0,-40 O80,-40 80 180:300",
}

# Unicode combining marks -> our marks.
COMBINING = {
    "0300": "grave", "0301": "acute", "0302": "circumflex", "0303": "tilde", "0304": "macron",
    "0306": "breve", "0307": "dot", "0308": "diaeresis", "030A": "ring", "030B": "double acute",
    "030C": "caron", "0327": "cedilla", "0328": "ogonek",
}

# Letters whose cedilla is written as a comma below (the Latvian letters), and the one with a turned comma
# above because its descender leaves no room below.
COMMA_BELOW = set("\u0122\u0136\u0137\u013b\u013c\u0145\u0146\u0156\u0157")
TURNED_COMMA = {"\u0123"}

# Bases that take their marks somewhere other than the middle of their extent, or in another zone.
# base -> dict(above=x, below=x, ogonek=x, zone=y)
ANCHORS = {
    "A": {"ogonek": 560},
    "E": {"ogonek": 440},
    "e": {"ogonek": 360},
    "j": {"above": 280},
    "a": {"ogonek": 360},
    "I": {"ogonek": 120},
    "i": {"ogonek": 120},
    "U": {"ogonek": 420},
    "u": {"ogonek": 440},
    "L": {"above": 200},
    "h": {"above": 120, "zone": ZONE_CAPITAL},
    "l": {"above": 170, "zone": ZONE_CAPITAL},
    "r": {"below": 120},
    "g": {"above": 300},
}

# A caron on a letter with an ascender is written as an apostrophe beside it: base -> (x, y) of its foot.
APOSTROPHE = {"d": (540, 600), "l": (300, 600), "L": (300, 600), "t": (440, 700)}
APOSTROPHE_MARK = "M0,0 L40,160"

