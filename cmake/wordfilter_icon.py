#!/usr/bin/env python3
"""Draws wordfilter's icon, which the Windows installer and uninstaller
show: a row of grey words above a blue funnel, and the one green word
that comes out below it.

usage: wordfilter_icon.py OUTPUT.ico

The icon holds the picture at 16, 24, 32, 48 and 64 pixels, each a
32-bit bitmap with its alpha channel. Each of a pixel's 8 x 8 sample
points takes the colour of the last shape over it; the pixel is their
average, as opaque as the share of them that a shape covers. The same
script writes the same bytes on every machine: cmake/wordfilter.ico is
its output, which tests/packaging/installer_icon.py checks.
"""
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
SAMPLES = 8

GREY = (0x5F, 0x6B, 0x7A)
BLUE = (0x1F, 0x6F, 0xD1)
DARK_BLUE = (0x0E, 0x3C, 0x7A)
GREEN = (0x2E, 0x9E, 0x44)

# The funnel, clockwise in a square of side 1 whose y grows downwards.
FUNNEL = ((0.05, 0.27), (0.95, 0.27), (0.60, 0.62), (0.60, 0.80), (0.40, 0.80),
          (0.40, 0.62))
# Its rim, darker, is this thick.
RIM = 0.05


def bar(left, top, right, bottom):
    """A word: a bar with round ends, as a test of a point."""
    radius = (bottom - top) / 2
    middle = (top + bottom) / 2

    def inside(x, y):
        nearest = min(max(x, left + radius), right - radius)
        return (x - nearest) ** 2 + (y - middle) ** 2 <= radius * radius
    return inside


def in_polygon(points, x, y):
    """Whether (x, y) lies inside the polygon POINTS (even-odd rule)."""
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def edge_distance(points, x, y):
    """The distance from (x, y) to the nearest edge of POINTS."""
    nearest = float("inf")
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        nearest = min(nearest, ((x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2) ** 0.5)
    return nearest


def funnel_rim(x, y):
    return in_polygon(FUNNEL, x, y) and edge_distance(FUNNEL, x, y) < RIM


def funnel_body(x, y):
    return in_polygon(FUNNEL, x, y) and edge_distance(FUNNEL, x, y) >= RIM


# The shapes, painted in this order.
SHAPES = (
    (GREY, bar(0.05, 0.07, 0.31, 0.18)),
    (GREY, bar(0.37, 0.07, 0.63, 0.18)),
    (GREY, bar(0.69, 0.07, 0.95, 0.18)),
    (DARK_BLUE, funnel_rim),
    (BLUE, funnel_body),
    (GREEN, bar(0.26, 0.85, 0.74, 0.97)),
)


def draw(size):
    """The picture at SIZE pixels: rows from the top, of (r, g, b, a)."""
    rows = []
    for row in range(size):
        pixels = []
        for column in range(size):
            # Each sample takes the colour of the last shape over it.
            counts = [0] * len(SHAPES)
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) / size
                    y = (row + (sy + 0.5) / SAMPLES) / size
                    for index in reversed(range(len(SHAPES))):
                        if SHAPES[index][1](x, y):
                            counts[index] += 1
                            break
            covered = sum(counts)
            if covered == 0:
                pixels.append((0, 0, 0, 0))
                continue
            pixels.append(tuple(
                round(sum(colour[channel] * count for (colour, _), count in zip(SHAPES, counts))
                      / covered) for channel in range(3))
                + (round(255 * covered / (SAMPLES * SAMPLES)),))
        rows.append(pixels)
    return rows


def bitmap(size):
    """The icon image at SIZE: a BITMAPINFOHEADER, the BGRA rows from the
    bottom up and the AND mask (set where the picture is transparent)."""
    rows = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for pixels in reversed(rows) for r, g, b, a in pixels)
    mask_row = (size + 31) // 32 * 4
    mask = b""
    for pixels in reversed(rows):
        bits = bytearray(mask_row)
        for column, pixel in enumerate(pixels):
            if pixel[3] == 0:
                bits[column // 8] |= 0x80 >> (column % 8)
        mask += bytes(bits)
    return header + colours + mask


def icon():
    """The .ico file's bytes."""
    images = [bitmap(size) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    for size, image in zip(SIZES, images):
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                 len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    with open(sys.argv[1], "wb") as out:
        out.write(icon())


if __name__ == "__main__":
    main()
