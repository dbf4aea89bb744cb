#!/usr/bin/python3
"""Draws the event arena's surfaces under content/resources/: asphalt, concrete,
barriers, the crowd in the stands and the painted pad markings (Textures/), and
the materials that use them (Materials/). Textures tile seamlessly where they
repeat. Run it after changing a surface; the output is committed. Needs Pillow
(python3-pil)."""

import json
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stroke_font  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RESOURCES = os.path.join(ROOT, "content", "resources")


def save(img, rel):
    path = os.path.join(RESOURCES, rel + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    print("wrote", os.path.relpath(path, ROOT))


def speckle(size, base, spread, specks, seed, blur=0.6):
    """Tileable grain: noise wrapped around the edges, softened, with lighter stones."""
    rng = random.Random(seed)
    img = Image.new("RGB", (size, size))
    px = img.load()
    for y in range(size):
        for x in range(size):
            v = base + rng.randint(-spread, spread)
            px[x, y] = (v, v, v + 2)
    # Wrapped before the blur, so the tile's edges meet.
    big = Image.new("RGB", (size * 3, size * 3))
    for ty in range(3):
        for tx in range(3):
            big.paste(img, (tx * size, ty * size))
    big = big.filter(ImageFilter.GaussianBlur(blur))
    img = big.crop((size, size, size * 2, size * 2))
    d = ImageDraw.Draw(img)
    for _ in range(specks):
        x, y = rng.randrange(size), rng.randrange(size)
        v = base + rng.randint(spread, spread * 3)
        d.point((x, y), fill=(v, v, v))
    return img


def asphalt():
    save(speckle(256, 62, 14, 900, 7), "Textures/Asphalt")


def concrete():
    save(speckle(128, 168, 8, 120, 11, blur=1.2), "Textures/Concrete")


def barrier():
    # Concrete with a red and white band along its top.
    img = speckle(128, 176, 8, 60, 13, blur=1.0).resize((128, 64))
    d = ImageDraw.Draw(img)
    for i in range(8):
        d.rectangle([i * 16, 4, i * 16 + 15, 18], fill=(200, 30, 30) if i % 2 == 0 else (240, 240, 240))
    save(img, "Textures/Barrier")


def crowd():
    # Rows of people: shirts, heads and raised arms, in many colours, on a dark seat tier.
    rng = random.Random(21)
    w, h = 256, 64
    img = Image.new("RGB", (w * 4, h * 4), (112, 114, 122))
    d = ImageDraw.Draw(img)
    shirts = [(200, 40, 40), (40, 90, 200), (240, 200, 40), (240, 240, 240), (30, 30, 30), (40, 160, 80),
              (250, 130, 30), (150, 60, 170), (90, 180, 220)]
    skins = [(240, 200, 170), (200, 150, 110), (140, 95, 60), (90, 60, 40)]
    for row, y in enumerate((100, 220)):
        x = rng.randint(0, 10)
        while x < w * 4:
            c = rng.choice(shirts)
            bw = rng.randint(26, 34)
            d.rounded_rectangle([x, y, x + bw, y + 52], 8, fill=c)
            hx = x + bw / 2
            d.ellipse([hx - 11, y - 24, hx + 11, y + 0], fill=rng.choice(skins))
            if rng.random() < 0.25:   # an arm up
                d.rectangle([x + bw - 6, y - 34, x + bw, y + 10], fill=c)
            x += bw + rng.randint(4, 12)
    save(img.resize((w, h), Image.LANCZOS), "Textures/Crowd")


ONLOOKER_SPRITES = 38   # cells of the standing crowd's sheet; 1 and 34 are not spectators


def onlookers():
    # A row of standing spectators, one to a 1 x 2 cell, on a clear ground, for the baked crowd.
    rng = random.Random(38)
    cw, ch, s = 32, 64, 4
    img = Image.new("RGBA", (cw * ONLOOKER_SPRITES * s, ch * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    shirts = [(200, 40, 40), (40, 90, 200), (240, 200, 40), (240, 240, 240), (30, 30, 30), (40, 160, 80),
              (250, 130, 30), (150, 60, 170), (90, 180, 220), (220, 80, 140)]
    legs = [(40, 50, 90), (30, 30, 34), (90, 80, 60), (60, 70, 110)]
    skins = [(240, 200, 170), (200, 150, 110), (140, 95, 60), (90, 60, 40)]
    for k in range(ONLOOKER_SPRITES):
        x0 = k * cw * s
        cx = x0 + cw * s / 2
        if k == 1:      # a flag on a pole
            d.rectangle([cx - 2 * s, 8 * s, cx, ch * s], fill=(70, 70, 74, 255))
            d.rectangle([cx, 8 * s, cx + 13 * s, 20 * s], fill=(220, 30, 30, 255))
            continue
        if k == 34:     # a gap in the row
            continue
        shirt, leg, skin = rng.choice(shirts), rng.choice(legs), rng.choice(skins)
        bw = rng.randint(11, 15) * s
        top = rng.randint(10, 16) * s
        d.rectangle([cx - bw / 2 + s, top + 26 * s, cx - s, ch * s - s], fill=leg + (255,))
        d.rectangle([cx + s, top + 26 * s, cx + bw / 2 - s, ch * s - s], fill=leg + (255,))
        d.rounded_rectangle([cx - bw / 2, top + 8 * s, cx + bw / 2, top + 28 * s], 3 * s, fill=shirt + (255,))
        d.ellipse([cx - 4.5 * s, top - 1 * s, cx + 4.5 * s, top + 9 * s], fill=skin + (255,))
        if rng.random() < 0.4:   # an arm up
            side = rng.choice([-1, 1])
            ax = cx + side * (bw / 2 - 1.5 * s)
            d.rectangle([min(ax, ax + side * 3 * s), top - 8 * s, max(ax, ax + side * 3 * s), top + 12 * s],
                        fill=shirt + (255,))
            d.ellipse([ax + side * 1.5 * s - 2.5 * s, top - 12 * s, ax + side * 1.5 * s + 2.5 * s, top - 7 * s],
                      fill=skin + (255,))
    save(img.resize((cw * ONLOOKER_SPRITES, ch), Image.LANCZOS), "Textures/Onlookers")


def pad_mark(multiplier):
    # A painted square with a chevron border and the multiplier in its middle, on clear ground.
    n, s = 256, 4
    img = Image.new("RGBA", (n * s, n * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    paint = (245, 245, 240, 235) if multiplier == 1 else (255, 200, 40, 235)
    m = 10 * s
    d.rectangle([m, m, n * s - m, n * s - m], outline=paint, width=12 * s)
    d.rectangle([m + 26 * s, m + 26 * s, n * s - m - 26 * s, n * s - m - 26 * s], outline=paint, width=4 * s)
    word = "X%d" % multiplier
    size = 70 * s
    wpx = stroke_font.text_width(word, size) - size / stroke_font.CAP * 1.4
    for poly in stroke_font.text_polygons(word, size, (n * s / 2 - wpx / 2, n * s / 2 + size / 2), stroke=1.3):
        d.polygon(poly, fill=paint)
    save(img.resize((n, n), Image.LANCZOS), "Textures/PadMark%d" % multiplier)


def water_ripples():
    # Dark water with lighter, wavy crests; tileable, so it can roll under the
    # water's moving texture offset without a seam.
    n = 128
    img = Image.new("RGB", (n, n))
    px = img.load()
    import math
    for y in range(n):
        for x in range(n):
            u, v = 2 * math.pi * x / n, 2 * math.pi * y / n
            w = math.sin(3 * u + 2 * math.sin(v)) + 0.6 * math.sin(2 * v - u) + 0.4 * math.sin(5 * u + 3 * v)
            c = max(0.0, min(1.0, (w + 2) / 4))
            crest = max(0.0, c - 0.72) * 3
            px[x, y] = (int(18 + 40 * c + 150 * crest), int(60 + 50 * c + 150 * crest), int(90 + 60 * c + 140 * crest))
    save(img.filter(ImageFilter.GaussianBlur(0.8)), "Textures/WaterRipples")


ATLASES = os.path.join(ROOT, "tools", "content", "atlases")


def painted_words(d, words, size, centre, fill, stroke=1.3):
    w = stroke_font.text_width(words, size) - size / stroke_font.CAP * 1.4
    for poly in stroke_font.text_polygons(words, size, (centre[0] - w / 2, centre[1] + size / 2), stroke=stroke):
        d.polygon(poly, fill=fill)


def billboards():
    # The roadside billboard: a blank board shown first, and the advert that
    # ships enciphered (tools/content/atlases/, enciphered by texture_utilities
    # into Textures/RoadsideObjectsAtlas.bytes) and is swapped in over it.
    w, h, s = 512, 256, 2
    blank = Image.new("RGB", (w * s, h * s), (208, 210, 214))
    d = ImageDraw.Draw(blank)
    d.rectangle([12 * s, 12 * s, (w - 12) * s, (h - 12) * s], outline=(150, 152, 158), width=6 * s)
    painted_words(d, "YOUR AD HERE", 44 * s, (w * s / 2, h * s / 2), (120, 122, 128))
    save(blank.resize((w, h), Image.LANCZOS), "Textures/BillboardBlank")

    advert = Image.new("RGB", (w * s, h * s))
    d = ImageDraw.Draw(advert)
    for y in range(h * s):
        t = y / (h * s)
        d.line([(0, y), (w * s, y)], fill=(int(240 - 60 * t), int(90 - 50 * t), int(20 + 40 * t)))
    for k in range(3):   # tyres in a row, smoking
        cx, cy, r = (52 + 56 * k) * s, 196 * s, 26 * s
        d.ellipse([cx - r - 12 * s, cy - r - 30 * s, cx + r + 20 * s, cy + r - 12 * s], fill=(235, 235, 235))
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(25, 25, 28))
        d.ellipse([cx - r / 2, cy - r / 2, cx + r / 2, cy + r / 2], fill=(170, 172, 178))
    painted_words(d, "BURN RUBBER", 34 * s, (330 * s, 80 * s), (255, 245, 210))
    painted_words(d, "TYRES - WHEELS - SMOKE", 14 * s, (330 * s, 150 * s), (255, 220, 120))
    os.makedirs(ATLASES, exist_ok=True)
    path = os.path.join(ATLASES, "RoadsideObjectsAtlas.png")
    advert.resize((w, h), Image.LANCZOS).save(path, optimize=True)
    print("wrote", os.path.relpath(path, ROOT))


def material(name, shader, colour, texture=None, scale=None, floats=None):
    m = {"shader": shader, "colors": {"_Color": colour}}
    if floats:
        m["floats"] = floats
    if texture:
        t = {"texture": texture}
        if scale:
            t["scale"] = scale
        m["textures"] = {"_MainTex": t}
    path = os.path.join(RESOURCES, "Materials", name + ".material")
    with open(path, "w") as f:
        f.write(json.dumps(m, indent=2) + "\n")
    print("wrote", os.path.relpath(path, ROOT))


def main():
    asphalt(), concrete(), barrier(), crowd(), onlookers(), pad_mark(1), pad_mark(2), water_ripples(), billboards()
    material("Asphalt", "Standard", [1, 1, 1, 1], "Textures/Asphalt", [60, 60])
    material("Concrete", "Standard", [1, 1, 1, 1], "Textures/Concrete", [4, 1])
    material("Barrier", "Standard", [1, 1, 1, 1], "Textures/Barrier", [3, 1])
    material("Crowd", "Standard", [1, 1, 1, 1], "Textures/Crowd", [12, 1])
    material("StandRoof", "Standard", [0.32, 0.34, 0.38, 1])
    material("LightPole", "Standard", [0.55, 0.57, 0.6, 1], floats={"_Glossiness": 0.6})
    # The baked crowd's first texture coordinates count whole sprites: one sprite per unit.
    material("Onlookers", "Transparent", [1, 1, 1, 1], "Textures/Onlookers", [1 / ONLOOKER_SPRITES, 1])
    material("PadMark1", "Transparent", [1, 1, 1, 1], "Textures/PadMark1")
    material("PadMark2", "Transparent", [1, 1, 1, 1], "Textures/PadMark2")
    material("RoadsideBillboard", "Standard", [1, 1, 1, 1], "Textures/BillboardBlank")
    material("HarbourWater", "Standard", [1, 1, 1, 1], "Textures/WaterRipples", [6, 3], floats={"_Glossiness": 0.7})


if __name__ == "__main__":
    main()
