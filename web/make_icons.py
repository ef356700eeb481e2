#!/usr/bin/env python3
"""Make the page's pictures from the window's artwork.

    python3 web/make_icons.py resources/icon.png resources/logo.png OUTPUT-DIR

Writes icon-192.png and icon-512.png, the icon drawn afresh at those sizes
by the artwork script (the same squiggle, with edges as fine as the size
allows); icon-maskable-512.png, the icon drawn at 288 pixels on an opaque
black square, inside the safe zone a launcher's mask leaves whole; and
logo-2x.png and logo-3x.png, the logo for screens of two and three device
pixels to the CSS pixel, each pixel as a block, so that the browser never
smooths it.  The palettes stay 4-bit (the PNG code is the artwork
script's, so nothing beyond the standard library is needed).  ICON.png is
read only to check that it is the icon the script draws.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_artwork  # noqa: E402


def scaled(rows, width, height):
    h, w = len(rows), len(rows[0])
    return [[rows[y * h // height][x * w // width] for x in range(width)] for y in range(height)]


def read(path):
    with open(path, "rb") as f:
        _, rows, palette, alpha = make_artwork.read_png_indices(f.read())
    palette = list(palette) + [(0, 0, 0)] * (16 - len(palette))
    return rows, palette, list(alpha) if alpha else None


def write(path, rows, palette, alpha):
    with open(path, "wb") as f:
        f.write(make_artwork.png_bytes(rows, palette, alpha, best=True))


def maskable(size=512):
    """The icon on black, within the central circle of 40 % radius."""
    inner = size * 9 // 16  # 288 of 512: the icon's square fits the circle
    icon, palette, alpha = make_artwork.draw_icon_at(inner)
    at = (size - inner) // 2
    square = [[0] * size for _ in range(size)]
    for y, row in enumerate(icon):
        square[at + y][at:at + inner] = row
    # Opaque throughout: each colour as it shows over the black ground.
    opaque = []
    for i, (r, g, b) in enumerate(palette):
        a = alpha[i] if i < len(alpha) else 255
        opaque.append((r * a // 255, g * a // 255, b * a // 255))
    return square, opaque


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: make_icons.py ICON.png LOGO.png OUTPUT-DIR")
    rows, palette, alpha = read(argv[1])
    drawn, drawn_palette, drawn_alpha = make_artwork.draw_icon()
    if rows != drawn or palette[:len(drawn_palette)] != drawn_palette:
        sys.exit("make_icons.py: %s is not the icon scripts/make_artwork.py draws: run it again" % argv[1])
    for size in (192, 512):
        write(os.path.join(argv[3], "icon-%d.png" % size), *make_artwork.draw_icon_at(size))
    square, opaque = maskable()
    write(os.path.join(argv[3], "icon-maskable-512.png"), square, opaque, None)
    rows, palette, alpha = read(argv[2])
    for k in (2, 3):
        write(os.path.join(argv[3], "logo-%dx.png" % k), scaled(rows, len(rows[0]) * k, len(rows) * k), palette, alpha)


if __name__ == "__main__":
    main(sys.argv)
