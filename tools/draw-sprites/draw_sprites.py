#!/usr/bin/env python3
"""Draws Pocketwisp's ten mood sprites, the application icon and a review sheet.

Only the standard library: shapes are painted into RGBA grids, outlined and shaded by
hand-written rules, and written as PNG through zlib.

    python3 tools/draw-sprites/draw_sprites.py            # writes into src/resources/
    python3 tools/draw-sprites/draw_sprites.py --sheet out.png   # also a large review sheet

A new file also needs its line in src/resources/pocketwisp.qrc.
"""

import argparse
import math
import os
import struct
import zlib

SIZE = 34  # 68 points on screen is exactly two screen pixels per sprite pixel.

MOODS = ["idle", "listening", "carrying", "backpack", "full",
         "returning", "quiet", "sleeping", "celebrating", "confused"]


def rgb(hex_text, alpha=255):
    v = int(hex_text.lstrip("#"), 16)
    return ((v >> 16) & 255, (v >> 8) & 255, v & 255, alpha)


# Palette: the body in the primary's periwinkle family, the pack in the accent's warm
# browns, a warm cream glow and peach cheeks.
OUTLINE = rgb("#262C66")
BODY_HI = rgb("#F4F2FF")
BODY_LIGHT = rgb("#D3D9FF")
BODY = rgb("#AEB9FF")
BODY_SHADE = rgb("#8795EA")
BODY_DEEP = rgb("#6675CF")
DIM_LIGHT = rgb("#CDD2F3")
DIM = rgb("#AEB4E2")
DIM_SHADE = rgb("#8F96CC")
DIM_DEEP = rgb("#757CB4")
EYE = rgb("#1B1F4B")
EYE_SHINE = rgb("#FFFFFF")
CHEEK = rgb("#FF9A68")
MOUTH = rgb("#7A2E3A")
TONGUE = rgb("#E86A5C")
PACK_OUT = rgb("#5A2512")
PACK_HI = rgb("#F0A06C")
PACK = rgb("#D9783F")
PACK_MID = rgb("#C85F2D")
PACK_SHADE = rgb("#9C4520")
STRAP = rgb("#7A3418")
BUCKLE = rgb("#FFD27A")
PAPER = rgb("#FFFDF6")
PAPER_SHADE = rgb("#E7DECB")
PAPER_LINE = rgb("#A9A3C8")
THREAD = rgb("#C85F2D")
PRIMARY = rgb("#4F63B6")
PRIMARY_LIGHT = rgb("#9EACFF")
SPARK = rgb("#FFC94D")
SPARK_HI = rgb("#FFF6C9")
ACCENT = rgb("#C85F2D")
ACCENT_LIGHT = rgb("#FF9A68")
PENCIL = rgb("#FFC94D")
GREEN = rgb("#6FBF73")
CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self, size=SIZE):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def inside(self, x, y):
        return 0 <= x < self.size and 0 <= y < self.size

    def set(self, x, y, colour):
        if self.inside(x, y) and colour is not None:
            self.px[y][x] = colour

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else CLEAR

    def stamp(self, x0, y0, art, key):
        """Paints an ASCII picture; '.' and ' ' leave the pixel alone."""
        for dy, row in enumerate(art.strip("\n").split("\n")):
            for dx, ch in enumerate(row):
                if ch not in ". ":
                    self.set(x0 + dx, y0 + dy, key[ch])

    def shape(self, mask, colour_of, outline=OUTLINE, outline_mask=None):
        """Paints a set of pixels with a one-pixel outline around it (outside the set)."""
        ring = set()
        for (x, y) in mask:
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if (nx, ny) not in mask:
                    ring.add((nx, ny))
        if outline is not None:
            for (x, y) in ring:
                if outline_mask is None or (x, y) in outline_mask:
                    self.set(x, y, outline)
        for (x, y) in mask:
            self.set(x, y, colour_of(x, y))


def ellipse(cx, cy, rx, ry):
    pts = set()
    for y in range(SIZE):
        for x in range(SIZE):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                pts.add((x, y))
    return pts


