#!/usr/bin/env python3
"""Draws the wizard's side image: a home server under a backup arrow.

Usage: draw_wizard_png.py OUTPUT.png
Python's standard library only; the same picture every time.
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 150, 300


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def draw():
    top, bottom = (18, 62, 92), (64, 150, 176)
    pixels = [[mix(top, bottom, y / (HEIGHT - 1)) for _ in range(WIDTH)] for y in range(HEIGHT)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                pixels[y][x] = colour

    def disc(cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if 0 <= x < WIDTH and 0 <= y < HEIGHT and (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    pixels[y][x] = colour

    # The server: a light case with two drive bays and a green light.
    rect(40, 150, 110, 250, (226, 232, 236))
    rect(43, 153, 107, 247, (240, 244, 246))
    for bay in (165, 190):
        rect(50, bay, 100, bay + 16, (150, 162, 172))
        rect(52, bay + 2, 98, bay + 14, (188, 198, 206))
    disc(54, 232, 4, (70, 200, 90))
    rect(40, 250, 110, 256, (40, 52, 60))

    # The backup arrow: three quarters of a ring and its head.
    cx, cy, outer, inner = 75, 88, 36, 27
    for y in range(cy - outer, cy + outer + 1):
        for x in range(cx - outer, cx + outer + 1):
            d = math.hypot(x - cx, y - cy)
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
            if inner <= d <= outer and not 300 <= angle <= 360:
                pixels[y][x] = (250, 250, 250)
    # The head points down the ring's open end, at the right.
    for i in range(15):
        y = cy - 2 - i
        for x in range(cx + inner - 6 + i // 2, cx + outer + 6 - i // 2):
            if 0 <= x < WIDTH:
                pixels[y + 14][x] = (250, 250, 250)
    return pixels


def png(pixels):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: draw_wizard_png.py OUTPUT.png")
    with open(sys.argv[1], "wb") as out:
        out.write(png(draw()))
