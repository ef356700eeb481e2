#!/usr/bin/env python3
"""Scale the window icon up for the web app manifest.

    python3 web/make_icons.py resources/icon.png OUTPUT-DIR

Writes icon-192.png and icon-512.png: the 32 x 32 icon, each pixel repeated
as a square block, in the same 4-bit palette (the PNG code is the artwork
script's, so nothing beyond the standard library is needed).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import make_artwork  # noqa: E402


def scaled(rows, size):
    height, width = len(rows), len(rows[0])
    return [[rows[y * height // size][x * width // size] for x in range(size)] for y in range(size)]


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_icons.py ICON.png OUTPUT-DIR")
    with open(argv[1], "rb") as f:
        _, rows, palette, alpha = make_artwork.read_png_indices(f.read())
    palette += [(0, 0, 0)] * (16 - len(palette))
    for size in (192, 512):
        path = os.path.join(argv[2], "icon-%d.png" % size)
        data = make_artwork.png_bytes(scaled(rows, size), palette, list(alpha) if alpha else None)
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
