"""The game's lettering: a condensed all-caps display face drawn as strokes on a
4 x 6 grid (cap height 6, y up). Each stroke becomes outline polygons (a
rectangle per segment, a rounded cap per joint), so the same shapes serve the
TrueType font the interface draws with and the lettering baked into badges."""

import math

CAP = 6.0
WIDTH = 4.0
STROKE = 0.95   # grid units


def arc(cx, cy, rx, ry, a0, a1, n=10):
    """Points along an ellipse from a0 to a1 degrees (0 = right, counter-clockwise)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def _o():
    return [arc(2, 3, 2, 3, 0, 360, 24)]


# Glyphs: lists of polylines; (advance width) defaults to the grid width.
GLYPHS = {
    "A": [[(0, 0), (2, 6), (4, 0)], [(0.7, 2), (3.3, 2)]],
    "B": [[(0, 0), (0, 6), (2.6, 6)] + arc(2.6, 4.6, 1.4, 1.4, 90, -90, 8) + [(0, 3.2)],
          [(0, 3.2), (2.8, 3.2)] + arc(2.8, 1.6, 1.2, 1.6, 90, -90, 8) + [(0, 0)]],
    "C": [arc(2.2, 3, 2.2, 3, 50, 310, 20)],
    "D": [[(0, 0), (0, 6), (1.6, 6)] + arc(1.6, 3, 2.4, 3, 90, -90, 14) + [(0, 0)]],
    "E": [[(4, 6), (0, 6), (0, 0), (4, 0)], [(0, 3.1), (3, 3.1)]],
    "F": [[(4, 6), (0, 6), (0, 0)], [(0, 3.1), (3, 3.1)]],
    "G": [arc(2.2, 3, 2.2, 3, 50, 340, 20) + [(4, 2.6), (2.4, 2.6)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3.1), (4, 3.1)]],
    "I": [[(2, 0), (2, 6)], [(0.8, 6), (3.2, 6)], [(0.8, 0), (3.2, 0)]],
    "J": [[(4, 6), (4, 1.6)] + arc(2, 1.6, 2, 1.6, 0, -180, 10)[1:]],
    "K": [[(0, 0), (0, 6)], [(4, 6), (0, 2.2)], [(1.3, 3.4), (4, 0)]],
    "L": [[(0, 6), (0, 0), (4, 0)]],
    "M": [[(0, 0), (0, 6), (2, 2.6), (4, 6), (4, 0)]],
    "N": [[(0, 0), (0, 6), (4, 0), (4, 6)]],
    "O": _o(),
    "P": [[(0, 0), (0, 6), (2.4, 6)] + arc(2.4, 4.4, 1.6, 1.6, 90, -90, 10) + [(0, 2.8)]],
    "Q": _o() + [[(2.4, 1.4), (4.2, -0.4)]],
    "R": [[(0, 0), (0, 6), (2.4, 6)] + arc(2.4, 4.4, 1.6, 1.6, 90, -90, 10) + [(0, 2.8)], [(2, 2.8), (4, 0)]],
    "S": [arc(2, 4.5, 1.9, 1.5, 20, 270, 12) + arc(2, 1.5, 2, 1.5, 90, -160, 12)[1:]],
    "T": [[(0, 6), (4, 6)], [(2, 6), (2, 0)]],
    "U": [[(0, 6), (0, 2)] + arc(2, 2, 2, 2, 180, 360, 12)[1:] + [(4, 6)]],
    "V": [[(0, 6), (2, 0), (4, 6)]],
    "W": [[(0, 6), (0.9, 0), (2, 4), (3.1, 0), (4, 6)]],
    "X": [[(0, 6), (4, 0)], [(4, 6), (0, 0)]],
    "Y": [[(0, 6), (2, 3), (4, 6)], [(2, 3), (2, 0)]],
    "Z": [[(0, 6), (4, 6), (0, 0), (4, 0)]],
    "0": _o() + [[(3.2, 5), (0.8, 1)]],
    "1": [[(0.8, 4.6), (2.4, 6), (2.4, 0)], [(0.8, 0), (4, 0)]],
    "2": [arc(2, 4.2, 1.9, 1.8, 160, -30, 12) + [(0, 0), (4, 0)]],
    "3": [arc(2, 4.6, 1.8, 1.4, 150, -90, 12), arc(2, 1.6, 2, 1.6, 90, -150, 12)],
    "4": [[(3, 0), (3, 6), (0, 1.6), (4, 1.6)]],
    "5": [[(3.8, 6), (0.4, 6), (0.2, 3.4)] + arc(2, 2, 2, 2, 135, -150, 14)[1:]],
    "6": [arc(2.2, 3, 1.9, 3, 70, 180, 8) + arc(2, 2, 2, 2, 180, 540, 20)[1:]],
    "7": [[(0, 6), (4, 6), (1.4, 0)]],
    "8": [arc(2, 4.6, 1.6, 1.4, 0, 360, 18), arc(2, 1.6, 2, 1.6, 0, 360, 18)],
    "9": [arc(1.8, 3, 1.9, 3, 250, 360, 8) + arc(2, 4, 2, 2, 0, 360, 20)[1:]],
    ".": [[(2, 0), (2, 0.05)]],
    ",": [[(2.2, 0.3), (1.6, -1)]],
    ":": [[(2, 0.4), (2, 0.45)], [(2, 3.6), (2, 3.65)]],
    ";": [[(2.2, 0.3), (1.6, -1)], [(2, 3.6), (2, 3.65)]],
    "!": [[(2, 6), (2, 1.8)], [(2, 0), (2, 0.05)]],
    "?": [arc(2, 4.2, 1.9, 1.8, 160, -80, 12) + [(2, 1.8)], [(2, 0), (2, 0.05)]],
    "-": [[(0.6, 2.8), (3.4, 2.8)]],
    "+": [[(0.4, 2.8), (3.6, 2.8)], [(2, 1.2), (2, 4.4)]],
    "=": [[(0.4, 2), (3.6, 2)], [(0.4, 3.8), (3.6, 3.8)]],
    "/": [[(0.2, -0.4), (3.8, 6.4)]],
    "(": [arc(4, 3, 2.4, 3.6, 120, 240, 10)],
    ")": [arc(0, 3, 2.4, 3.6, 60, -60, 10)],
    "'": [[(2, 6), (2, 4.6)]],
    "\"": [[(1.2, 6), (1.2, 4.6)], [(2.8, 6), (2.8, 4.6)]],
    "%": [arc(0.9, 4.8, 0.9, 1.2, 0, 360, 12), [(3.8, 6), (0.2, 0)], arc(3.1, 1.2, 0.9, 1.2, 0, 360, 12)],
    "$": [arc(2, 4.3, 1.8, 1.3, 20, 270, 12) + arc(2, 1.7, 1.9, 1.4, 90, -160, 12)[1:], [(2, 6.6), (2, -0.6)]],
    "#": [[(1.2, 0), (1.6, 6)], [(2.6, 0), (3, 6)], [(0, 2), (4, 2)], [(0, 4), (4, 4)]],
    "&": [[(4, 0), (0.8, 4)] + arc(1.8, 4.8, 1.1, 1.2, 220, -40, 10) + [(0.4, 1.6)] +
          arc(1.8, 1.5, 1.5, 1.5, 180, 300, 6) + [(3.8, 2.4)]],
    "<": [[(3.6, 5), (0.4, 3), (3.6, 1)]],
    ">": [[(0.4, 5), (3.6, 3), (0.4, 1)]],
    "_": [[(0, -0.6), (4, -0.6)]],
    "*": [[(2, 5.6), (2, 2.6)], [(0.7, 4.8), (3.3, 3.4)], [(0.7, 3.4), (3.3, 4.8)]],
    "x": [[(0.6, 4.2), (3.4, 0.6)], [(3.4, 4.2), (0.6, 0.6)]],
}
ADVANCE = {"I": 4.0, "1": 4.0, ".": 2.2, ",": 2.2, ":": 2.2, ";": 2.2, "!": 2.2, "'": 2.2, " ": 2.6}


def advance(ch):
    return ADVANCE.get(ch, WIDTH) + 1.4


def _circle(cx, cy, r, n=10):
    # Clockwise, as TrueType wants outer contours.
    return [(cx + r * math.cos(-2 * math.pi * i / n), cy + r * math.sin(-2 * math.pi * i / n)) for i in range(n)]


def _quad(a, b, r):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    if length < 1e-6:
        return None
    nx, ny = -dy / length * r, dx / length * r
    pts = [(a[0] + nx, a[1] + ny), (b[0] + nx, b[1] + ny), (b[0] - nx, b[1] - ny), (a[0] - nx, a[1] - ny)]
    return clockwise(pts)


def clockwise(pts):
    area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1] for i in range(len(pts)))
    return pts if area < 0 else pts[::-1]


def outlines(ch, stroke=STROKE):
    """Clockwise polygons in grid units covering the glyph's strokes."""
    ch = ch if ch in GLYPHS else ch.upper()
    r = stroke / 2
    polys = []
    for line in GLYPHS.get(ch, []):
        for p in line:
            polys.append(_circle(p[0], p[1], r))
        for a, b in zip(line, line[1:]):
            q = _quad(a, b, r)
            if q:
                polys.append(q)
    # Glyphs are drawn with their left stroke edge at x = 0.
    offset = r
    return [[(x + offset, y) for x, y in poly] for poly in polys]


def text_polygons(text, size, origin=(0, 0), stroke=STROKE, spacing=0.0):
    """Polygons for a line of text in pixels (y down), cap height `size`, its left
    end of the baseline at origin."""
    k = size / CAP
    x = 0.0
    out = []
    for ch in text:
        for poly in outlines(ch, stroke):
            out.append([(origin[0] + (x + px) * k, origin[1] - py * k) for px, py in poly])
        x += advance(ch) + spacing
    return out


def text_width(text, size, spacing=0.0):
    return sum(advance(ch) + spacing for ch in text) * size / CAP
