#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 zevo developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Draws assets/zevo.png (256x256 RGBA), the raster twin of assets/zevo.svg.

Plain Python (zlib only), 4x4 supersampling per pixel; rerun after changing the drawing.
"""
import math
import struct
import sys
import zlib

SIZE = 256
TOP, BOTTOM = (0x2B, 0xB3, 0xA3), (0x17, 0x75, 0x6C)


def in_rounded_square(x, y):
    left, top, right, bottom, r = 8, 8, 248, 248, 48
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_ellipse(x, y, cx, cy, rx, ry, degrees):
    a = math.radians(-degrees)
    dx, dy = x - cx, y - cy
    u = dx * math.cos(a) - dy * math.sin(a)
    v = dx * math.sin(a) + dy * math.cos(a)
    return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0


def in_polygon(x, y, points):
    inside = False
    for i, (x1, y1) in enumerate(points):
        x2, y2 = points[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            inside = not inside
    return inside


def in_note(x, y):
    return (in_ellipse(x, y, 86, 184, 30, 22, -20) or in_ellipse(x, y, 178, 162, 30, 22, -20)
            or (104 <= x <= 116 and 62 <= y <= 186) or (196 <= x <= 208 and 40 <= y <= 164)
            or in_polygon(x, y, [(104, 62), (208, 40), (208, 70), (104, 92)]))


def pixel(px, py):
    samples = 4
    r = g = b = a = 0.0
    for sy in range(samples):
        for sx in range(samples):
            x = px + (sx + 0.5) / samples
            y = py + (sy + 0.5) / samples
            if not in_rounded_square(x, y):
                continue
            if in_note(x, y):
                colour = (255, 255, 255)
            else:
                t = (y - 8) / 240
                colour = tuple(TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3))
            r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
    if a == 0:
        return (0, 0, 0, 0)
    return (round(r / a), round(g / a), round(b / a), round(255 * a / samples ** 2))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def main(path):
    rows = b"".join(b"\0" + bytes(c for px in range(SIZE) for c in pixel(px, py))
                    for py in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/zevo.png")