def rect(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def rounded_rect(x0, y0, x1, y1, cut=1):
    pts = rect(x0, y0, x1, y1)
    for (cx, cy) in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        for i in range(cut):
            for j in range(cut - i):
                pts.discard((cx + (i if cx == x0 else -i), cy + (j if cy == y0 else -j)))
    return pts


# ---------------------------------------------------------------------------------------
# The creature


class Pose:
    """What differs between the moods."""

    def __init__(self, **kw):
        self.dx = kw.get("dx", 0)           # whole creature shifted sideways
        self.dy = kw.get("dy", 0)           # ... and up or down
        self.tail = kw.get("tail", 1)       # which way the tail curls: 1 right, -1 left
        self.pack = kw.get("pack", "plain")  # plain, items, bulging
        self.dim = kw.get("dim", False)      # quiet: a softer, dimmer body


def body_mask(p):
    cx, cy = 15.5 + p.dx, 15.0 + p.dy
    pts = ellipse(cx, cy, 9.2, 8.6)
    # A comma of a tail: shrinking circles curling to one side.
    t = p.tail
    for (ox, oy, r) in ((0.0, 5.5, 7.0), (-0.8 * t, 8.5, 5.4), (-0.6 * t, 11.0, 4.0),
                        (0.9 * t, 13.0, 2.8), (2.6 * t, 14.2, 1.9), (4.0 * t, 14.4, 1.3)):
        pts |= ellipse(cx + ox, cy + oy, r, r)
    return {q for q in pts if q[1] < SIZE - 1}


def body_colour(p, mask):
    """Light from the upper left: a soft highlight, the base tone, and a shaded rim along the
    lower right edge that follows the outline, tail included."""
    lx, ly = 11.0 + p.dx, 9.5 + p.dy
    cy = 15.0 + p.dy
    hi, light, base, shade, deep = BODY_HI, BODY_LIGHT, BODY, BODY_SHADE, BODY_DEEP
    if p.dim:
        hi, light, base, shade, deep = DIM_LIGHT, DIM_LIGHT, DIM, DIM_SHADE, DIM_DEEP

    def rim(x, y):
        """How many steps towards the lower right stay inside the body."""
        for step in range(1, 4):
            if (x + step, y + step) not in mask or (x + step, y) not in mask:
                return step
        return 4

    def colour(x, y):
        d = math.hypot(x + 0.5 - lx, (y + 0.5 - ly) * 1.1)
        edge = rim(x, y)
        tip = y - (cy + 10)
        if tip > 2:
            return deep if edge <= 2 else shade
        if edge == 1:
            return deep if y > cy + 4 else shade
        if edge == 2 and (y > cy + 2 or x > lx + 9):
            return shade
        if d < 2.2:
            return hi
        if d < 5.6:
            return light
        return base
    return colour


def draw_pack(c, p, bulge=False):
    """The backpack, behind the body on the viewer's right."""
    x0, y0, x1, y1 = 19 + p.dx, 13 + p.dy, 29 + p.dx, 26 + p.dy
    if bulge:
        mask = ellipse((x0 + x1 + 1) / 2 + 0.8, (y0 + y1 + 1) / 2 + 0.5, 7.0, 8.0)
    else:
        mask = rounded_rect(x0, y0, x1, y1, 2)

    def colour(x, y):
        if x >= x1 - 1 + (2 if bulge else 0) or y >= y1 - 1 + (2 if bulge else 0):
            return PACK_SHADE
        if y <= y0 + 1 + (0 if not bulge else -1) and x <= x1 - 3:
            return PACK_HI
        return PACK
    c.shape(mask, colour, outline=PACK_OUT)
    # Flap, pocket and buckle on the visible side.
    fx = x1 - 4 + (1 if bulge else 0)
    fy = y0 + 3 + (-1 if bulge else 0)
    for x in range(x0 + 5, x1 + (1 if bulge else 0)):
        c.set(x, fy, PACK_OUT)
    for x in range(x0 + 5, x1 + (1 if bulge else 0)):
        c.set(x, fy - 1, PACK_MID)
    c.set(fx, fy + 1, BUCKLE)
    c.set(fx, fy + 2, PACK_OUT)
    # Pocket seam.
    py = y1 - 4 + (1 if bulge else 0)
    for x in range(x0 + 6, x1):
        c.set(x, py, PACK_SHADE)
    if bulge:
        # Strained stitches.
        for (sx, sy) in ((x1 + 1, y0 + 6), (x1 + 1, y0 + 9), (x1 + 2, y0 + 12)):
            c.set(sx, sy, PACK_HI)


def draw_strap(c, p):
    # One shoulder strap over the body's right shoulder.
    for (x, y) in ((21, 9), (22, 10), (22, 11), (23, 12), (23, 13), (23, 14)):
        c.set(x + p.dx, y + p.dy, STRAP)
    for (x, y) in ((22, 9), (23, 10), (23, 11)):
        c.set(x + p.dx, y + p.dy, PACK_MID)


def draw_eyes(c, p, kind="open"):
    ex1, ex2, ey = 11 + p.dx, 17 + p.dx, 13 + p.dy
    if kind == "open":
        for ex in (ex1, ex2):
            c.stamp(ex, ey, "AB\nAA\nAA", {"A": EYE, "B": EYE_SHINE})
            c.set(ex, ey, EYE_SHINE)
            c.set(ex + 1, ey, EYE)
    elif kind == "side":         # looking left, towards a sound
        for ex in (ex1, ex2):
            c.stamp(ex - 1, ey, "BA\nAA\nAA", {"A": EYE, "B": EYE_SHINE})
    elif kind == "wide":
        for ex in (ex1, ex2):
            c.stamp(ex, ey - 1, "BA\nAA\nAA\nAA", {"A": EYE, "B": EYE_SHINE})
    elif kind == "closed":       # sleeping: gentle downward arcs
        for ex in (ex1, ex2):
            c.stamp(ex - 1, ey + 1, "A..A\n.AA.", {"A": EYE})
    elif kind == "happy":        # ^ ^
        for ex in (ex1, ex2):
            c.stamp(ex - 1, ey, ".AA.\nA..A", {"A": EYE})
    elif kind == "calm":         # soft, half-lidded
        for ex in (ex1, ex2):
            c.stamp(ex - 1, ey + 1, "AAAA\n.AA.", {"A": EYE})
    elif kind == "confused":     # one big, one small
        c.stamp(ex1, ey - 1, "BA\nAA\nAA\nAA", {"A": EYE, "B": EYE_SHINE})
        c.stamp(ex2, ey + 1, "AA\nAA", {"A": EYE})
        # A raised brow over the small eye.
        c.stamp(ex2 - 1, ey - 2, "AA..\n..AA", {"A": OUTLINE})
    elif kind == "determined":   # returning: eyes looking ahead (left)
        for ex in (ex1, ex2):
            c.stamp(ex - 1, ey, "AA\nBA\nAA", {"A": EYE, "B": EYE_SHINE})
            c.set(ex - 1, ey, EYE_SHINE)


def draw_cheeks(c, p):
    for x in (9 + p.dx, 20 + p.dx):
        c.set(x, 17 + p.dy, CHEEK)
        c.set(x + 1, 17 + p.dy, CHEEK)


def draw_mouth(c, p, kind="smile"):
    mx, my = 14 + p.dx, 17 + p.dy
    if kind == "smile":
        c.stamp(mx, my, "A..A\n.AA.", {"A": MOUTH})
    elif kind == "small":
        c.stamp(mx + 1, my + 1, "AA", {"A": MOUTH})
    elif kind == "open":         # celebrating: a big open smile
        c.stamp(mx - 1, my, "AAAAAA\n.ATTA.\n..AA..", {"A": MOUTH, "T": TONGUE})
    elif kind == "o":
        c.stamp(mx + 1, my, ".A.\nA.A\n.A.", {"A": MOUTH})
    elif kind == "wavy":
        c.stamp(mx, my + 1, ".A.A\nA.A.", {"A": MOUTH})
    elif kind == "sleep":
        c.stamp(mx + 1, my + 1, "AA", {"A": BODY_DEEP})
    elif kind == "shh":
        c.stamp(mx + 1, my + 1, "AA", {"A": MOUTH})


def draw_arm(c, x, y, art):
    key = {"O": OUTLINE, "B": BODY, "L": BODY_LIGHT, "S": BODY_SHADE}
    c.stamp(x, y, art, key)


ARM_LEFT_DOWN = """
.OO
OBBO
OBSO
.OO
"""
ARM_RIGHT_DOWN = """
OO.
OBBO
OSBO
.OO.
"""
ARM_UP_LEFT = """
OO..
OBO.
OBBO
.OBBO
..OBO
"""
ARM_UP_RIGHT = """
..OO
.OBO
OBBO
OBBO.
OBO..
"""


FONT = {
    "s": [".AA", "A..", ".A.", "..A", "AA."],
    "h": ["A..", "A..", "AA.", "A.A", "A.A"],
    "Z": ["AAAAA", "...A.", "..A..", ".A...", "AAAAA"],
    "z": ["AAAA", "..A.", ".A..", "AAAA"],
    "?": [".AAA.", "AA.AA", "...AA", "..AA.", "..A..", ".....", "..A.."],
}


def text(c, x0, y0, word, colour, outline=None, gap=1, shadow=None):
    """Tiny pixel letters, optionally ringed by an outline or with a drop shadow to the lower
    right (either drawn only on clear pixels)."""
    x = x0
    spots = []
    for ch in word:
        glyph = FONT[ch]
        for dy, row in enumerate(glyph):
            for dx, v in enumerate(row):
                if v == "A":
                    spots.append((x + dx, y0 + dy))
        x += len(glyph[0]) + gap
    if outline is not None:
        ring = set()
        for (sx, sy) in spots:
            for ox in (-1, 0, 1):
                for oy in (-1, 0, 1):
                    ring.add((sx + ox, sy + oy))
        for (rx, ry) in ring:
            if c.get(rx, ry) == CLEAR:
                c.set(rx, ry, outline)
    if shadow is not None:
        for (sx, sy) in spots:
            for (ox, oy) in ((1, 1), (0, 1), (1, 0)):
                if (sx + ox, sy + oy) not in spots and c.get(sx + ox, sy + oy) == CLEAR:
                    c.set(sx + ox, sy + oy, shadow)
    for (sx, sy) in spots:
        c.set(sx, sy, colour)


def sparkle(c, x, y, big=True, colour=SPARK):
    if big:
        c.stamp(x - 2, y - 2, "..A..\n..A..\nAAHAA\n..A..\n..A..", {"A": colour, "H": SPARK_HI})
    else:
        c.stamp(x - 1, y - 1, ".A.\nAHA\n.A.", {"A": colour, "H": SPARK_HI})


def arc(cx, cy, r, from_deg, to_deg):
    pts = set()
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            if abs(math.hypot(dx, dy) - r) <= 0.5:
                ang = math.degrees(math.atan2(dy, dx)) % 360
                if from_deg <= ang <= to_deg:
                    pts.add((x, y))
    return pts


def draw_note(c, x, y):
    """A small paper note with writing: the thread Pocketwisp carries."""
    c.stamp(x, y, """
OOOOOOO
OPPPPSO
OPLLLPO
OPPPPPO
OPLLPPO
OPPPPPO
OOOOOOO
""", {"O": OUTLINE, "P": PAPER, "L": PAPER_LINE, "S": PAPER_SHADE})


def draw_pencil(c, x, y, length=5):
    """An upright pencil, tip up."""
    c.stamp(x, y, ".O.\nOTO", {"O": PACK_OUT, "T": MOUTH})
    for i in range(length):
        c.stamp(x, y + 2 + i, "OPO", {"O": PACK_OUT, "P": PENCIL})


def draw_rolled_note(c, x, y, length=5):
    c.stamp(x, y, "OOOO", {"O": OUTLINE})
    for i in range(length):
        c.stamp(x, y + 1 + i, "OPLO" if i % 2 else "OPPO", {"O": OUTLINE, "P": PAPER, "L": PAPER_LINE})


def creature(c, p, eyes="open", mouth="smile", arms="down", cheeks=True):
    """The wisp with its pack: pack behind, body, strap, face, arms."""
    draw_pack(c, p, bulge=p.pack == "bulging")
    mask = body_mask(p)
    c.shape(mask, body_colour(p, mask))
    draw_strap(c, p)
    draw_eyes(c, p, eyes)
    if cheeks:
        draw_cheeks(c, p)
    if mouth:
        draw_mouth(c, p, mouth)
    if arms == "down":
        draw_arm(c, 4 + p.dx, 17 + p.dy, ARM_LEFT_DOWN)
        draw_arm(c, 24 + p.dx, 18 + p.dy, ARM_RIGHT_DOWN)
    elif arms == "up":
        draw_arm(c, 3 + p.dx, 9 + p.dy, ARM_UP_LEFT)
        draw_arm(c, 25 + p.dx, 9 + p.dy, ARM_UP_RIGHT)


# ---------------------------------------------------------------------------------------
# The ten moods. The top-right corner stays quiet: the thread count badge sits there.


def mood_idle():
    c = Canvas()
    creature(c, Pose())
    return c


def mood_listening():
    c = Canvas()
    p = Pose(dx=3)
    creature(c, p, eyes="side", mouth="o")
    # Sound arriving from the left, in widening arcs.
    for r, colour in ((3.5, ACCENT), (6.0, ACCENT), (8.5, ACCENT_LIGHT)):
        for (x, y) in arc(9.5, 14.5, r, 140, 220):
            if c.get(x, y) == CLEAR:
                c.set(x, y, colour)
    return c


def mood_carrying():
    c = Canvas()
    p = Pose(dx=1)
    creature(c, p, eyes="happy", mouth="smile", arms=None)
    # Both hands hold a note in front; its thread trails behind.
    draw_note(c, 12, 20)
    draw_arm(c, 9, 20, "OO.\nOBBO\nOBBO\n.OO.")
    draw_arm(c, 17, 20, ".OO\nOBBO\nOBBO\n.OO.")
    for (x, y) in ((12, 26), (11, 27), (10, 28), (9, 28), (8, 28), (7, 27), (6, 27), (5, 28), (4, 29), (3, 29)):
        c.set(x, y, THREAD)
    sparkle(c, 5, 9, big=False, colour=ACCENT_LIGHT)
    return c


def mood_backpack():
    c = Canvas()
    p = Pose(dy=1)
    # Threads tucked in the pack, peeking out of its top.
    draw_rolled_note(c, 23, 9, 5)
    draw_pencil(c, 27, 8, 5)
    creature(c, p)
    return c


def mood_full():
    c = Canvas()
    p = Pose(dx=-1, dy=1, pack="bulging")
    draw_rolled_note(c, 20, 8, 5)
    draw_pencil(c, 24, 6, 6)
    c.stamp(27, 8, ".OOO.\nOGGGO\nOGHGO\nOGGGO\n.OOO.", {"O": OUTLINE, "G": GREEN, "H": SPARK_HI})
    draw_rolled_note(c, 30, 10, 3)
    creature(c, p, eyes="open", mouth="wavy")
    # A drop of effort.
    c.stamp(4, 9, ".O.\nOAO\nOHO\n.O.", {"O": OUTLINE, "A": PRIMARY_LIGHT, "H": EYE_SHINE})
    return c


def mood_returning():
    c = Canvas()
    p = Pose(dx=3, tail=1)
    creature(c, p, eyes="determined", mouth="smile")
    # Off back to where the work was: an arrow ahead, speed lines behind.
    c.stamp(0, 2, """
...OO.......
..OAO.......
.OAAOOOOOOO.
OAAAAAAAAAAO
.OAAOOOOOOO.
..OAO.......
...OO.......
""", {"O": OUTLINE, "A": ACCENT_LIGHT})
    for (x0, y, n) in ((0, 15, 4), (1, 19, 3), (0, 23, 4)):
        for x in range(x0, x0 + n):
            c.set(x, y, PRIMARY_LIGHT)
    return c


def mood_quiet():
    c = Canvas()
    p = Pose(dx=1, dy=1, dim=True)
    creature(c, p, eyes="closed", mouth=None, arms=None)
    draw_arm(c, 24 + p.dx, 18 + p.dy, ARM_RIGHT_DOWN)
    # One paw held to pursed lips.
    mx, my = 15 + p.dx, 18 + p.dy
    c.stamp(mx - 1, my, "AA.AA", {"A": MOUTH})
    # A raised finger across the lips, the fist below.
    c.stamp(mx, my - 2, """
.O..
OLO.
OLOO.
OLLLO
OLLSO
.OOO.
""", {"O": OUTLINE, "L": DIM_LIGHT, "S": DIM_SHADE})
    # "shh" in a speech bubble.
    c.stamp(0, 0, """
.OOOOOOOOOOOOO.
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
OWWWWWWWWWWWWWO
.OOOOOOOOWWOOO.
.........OWO...
..........O....
""", {"O": OUTLINE, "W": PAPER})
    text(c, 2, 2, "shh", PRIMARY)
    return c


def mood_sleeping():
    c = Canvas()
    p = Pose(dy=2)
    creature(c, p, eyes="closed", mouth="sleep")
    # Rising away from the head on the open side (the count badge covers the top right).
    text(c, 8, 4, "z", PRIMARY_LIGHT, shadow=OUTLINE)
    text(c, 1, 0, "Z", PRIMARY_LIGHT, shadow=OUTLINE)
    return c


def mood_celebrating():
    c = Canvas()
    p = Pose(dy=1)
    creature(c, p, eyes="happy", mouth="open", arms="up")
    sparkle(c, 3, 4, big=True)
    sparkle(c, 15, 2, big=False, colour=ACCENT_LIGHT)
    sparkle(c, 31, 17, big=False)
    sparkle(c, 2, 23, big=False, colour=ACCENT_LIGHT)
    for (x, y, colour) in ((9, 1, PRIMARY_LIGHT), (21, 3, SPARK), (6, 14, SPARK), (30, 27, PRIMARY_LIGHT)):
        c.set(x, y, colour)
    return c


def mood_confused():
    c = Canvas()
    p = Pose(dx=1, dy=1)
    creature(c, p, eyes="confused", mouth="wavy")
    text(c, 5, 0, "?", ACCENT_LIGHT, outline=OUTLINE)
    return c


DRAW = {
    "idle": mood_idle, "listening": mood_listening, "carrying": mood_carrying,
    "backpack": mood_backpack, "full": mood_full, "returning": mood_returning,
    "quiet": mood_quiet, "sleeping": mood_sleeping, "celebrating": mood_celebrating,
    "confused": mood_confused,
}


# ---------------------------------------------------------------------------------------
# Output


def png_bytes(rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for (r, g, b, a) in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def scaled(rows, factor):
    return [[px for px in row for _ in range(factor)] for row in rows for _ in range(factor)]


def over(dst, src):
    a = src[3] / 255.0
    if a <= 0:
        return dst
    return (round(src[0] * a + dst[0] * (1 - a)), round(src[1] * a + dst[1] * (1 - a)),
            round(src[2] * a + dst[2] * (1 - a)), 255)


def icon_rows(canvas, size=256):
    factor = size // SIZE
    big = scaled(canvas.px, factor)
    pad = (size - SIZE * factor) // 2
    rows = [[CLEAR] * size for _ in range(size)]
    for y, row in enumerate(big):
        for x, px in enumerate(row):
            rows[y + pad][x + pad] = px
    return rows


def icon_svg(canvas):
    """The idle sprite as crisp squares, for the application icon."""
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="256" height="256" '
             'shape-rendering="crispEdges">' % (SIZE, SIZE)]
    for y in range(SIZE):
        x = 0
        while x < SIZE:
            px = canvas.px[y][x]
            if px[3] == 0:
                x += 1
                continue
            run = 1
            while x + run < SIZE and canvas.px[y][x + run] == px:
                run += 1
            parts.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02X%02X%02X"/>'
                         % (x, y, run, px[0], px[1], px[2]))
            x += run
    parts.append("</svg>\n")
    return "\n".join(parts)


