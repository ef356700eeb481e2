#!/usr/bin/env python3
"""Draw Quillovar's artwork into resources/.

    python3 scripts/make_artwork.py [output-dir]

Writes logo.png (the title banner), icon.png (the window icon) and clip.png
(the glyph on the window's orange band). All three are 4-bit indexed PNGs
with 16-entry palettes, written by hand with zlib and struct, so the script
needs nothing beyond the Python standard library. Every bit of "randomness"
comes from an integer hash of the pixel position, so running it again gives
byte-identical files.
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- PNG output


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png_bytes(rows, palette, alpha=None, best=False):
    """Encode rows of palette indices (0..15) as a 4-bit indexed PNG.

    palette is a list of 16 (r, g, b) tuples; alpha, if given, is a list of
    alpha values for the first len(alpha) entries (a tRNS chunk).  With
    best, each row takes whichever of the filters none and up compresses
    smaller (up makes a row that repeats the one above all zeros), and the
    whole image whichever is smaller of that and no filter at all."""
    height, width = len(rows), len(rows[0])
    if len(palette) != 16:
        raise ValueError("palette needs 16 entries")
    packed = []
    for row in rows:
        if len(row) != width:
            raise ValueError("ragged image")
        if any(not 0 <= v < 16 for v in row):
            raise ValueError("palette index out of range")
        padded = list(row) + [0] * (width % 2)
        packed.append(bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2)))
    raw = bytearray()
    for line in packed:
        raw.append(0)  # filter type: none
        raw.extend(line)
    data = zlib.compress(bytes(raw), 9)
    if best:
        up = bytearray()
        above = bytes(len(packed[0]))
        for line in packed:
            if line == above:
                up.append(2)  # filter type: up, the row above again
                up.extend(bytes(len(line)))
            else:
                up.append(0)
                up.extend(line)
            above = line
        data = min(data, zlib.compress(bytes(up), 9), key=len)
    out = b"\x89PNG\r\n\x1a\n"
    out += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    out += _chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if alpha is not None:
        out += _chunk(b"tRNS", bytes(alpha))
    out += _chunk(b"IDAT", data)
    out += _chunk(b"IEND", b"")
    return out


def read_png_indices(data):
    """Decode what png_bytes wrote (used by the self-check below)."""
    pos, chunks = 8, {}
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        chunks.setdefault(kind, b"")
        chunks[kind] += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    width, height, depth, ctype = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    raw = zlib.decompress(chunks[b"IDAT"])
    stride = (width + 1) // 2 + 1
    rows = []
    above = bytes(stride - 1)
    for y in range(height):
        kind, line = raw[y * stride], raw[y * stride + 1:(y + 1) * stride]
        if kind == 2:
            line = bytes((a + b) & 255 for a, b in zip(line, above))
        elif kind != 0:
            raise ValueError("filter type %d is not read here" % kind)
        above = line
        row = []
        for b in line:
            row += [b >> 4, b & 15]
        rows.append(row[:width])
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    return (width, height, depth, ctype), rows, palette, chunks.get(b"tRNS")


# ------------------------------------------------------- deterministic noise


def hash01(x, y, seed):
    """A well-mixed value in [0, 1) for integer lattice point (x, y)."""
    h = (x * 0x27D4EB2D + y * 0x165667B1 + seed * 0x9E3779B1) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    h = (h * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


def value_noise(x, y, seed):
    """Smooth noise in [-1, 1] with features about one unit apart."""
    x0, y0 = math.floor(x), math.floor(y)
    fx, fy = x - x0, y - y0
    sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a = hash01(x0, y0, seed)
    b = hash01(x0 + 1, y0, seed)
    c = hash01(x0, y0 + 1, seed)
    d = hash01(x0 + 1, y0 + 1, seed)
    top = a + (b - a) * sx
    bottom = c + (d - c) * sx
    return 2.0 * (top + (bottom - top) * sy) - 1.0


def fractal_noise(x, y, seed, octaves=3):
    total, amp, norm = 0.0, 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(x, y, seed + 101 * o)
        norm += amp
        x, y, amp = x * 2.03, y * 2.03, amp * 0.5
    return total / norm


# ----------------------------------------------------------- stroke shapes


class Strokes:
    """A set of thick line segments; width may taper along a segment.

    sd(x, y) is the signed distance to the outline: negative inside."""

    def __init__(self):
        self.segs = []

    def line(self, p0, p1, w0, w1=None):
        w1 = w0 if w1 is None else w1
        self.segs.append((p0[0], p0[1], p1[0], p1[1], w0, w1))

    def path(self, points, widths):
        if not isinstance(widths, (list, tuple)):
            widths = [widths] * len(points)
        for i in range(len(points) - 1):
            self.line(points[i], points[i + 1], widths[i], widths[i + 1])

    def arc(self, cx, cy, rx, ry, a0, a1, width, steps=24, thick_sides=0.0):
        """Elliptic arc from angle a0 to a1 (degrees, y axis pointing down).

        thick_sides > 0 swells the stroke where it runs vertically, the way
        a broad pen or a chisel leaves an O heavier at its flanks."""
        pts, ws = [], []
        for i in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * i / steps)
            pts.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
            ws.append(width * (1.0 + thick_sides * (abs(math.cos(a)) - 0.5)))
        self.path(pts, ws)

    def shifted(self, dx, dy):
        s = Strokes()
        s.segs = [(a + dx, b + dy, c + dx, d + dy, w0, w1) for a, b, c, d, w0, w1 in self.segs]
        return s

    def bounds(self):
        pad = max(max(s[4], s[5]) for s in self.segs)
        xs = [v for s in self.segs for v in (s[0], s[2])]
        ys = [v for s in self.segs for v in (s[1], s[3])]
        return min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad

    def near(self, x, y, slack):
        """The segments within slack of the nearest one to (x, y): within
        slack / 2 of that point they give the same sd as all of them."""
        found = [(self._sd_seg(seg, x, y), seg) for seg in self.segs]
        best = min(d for d, _ in found)
        s = Strokes()
        s.segs = [seg for d, seg in found if d <= best + slack]
        return s, best

    @staticmethod
    def _sd_seg(seg, x, y):
        ax, ay, bx, by, w0, w1 = seg
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
        px, py = ax + t * dx - x, ay + t * dy - y
        return math.sqrt(px * px + py * py) - (w0 + (w1 - w0) * t)

    def sd(self, x, y):
        best = 1e9
        for ax, ay, bx, by, w0, w1 in self.segs:
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            px, py = ax + t * dx - x, ay + t * dy - y
            d = math.sqrt(px * px + py * py) - (w0 + (w1 - w0) * t)
            if d < best:
                best = d
        return best


# ------------------------------------------------------------ the lettering

CAP = 37.0      # cap height of the title, pixels
STEM = 4.1      # half-width of a main stroke
HAIR = 3.0      # half-width of a thinner stroke
SERIF = 2.1     # half-width of a serif


def serif(s, x, y, half):
    s.line((x - half, y), (x + half, y), SERIF)


def glyph(ch):
    """Capital letter as strokes in a box [0, width] x [0, CAP]; returns (strokes, width)."""
    s = Strokes()
    m = STEM
    top, base = m - 0.6, CAP - m + 0.6
    if ch in "QO":
        w = 35.0
        s.arc(w / 2, CAP / 2, w / 2 - m, CAP / 2 - m, 0, 360, STEM, steps=64, thick_sides=0.55)
        if ch == "Q":
            s.line((w * 0.56, CAP * 0.70), (w + 1.5, CAP + 2.5), HAIR, STEM)
    elif ch == "U":
        w = 31.0
        bend = CAP * 0.60
        s.line((m + 1, top), (m + 1, bend), STEM)
        s.arc(w / 2, bend, w / 2 - m - 1, base - bend, 180, 0, STEM, steps=24, thick_sides=0.3)
        s.line((w - m - 1, top), (w - m - 1, bend), HAIR)
        serif(s, m + 1, top - 1.4, 5.5)
        serif(s, w - m - 1, top - 1.4, 5.0)
    elif ch == "I":
        w = 13.0
        s.line((w / 2, top), (w / 2, base), STEM)
        serif(s, w / 2, top - 1.4, 5.0)
        serif(s, w / 2, base + 1.4, 5.0)
    elif ch == "L":
        w = 26.0
        s.line((m + 1.5, top), (m + 1.5, base), STEM)
        s.line((m + 1.5, base), (w - HAIR, base), HAIR + 0.4)
        s.line((w - HAIR, base + 0.5), (w - HAIR + 0.5, base - 5.0), SERIF)
        serif(s, m + 1.5, top - 1.4, 5.5)
    elif ch == "V":
        w = 33.0
        s.line((m + 2, top), (w / 2, base + 0.5), STEM, STEM - 0.6)
        s.line((w - m - 2, top), (w / 2, base + 0.5), HAIR, HAIR - 0.3)
        serif(s, m + 2, top - 1.4, 5.5)
        serif(s, w - m - 2, top - 1.4, 5.0)
    elif ch == "A":
        w = 33.0
        s.line((m + 1, base), (w / 2, top - 0.5), HAIR, HAIR - 0.3)
        s.line((w - m - 1, base), (w / 2, top - 0.5), STEM, STEM - 0.6)
        bar = CAP * 0.64
        s.line((w * 0.5 - (bar - top) * 0.36, bar), (w * 0.5 + (bar - top) * 0.36, bar), HAIR - 0.3)
        serif(s, m + 1, base + 1.4, 5.0)
        serif(s, w - m - 1, base + 1.4, 5.5)
    elif ch == "R":
        w = 31.0
        mid = CAP * 0.53
        stem_x = m + 1.5
        s.line((stem_x, top), (stem_x, base), STEM)
        bowl_x = w * 0.52
        r = (mid - top) / 2
        s.line((stem_x, top), (bowl_x, top), HAIR)
        s.line((stem_x, mid), (bowl_x, mid), HAIR - 0.3)
        s.arc(bowl_x, top + r, w - m - 1 - bowl_x, r, -90, 90, HAIR, steps=16, thick_sides=0.7)
        s.line((w * 0.46, mid), (w - m - 0.5, base), STEM - 0.3, STEM)
        serif(s, stem_x, top - 1.4, 5.0)
        serif(s, stem_x, base + 1.4, 5.0)
        serif(s, w - m - 0.5, base + 1.4, 4.0)
    else:
        raise ValueError(ch)
    return s, w


# Tiny pixel font for the version label: 4 x 5 cells, '#' = ink.
TINY = {
    "v": ["    ", "#  #", "#  #", " ## ", " ## "],
    "1": [" #  ", "##  ", " #  ", " #  ", "### "],
    ".": ["  ", "  ", "  ", "  ", "# "],
    "0": [" ## ", "#  #", "#  #", "#  #", " ## "],
}


def draw_logo(title="QUILLOVAR", version="v1.0"):
    W, H = 328, 52
    greys = [(7 * i, 7 * i, 7 * i) for i in range(16)]   # #000000 .. #696969
    gap = 5.0
    kerning = {"LL": -1.0, "LO": -3.0, "OV": -1.0, "VA": -5.0}
    letters, x = [], 0.0
    for i, ch in enumerate(title):
        s, w = glyph(ch)
        x += kerning.get(title[i - 1:i + 1], 0.0) if i else 0.0
        letters.append((s, x))
        x += w + gap
    total = x - gap
    left = round((W - total) / 2) - 4
    top = 3.0
    shapes = []
    for s, lx in letters:
        sh = s.shifted(left + lx, top)
        shapes.append((sh, sh.bounds()))

    def worn(x, y):
        best = 9.0
        for sh, (x0, y0, x1, y1) in shapes:
            if x0 - 3 <= x <= x1 + 3:
                best = min(best, sh.sd(x, y))
        # Weathering: the edge wanders and loses bites here and there ...
        best += 1.0 * fractal_noise(x / 6.0, y / 6.0, 11)
        best += 2.4 * max(0.0, value_noise(x / 2.7, y / 2.7, 17) - 0.35)
        return best

    def sd(x, y):
        # ... and is roughened by fine grit.
        return worn(x, y) + 0.6 * value_noise(x / 1.3, y / 1.3, 23)

    light = (-0.55, -0.65, 0.52)   # from the upper left, a little above
    bevel = 2.0
    rows = []
    for py in range(H):
        row = []
        for px in range(W):
            cx, cy = px + 0.5, py + 0.5
            # 3 x 3 samples give soft, anti-aliased ragged edges
            cover = 0
            for sy in (-0.33, 0.0, 0.33):
                for sx in (-0.33, 0.0, 0.33):
                    if sd(cx + sx, cy + sy) < 0:
                        cover += 1
            if cover == 0:
                row.append(0)
                continue
            d = sd(cx, cy)
            gx = (worn(cx + 0.7, cy) - worn(cx - 0.7, cy)) / 1.4
            gy = (worn(cx, cy + 0.7) - worn(cx, cy - 0.7)) / 1.4
            depth = -d
            if depth < bevel:
                # Raised letters with a chamfered rim: on the rim the surface
                # tilts outwards, catching the light on the upper left.
                n = (gx * 1.3, gy * 1.3, 1.0)
            else:
                n = (0.0, 0.0, 1.0)
            nl = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2)
            lam = (n[0] * light[0] + n[1] * light[1] + n[2] * light[2]) / nl
            v = 0.16 + 0.84 * max(lam, 0.0)
            v += 0.08 * fractal_noise(px / 9.0, py / 9.0, 51, 2)   # mottling
            v += 0.12 * (hash01(px, py, 61) - 0.5)                 # grain
            pit = value_noise(px / 2.0, py / 2.0, 71)
            if pit > 0.55 and depth > 1.2:
                v -= 0.30 * (pit - 0.55) / 0.45 + 0.14             # pitting
            crack = abs(fractal_noise(px / 8.0, py / 8.0, 131, 2))
            if crack < 0.035 and value_noise(px / 14.0, py / 14.0, 137) > 0.15 and depth > 0.8:
                v *= 0.45                                          # hairline cracks
            v *= cover / 9.0
            row.append(max(1, min(15, int(round(v * 15)))))
        rows.append(row)

    # Version label, right-aligned under the end of the title.
    ink = 11
    glyphs = [TINY[c] for c in version]
    width = sum(len(g[0]) for g in glyphs) + len(glyphs) - 1
    x0, y0 = W - 6 - width, H - 7
    for g in glyphs:
        for gy, line in enumerate(g):
            for gx, c in enumerate(line):
                if c == "#":
                    rows[y0 + gy][x0 + gx] = ink
        x0 += len(g[0]) + 1
    return rows, greys, None


def spare_greys(n):
    """Fillers for palette slots an image leaves unused, kept distinct."""
    return [(v, v, v) for v in (round(60 + 180 * i / max(1, n - 1)) for i in range(n))]


# ----------------------------------------------------------------- the icon


ICON_PALETTE = [(0, 0, 0), (0, 0, 0), (22, 22, 22), (40, 40, 40), (255, 128, 0), (176, 80, 0),
                (255, 128, 0)] + spare_greys(9)
ICON_ALPHA = [0, 255, 255, 255, 255, 255, 110]
BLACK, DARK1, DARK2, ORANGE, EMBER, FRINGE = 1, 2, 3, 4, 5, 6


def icon_shape():
    """The squiggle's signed distance, in the 32 x 32 icon's pixels."""
    # A wild squiggle: a line that throws two loops as it climbs from the
    # lower left to the upper right (a prolate cycloid along the diagonal).
    start, end = (6.5, 28.5), (28.5, 6.5)
    ax, ay = end[0] - start[0], end[1] - start[1]
    length = math.hypot(ax, ay)
    ux, uy = ax / length, ay / length          # along the line
    vx, vy = uy, -ux                           # across it
    loops, steps = 2.0, 160
    pts, widths = [], []
    for i in range(steps + 1):
        t = i / steps
        theta = 2 * math.pi * (loops * t - 0.5)
        b = 6.0 + 1.0 * math.sin(math.pi * t)  # loop size, largest mid-way
        along = length * t - b * math.sin(theta)
        across = -0.85 * b * math.cos(theta)
        pts.append((start[0] + ux * along + vx * across, start[1] + uy * along + vy * across))
        # thin at both tips, fuller along the way
        widths.append(0.4 + 0.62 * math.sin(math.pi * t) ** 0.5)
    shape = Strokes()
    shape.path(pts, widths)
    return shape


def icon_roughness(x, y):
    return 0.45 * fractal_noise(x / 2.5, y / 2.5, 83, 2)


def draw_icon():
    """Black squiggle with an orange rim (so it shows on dark panels too)."""
    S = 32
    shape = icon_shape()

    def sd(x, y):
        return shape.sd(x, y) + icon_roughness(x, y)

    palette, alpha = ICON_PALETTE, ICON_ALPHA
    core = [[False] * S for _ in range(S)]
    for py in range(S):
        for px in range(S):
            hits = sum(sd(px + 0.5 + sx, py + 0.5 + sy) < 0
                       for sy in (-0.25, 0.25) for sx in (-0.25, 0.25))
            core[py][px] = hits >= 2

    def near(y, x, r):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                yy, xx = y + dy, x + dx
                if 0 <= yy < S and 0 <= xx < S and core[yy][xx]:
                    return True
        return False

    rows = []
    for py in range(S):
        row = []
        for px in range(S):
            if core[py][px]:
                g = hash01(px, py, 91)
                row.append(DARK2 if g > 0.86 else DARK1 if g > 0.62 else BLACK)
            elif near(py, px, 1):
                # mostly bright orange; a few darker, burnt-looking pixels
                row.append(EMBER if hash01(px, py, 97) > 0.8 else ORANGE)
            else:
                row.append(0)
        rows.append(row)
    # a soft half-transparent halo where the outline meets the ground
    halo = [[False] * S for _ in range(S)]
    for py in range(S):
        for px in range(S):
            if rows[py][px] == 0:
                for dy, dx in ((0, 1), (1, 0), (0, -1), (-1, 0)):
                    yy, xx = py + dy, px + dx
                    if 0 <= yy < S and 0 <= xx < S and rows[yy][xx] in (ORANGE, EMBER):
                        halo[py][px] = True
    for py in range(S):
        for px in range(S):
            if halo[py][px] and hash01(px, py, 99) > 0.35:
                rows[py][px] = FRINGE
    return rows, palette, alpha


def draw_icon_at(size):
    """The icon drawn afresh at size x size pixels, for the page's larger
    icons: the same squiggle, rim and halo, with edges and grain as fine as
    the size allows, not the 32-pixel icon's blocks scaled up."""
    shape = icon_shape()
    scale = size / 32.0
    # The rim and the halo stand where the 32-pixel icon has them: about a
    # pixel of that icon out from the stroke, and half a pixel beyond.
    rim, halo = 1.05, 1.6
    grain = max(1.0, scale / 2.0)  # the grain's cells, in pixels of this size
    offsets = [(i + 0.5) / 3.0 - 0.5 for i in range(3)]
    # Each pixel of the 32-pixel icon is a cell: far from the stroke, all of
    # it is ground; near it, only the segments close by are measured.
    cells = {}
    for cy in range(32):
        for cx in range(32):
            local, d = shape.near(cx + 0.5, cy + 0.5, 1.5)
            cells[cx, cy] = local if d - 0.45 - 0.75 <= halo else None
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = (px + 0.5) / scale, (py + 0.5) / scale
            local = cells[min(31, int(x)), min(31, int(y))]
            if local is None:
                row.append(0)
                continue

            def sd(x, y):
                return local.sd(x, y) + icon_roughness(x, y)

            d = sd(x, y)
            if d > halo + 1.0 / scale:
                row.append(0)
                continue
            # Only a pixel on the stroke's edge is sampled to soften it.
            if abs(d) > 1.5 / scale:
                inside = 9 if d < 0 else 0
            else:
                inside = sum(sd(x + sx / scale, y + sy / scale) < 0 for sy in offsets for sx in offsets)
            cx, cy = int(px // grain), int(py // grain)
            if inside >= 5:
                g = hash01(cx, cy, 91)
                row.append(DARK2 if g > 0.86 else DARK1 if g > 0.62 else BLACK)
            elif d < rim:
                row.append(EMBER if hash01(cx, cy, 97) > 0.8 else ORANGE)
            elif d < halo and hash01(cx, cy, 99) > 0.35:
                row.append(FRINGE)
            else:
                row.append(0)
        rows.append(row)
    return rows, ICON_PALETTE, ICON_ALPHA


# ----------------------------------------------------------------- the clip


def draw_clip():
    """A Gem paper clip, drawn in diagonal coordinates d = x + y, e = x - y.

    Straight wires run along constant d, which rasterises to clean 45-degree
    steps; wires sit 3 apart in d so that neighbouring ones never touch."""
    S = 16
    TEAL, BLACK = 0, 1
    palette = [(0, 128, 128), (0, 0, 0)] + spare_greys(14)
    alpha = [0]
    p1, p2, p3, p4 = 11, 14, 17, 20       # wire positions across the clip
    e_top, e_bottom = 8.0, -8.0           # centres of the end loops along the clip
    wire = Strokes()
    wire.line((e_bottom, p1), (e_top, p1), 0)                       # long outer side
    wire.arc(e_top, (p1 + p4) / 2, (p4 - p1) / 2, (p4 - p1) / 2, -90, 90, 0, steps=24)
    wire.line((e_top, p4), (-3.0, p4), 0)                           # short outer side
    wire.arc(e_bottom, (p1 + p3) / 2, (p3 - p1) / 2, (p3 - p1) / 2, 270, 90, 0, steps=24)
    wire.line((e_bottom, p3), (e_top, p3), 0)                       # inner loop
    wire.arc(e_top, (p2 + p3) / 2, (p3 - p2) / 2, (p3 - p2) / 2, 90, -90, 0, steps=12)
    wire.line((e_top, p2), (-4.0, p2), 0)
    rows = []
    for y in range(S):
        row = []
        for x in range(S):
            d, e = x + y - 1, x - y + 1          # one row down, to centre it
            # wire.sd works in (e, d); a pixel step is sqrt(2) there
            row.append(BLACK if wire.sd(e, d) <= 0.75 else TEAL)
        rows.append(row)
    thin_corners(rows, BLACK, TEAL)
    return rows, palette, alpha


def thin_corners(rows, ink, ground):
    """Drop ink pixels the line does not need, so bends stay one pixel wide.

    A pixel goes if its inked neighbours still form one 8-connected group
    without it (and it has at least two, so line ends stay)."""
    h, w = len(rows), len(rows[0])
    ring = [(-1, -1), (0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0)]
    for y in range(h):
        for x in range(w):
            if rows[y][x] != ink:
                continue
            nbrs = [(x + dx, y + dy) for dx, dy in ring
                    if 0 <= x + dx < w and 0 <= y + dy < h and rows[y + dy][x + dx] == ink]
            if len(nbrs) < 2:
                continue
            seen, todo = {nbrs[0]}, [nbrs[0]]
            while todo:
                cx, cy = todo.pop()
                for n in nbrs:
                    if n not in seen and abs(n[0] - cx) <= 1 and abs(n[1] - cy) <= 1:
                        seen.add(n)
                        todo.append(n)
            if len(seen) == len(nbrs):
                rows[y][x] = ground


# ------------------------------------------------------------------- main


def check(name, data, size, lower_left=None):
    """Decode an encoded image again and confirm the format the app expects."""
    (w, h, depth, ctype), rows, palette, trns = read_png_indices(data)
    if (w, h) != size or depth != 4 or ctype != 3 or len(palette) != 16:
        raise SystemExit(f"{name}: wrong format {w}x{h} depth {depth} type {ctype}")
    if lower_left is not None and rows[h - 1][0] != lower_left:
        raise SystemExit(f"{name}: lower-left pixel is {rows[h - 1][0]}, not {lower_left}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    os.makedirs(out_dir, exist_ok=True)

    logo = png_bytes(*draw_logo())
    icon = png_bytes(*draw_icon())
    clip = png_bytes(*draw_clip())
    check("logo", logo, (328, 52))
    check("icon", icon, (32, 32))
    check("clip", clip, (16, 16), lower_left=0)
    for name, data in (("logo.png", logo), ("icon.png", icon), ("clip.png", clip)):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(os.path.normpath(os.path.join(out_dir, name)), len(data), "bytes")


if __name__ == "__main__":
    main()
