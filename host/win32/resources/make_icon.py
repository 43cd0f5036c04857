#!/usr/bin/env python3
"""Draws the program's icon (a "V" over a road-wheel arc on a navy tile) at seven sizes into one .ico.

Usage: make_icon.py OUTPUT.ico   (the committed velmorant.ico is its output; rerun after changing the drawing)
Plain Python: each pixel is sampled 4x4 times against the shapes below, so edges are smooth at every size.
"""
import math
import struct
import sys
import zlib

SIZES = [16, 20, 24, 32, 48, 64, 256]
NAVY = (0x00, 0x07, 0x2F)
NAVY_LIGHT = (0x1B, 0x3A, 0x8C)
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xFF, 0xA0, 0x1C)


def rounded_square(x, y, radius):
    """True inside the unit tile with rounded corners."""
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def colour_at(x, y):
    """The colour (with alpha) of one point of the unit tile, y downwards."""
    if not (0 <= x <= 1 and 0 <= y <= 1) or not rounded_square(x, y, 0.2):
        return None
    # The "V": two strokes meeting low in the middle.
    stroke = 0.085
    if (segment_distance(x, y, 0.27, 0.24, 0.5, 0.7) <= stroke or
            segment_distance(x, y, 0.73, 0.24, 0.5, 0.7) <= stroke):
        return WHITE
    # A wheel arc under it, open at the top.
    ring = math.hypot(x - 0.5, y - 0.5)
    angle = math.degrees(math.atan2(y - 0.5, x - 0.5))
    if 0.36 <= ring <= 0.42 and 20 <= angle <= 160:
        return AMBER
    # The tile: a vertical blend from light to dark navy.
    return tuple(round(a + (b - a) * y) for a, b in zip(NAVY_LIGHT, NAVY))


def render(size):
    """Rows of (r, g, b, a), top row first."""
    samples = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c:
                        covered += 1
                        for i in range(3):
                            total[i] += c[i]
            if covered:
                row.append(tuple(round(t / covered) for t in total) + (round(255 * covered / samples ** 2),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(rows):
    """A 32-bit bottom-up bitmap with its (all-clear) 1-bit mask, as icons of small sizes are stored."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    return header + pixels + b"\0" * (mask_stride * size)


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(rows) if size >= 256 else dib(rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entries + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