def sheet(canvases, factor=6):
    """Every mood large on light and dark, then at panel size on three backgrounds."""
    backgrounds = [rgb("#FBF8F2"), rgb("#242321")]
    cell = SIZE * factor + 8
    small_cell = SIZE * 2 + 8
    width = cell * 5
    height = cell * 4 + small_cell * 3
    rows = [[rgb("#888888")] * width for _ in range(height)]
    for i, (name, canvas) in enumerate(canvases):
        big = scaled(canvas.px, factor)
        for b, bg in enumerate(backgrounds):
            ox = (i % 5) * cell + 4
            oy = ((i // 5) + 2 * b) * cell + 4
            for y in range(SIZE * factor):
                for x in range(SIZE * factor):
                    rows[oy + y][ox + x] = over(bg, big[y][x])
        small = scaled(canvas.px, 2)
        for b, bg in enumerate(backgrounds + [rgb("#3C7A8C")]):
            ox = i * small_cell + 4
            oy = cell * 4 + b * small_cell + 4
            if ox + SIZE * 2 > width:
                continue
            for y in range(SIZE * 2):
                for x in range(SIZE * 2):
                    rows[oy + y][ox + x] = over(bg, small[y][x])
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "src", "resources"))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=default_out, help="the resources folder")
    parser.add_argument("--sheet", help="also write a large review sheet here")
    args = parser.parse_args()

    canvases = [(name, DRAW[name]()) for name in MOODS]
    sprites = os.path.join(args.out, "sprites")
    os.makedirs(sprites, exist_ok=True)
    for name, canvas in canvases:
        with open(os.path.join(sprites, "pocketwisp-%s.png" % name), "wb") as f:
            f.write(png_bytes(canvas.px))
    idle = dict(canvases)["idle"]
    with open(os.path.join(args.out, "pocketwisp.png"), "wb") as f:
        f.write(png_bytes(icon_rows(idle)))
    icons = os.path.join(args.out, "icons")
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(icons, "pocketwisp.svg"), "w") as f:
        f.write(icon_svg(idle))
    if args.sheet:
        with open(args.sheet, "wb") as f:
            f.write(png_bytes(sheet(canvases)))


if __name__ == "__main__":
    main()
