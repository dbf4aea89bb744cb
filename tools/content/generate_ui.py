#!/usr/bin/python3
"""Draws the interface art under content/resources/: buttons, lines and panels
(UI/), the gauge faces and needles (Gauges/), the icons (Icons/), the score
popups and their frame (Popups/), the results badges (Badges/) and the
interface font (Fonts/GameSans.ttf). Shapes are drawn four times over size and
filtered down, so edges are smooth. Run it after changing a shape; the output
is committed. Needs Pillow and fontTools (python3-pil, python3-fonttools)."""

import math
import os
import sys

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stroke_font  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCES = os.path.join(ROOT, "content", "resources")
S = 4  # supersampling

ORANGE = (255, 138, 31, 255)
DARK = (22, 26, 34, 255)
INK = (240, 242, 246, 255)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, x, y):
        return (x * S, y * S)

    def rounded(self, box, radius, fill=None, outline=None, width=0):
        x0, y0, x1, y1 = box
        self.d.rounded_rectangle([x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], radius * S, fill=fill, outline=outline,
                                 width=int(width * S))

    def poly(self, pts, fill):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=fill)

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.d.ellipse([(cx - r) * S, (cy - r) * S, (cx + r) * S, (cy + r) * S], fill=fill, outline=outline,
                       width=int(width * S))

    def ring_arc(self, cx, cy, r0, r1, a0, a1, colour_at, steps=96):
        """A band between radii r0 and r1 from compass angle a0 to a1 (clockwise from up)."""
        for i in range(steps):
            t0, t1 = i / steps, (i + 1) / steps
            b0, b1 = a0 + (a1 - a0) * t0, a0 + (a1 - a0) * t1 + 0.3
            pts = [polar(cx, cy, r0, b0), polar(cx, cy, r1, b0), polar(cx, cy, r1, b1), polar(cx, cy, r0, b1)]
            self.poly(pts, colour_at((t0 + t1) / 2))

    def text(self, s, size, cx, cy, fill=INK, stroke=stroke_font.STROKE, spacing=0.0, shadow=None):
        w = stroke_font.text_width(s, size, spacing) - size / stroke_font.CAP * 1.4
        origin = (cx - w / 2, cy + size / 2)
        if shadow:
            for poly in stroke_font.text_polygons(s, size, (origin[0] + size * 0.06, origin[1] + size * 0.08),
                                                  stroke, spacing):
                self.poly(poly, shadow)
        for poly in stroke_font.text_polygons(s, size, origin, stroke, spacing):
            self.poly(poly, fill)

    def save(self, rel):
        out = self.img.resize((self.w, self.h), Image.LANCZOS)
        path = os.path.join(RESOURCES, rel + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        out.save(path, optimize=True)
        print("wrote", os.path.relpath(path, ROOT))


def polar(cx, cy, r, compass):
    a = math.radians(compass)
    return (cx + r * math.sin(a), cy - r * math.cos(a))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def vertical_gradient(c, box, top, bottom, radius):
    x0, y0, x1, y1 = box
    mask = Image.new("L", c.img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([x0 * S, y0 * S, x1 * S - 1, y1 * S - 1], radius * S, fill=255)
    grad = Image.new("RGBA", c.img.size)
    gd = ImageDraw.Draw(grad)
    for y in range(c.img.size[1]):
        t = min(max((y / S - y0) / max(1, y1 - y0), 0), 1)
        gd.line([(0, y), (c.img.size[0], y)], fill=mix(top, bottom, t))
    c.img.paste(grad, (0, 0), mask)


# ---- UI ----

def button():
    c = Canvas(256, 96)
    vertical_gradient(c, (2, 2, 254, 94), (58, 66, 82, 255), (18, 21, 28, 255), 22)
    # No highlight band: buttons are stretched to many shapes, and a band would stretch with them.
    c.rounded((2, 2, 254, 94), 22, outline=ORANGE, width=4)
    c.save("UI/Button")


def line():
    c = Canvas(512, 8)
    for x in range(512):
        t = 1 - abs(x - 255.5) / 256
        c.d.rectangle([x * S, 2 * S, x * S + S - 1, 6 * S - 1], fill=(255, 138, 31, int(255 * min(1, t * 3))))
    c.save("UI/Line")


def slider_back():
    c = Canvas(512, 32)
    c.rounded((2, 6, 510, 26), 10, fill=(16, 18, 24, 230), outline=(120, 128, 140, 255), width=2)
    c.save("UI/SliderBack")


def panel():
    c = Canvas(512, 512)
    vertical_gradient(c, (4, 4, 508, 508), (24, 28, 38, 235), (8, 10, 14, 235), 28)
    c.rounded((4, 4, 508, 508), 28, outline=(255, 138, 31, 200), width=3)
    c.save("UI/Panel")


# ---- gauges ----
# The tachometer needle turns clockwise from compass 240 (idle) through 240 degrees;
# the temperature needle from compass 220 through 100 degrees.

TACHO_START, TACHO_SWEEP = 240, 240
TEMP_START, TEMP_SWEEP = 220, 100


def tacho_face():
    n = 512
    c = Canvas(n, n)
    m = n / 2
    c.circle(m, m, m - 4, fill=(12, 14, 18, 235), outline=(70, 76, 88, 255), width=8)
    c.circle(m, m, m - 16, outline=(255, 138, 31, 120), width=2)
    c.ring_arc(m, m, m - 44, m - 24, TACHO_START + TACHO_SWEEP * 0.8, TACHO_START + TACHO_SWEEP,
               lambda t: (220, 40, 30, 255))
    for i in range(0, 41):
        a = TACHO_START + TACHO_SWEEP * i / 40
        major = i % 5 == 0
        r0 = m - (58 if major else 44)
        w = 5 if major else 2.5
        p0, p1 = polar(m, m, r0, a), polar(m, m, m - 26, a)
        c.d.line([c.p(*p0), c.p(*p1)], fill=INK if i < 32 else (255, 90, 80, 255), width=int(w * S))
        if major:
            c.text(str(i // 5), 34, *polar(m, m, m - 96, a))
    c.text("RPM X1000", 18, m, m - 96, fill=(170, 176, 188, 255), stroke=0.8)
    c.save("Gauges/Tacho")


def needle(rel, size, compass, length, width, colour, tail):
    c = Canvas(size, size)
    m = size / 2
    tip = polar(m, m, length, compass)
    back = polar(m, m, -tail, compass)
    side = lambda s: polar(m, m, width / 2, compass + 90 * s)
    c.poly([tip, side(1), back, side(-1)], colour)
    c.circle(m, m, width * 1.1, fill=(30, 32, 38, 255), outline=(200, 204, 212, 255), width=max(1, width / 5))
    c.save(rel)


def launch_zone():
    n = 512
    c = Canvas(n, n)
    m = n / 2
    c.ring_arc(m, m, m - 70, m - 46, TACHO_START + TACHO_SWEEP * 0.6, TACHO_START + TACHO_SWEEP * 0.75,
               lambda t: (40, 230, 90, 230))
    c.save("Gauges/LaunchZone")


def temp_face():
    n = 256
    c = Canvas(n, n)
    m = n / 2
    c.circle(m, m, m - 3, fill=(12, 14, 18, 235), outline=(70, 76, 88, 255), width=5)
    c.ring_arc(m, m, m - 30, m - 14, TEMP_START, TEMP_START + TEMP_SWEEP,
               lambda t: mix((60, 140, 255, 255), (240, 50, 30, 255), t))
    c.text("C", 22, *polar(m, m, m - 52, TEMP_START + 6))
    c.text("H", 22, *polar(m, m, m - 52, TEMP_START + TEMP_SWEEP - 6))
    c.text("TEMP", 16, m, m + 52, fill=(170, 176, 188, 255), stroke=0.8)
    c.save("Gauges/Temp")


# ---- icons ----

def tyre_icon():
    # Light, so the health tint reads through it.
    c = Canvas(64, 112)
    c.rounded((6, 4, 58, 108), 14, fill=(235, 235, 235, 255), outline=(40, 40, 40, 255), width=3)
    for y in range(14, 102, 12):
        c.poly([(14, y), (32, y + 5), (50, y), (50, y + 4), (32, y + 9), (14, y + 4)], (120, 120, 120, 255))
    c.save("Icons/Tyre")


def music_icon():
    c = Canvas(64, 64)
    c.circle(18, 48, 9, fill=INK)
    c.circle(46, 42, 9, fill=INK)
    c.poly([(24, 48), (24, 12), (54, 6), (54, 42), (50, 42), (50, 12), (28, 17), (28, 48)], INK)
    c.save("Icons/Music")


def turbo_icon():
    c = Canvas(64, 64)
    c.circle(32, 32, 28, outline=INK, width=5)
    for k in range(6):
        a = k * 60
        c.poly([polar(32, 32, 6, a), polar(32, 32, 24, a + 25), polar(32, 32, 22, a + 45), polar(32, 32, 6, a + 30)],
               INK)
    c.circle(32, 32, 6, fill=INK)
    c.save("Icons/Turbo")


def engine_kind_icons():
    # The engine menu's badge: a piston on its rod, or a rotor in its housing.
    c = Canvas(64, 64)
    c.rounded((16, 6, 48, 26), 4, fill=(235, 235, 235, 255))
    c.poly([(28, 26), (36, 26), (40, 50), (24, 50)], (235, 235, 235, 255))
    c.circle(32, 52, 8, fill=(235, 235, 235, 255))
    c.save("Icons/Piston")
    c = Canvas(64, 64)
    c.rounded((4, 10, 60, 54), 22, outline=(235, 235, 235, 255), width=4)
    c.poly([polar(32, 32, 18, 0), polar(32, 32, 18, 120), polar(32, 32, 18, 240)], (235, 235, 235, 255))
    c.save("Icons/Rotary")


# ---- popups and badges ----

def popup_frame():
    c = Canvas(512, 224)
    slant = 28
    c.poly([(slant + 4, 8), (508, 8), (508 - slant, 216), (4, 216)], (255, 138, 31, 255))
    c.poly([(slant + 12, 16), (498, 16), (498 - slant + 2, 208), (14, 208)], (18, 21, 28, 240))
    c.save("Popups/Frame")


POPUPS = {
    "Tip": ("TIP IN", (255, 196, 40, 255)),
    "Donut": ("DONUT", (255, 120, 200, 255)),
    "Ouch": ("OUCH!", (240, 60, 50, 255)),
    "Back": ("REVERSE", (90, 170, 255, 255)),
    "Boom": ("BOOM!", (255, 110, 20, 255)),
    "Smoke": ("SMOKE", (220, 224, 232, 255)),
    "SoClose": ("SO CLOSE", (80, 230, 140, 255)),
    "Cooked": ("COOKED", (255, 70, 30, 255)),
    "Launch": ("LAUNCH", (120, 255, 90, 255)),
}


def popup(name, word, colour):
    c = Canvas(400, 200)
    # A burst behind the word: points around an ellipse.
    pts = []
    for i in range(28):
        r = 1.0 if i % 2 == 0 else 0.78
        a = math.radians(i * 360 / 28)
        pts.append((200 + 190 * r * math.cos(a), 100 + 92 * r * math.sin(a)))
    c.poly(pts, mix(colour, (0, 0, 0, 255), 0.55))
    inner = [(200 + (x - 200) * 0.9, 100 + (y - 100) * 0.86) for x, y in pts]
    c.poly(inner, mix(colour, (0, 0, 0, 255), 0.2))
    size = min(64, 340 / max(1, stroke_font.text_width(word, 1)))
    c.text(word, size, 200, 100, fill=(255, 255, 255, 255), stroke=1.25, shadow=(0, 0, 0, 170))
    c.save("Popups/" + name)


def medal(rel, word, colour):
    c = Canvas(160, 160)
    c.circle(80, 80, 76, fill=mix(colour, (0, 0, 0, 255), 0.5))
    c.circle(80, 80, 66, fill=colour, outline=(255, 255, 255, 200), width=3)
    size = min(40, 112 / max(1, stroke_font.text_width(word, 1)))
    c.text(word, size, 80, 80, fill=(255, 255, 255, 255), stroke=1.2, shadow=(0, 0, 0, 150))
    c.save(rel)


# ---- font ----

def font():
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen

    units = 1000
    k = 700 / stroke_font.CAP   # cap height 700 units
    chars = sorted(set(stroke_font.GLYPHS) | {" "}, key=ord)
    lower = [ch.lower() for ch in chars if ch.isalpha() and ch.isupper()]
    names = {ch: "uni%04X" % ord(ch) for ch in chars}
    order = [".notdef"] + [names[ch] for ch in chars]
    glyphs, metrics = {}, {}
    pen = TTGlyphPen(None)
    pen.moveTo((60, 0)), pen.lineTo((60, 700)), pen.lineTo((460, 700)), pen.lineTo((460, 0)), pen.closePath()
    glyphs[".notdef"] = pen.glyph()
    metrics[".notdef"] = (560, 60)
    for ch in chars:
        pen = TTGlyphPen(None)
        polys = stroke_font.outlines(ch)
        for poly in polys:
            pts = [(int(round(x * k)), int(round(y * k))) for x, y in poly]
            pen.moveTo(pts[0])
            for p in pts[1:]:
                pen.lineTo(p)
            pen.closePath()
        g = pen.glyph()
        glyphs[names[ch]] = g
        xmin = min((int(round(x * k)) for poly in polys for x, _ in poly), default=0)
        metrics[names[ch]] = (int(round(stroke_font.advance(ch) * k)), xmin)
    cmap = {ord(ch): names[ch] for ch in chars}
    for ch in lower:
        cmap[ord(ch)] = names[ch.upper()]
    fb = FontBuilder(units, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=860, descent=-220)
    fb.setupNameTable({"familyName": "Game Sans", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=860, sTypoDescender=-220, usWinAscent=860, usWinDescent=220, sxHeight=700,
                sCapHeight=700)
    fb.setupPost()
    # A fixed date, so the same shapes always give the same file.
    fb.font.recalcTimestamp = False
    fb.font["head"].created = fb.font["head"].modified = 3912595200   # 2024-01-01 in the font's epoch
    path = os.path.join(RESOURCES, "Fonts", "GameSans.ttf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fb.save(path)
    print("wrote", os.path.relpath(path, ROOT))


def main():
    button(), line(), slider_back(), panel()
    tacho_face(), temp_face(), launch_zone()
    needle("Gauges/Needle", 256, TACHO_START - 180, 118, 10, (235, 40, 30, 255), 20)
    needle("Gauges/TempNeedle", 128, TEMP_START, 54, 6, (255, 150, 40, 255), 10)
    tyre_icon(), music_icon(), turbo_icon()
    engine_kind_icons()
    popup_frame()
    for name, (word, colour) in POPUPS.items():
        popup(name, word, colour)
    medal("Badges/Multiplier", "X2", (230, 150, 20, 255))
    medal("Badges/DriverCar", "CAR", (40, 130, 220, 255))
    medal("Badges/DriverBonus", "DRIVER", (200, 50, 60, 255))
    font()


if __name__ == "__main__":
    main()
