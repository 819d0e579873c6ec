#!/usr/bin/env python3
"""Draws the tool bar pictures (24x24 PNG) into icons/. Run it again after a change."""
import struct
import zlib
from pathlib import Path

N = 24


def canvas():
    return [[(0, 0, 0, 0) for _ in range(N)] for _ in range(N)]


def rect(img, x0, y0, x1, y1, c):
    for y in range(max(0, y0), min(N, y1 + 1)):
        for x in range(max(0, x0), min(N, x1 + 1)):
            img[y][x] = c


def frame(img, x0, y0, x1, y1, c):
    rect(img, x0, y0, x1, y0, c)
    rect(img, x0, y1, x1, y1, c)
    rect(img, x0, y0, x0, y1, c)
    rect(img, x1, y0, x1, y1, c)


def poly(img, pts, c):
    """Fills a polygon by scanlines (pixel centres)."""
    for y in range(N):
        yc = y + 0.5
        xs = []
        for i in range(len(pts)):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
            if (ya <= yc < yb) or (yb <= yc < ya):
                xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
        xs.sort()
        for a, b in zip(xs[::2], xs[1::2]):
            for x in range(N):
                if a <= x + 0.5 <= b:
                    img[y][x] = c


def ellipse(img, cx, cy, rx, ry, c):
    for y in range(N):
        for x in range(N):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                img[y][x] = c


def save(img, path):
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in img)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    Path(path).write_bytes(png)


DARK = (60, 60, 60, 255)
WHITE = (255, 255, 255, 255)


def icon_open():
    img = canvas()
    poly(img, [(2, 6), (9, 6), (11, 8), (20, 8), (20, 20), (2, 20)], (214, 160, 40, 255))
    poly(img, [(5, 11), (23, 11), (19, 20), (2, 20)], (250, 206, 90, 255))
    frame(img, 2, 6, 2, 20, DARK)
    rect(img, 2, 20, 19, 20, DARK)
    # a few lines of a log peeking out
    rect(img, 8, 3, 16, 9, WHITE)
    for y in (5, 7):
        rect(img, 9, y, 15, y, (90, 120, 200, 255))
    return img


def icon_open2():
    img = canvas()
    body = (70, 130, 200, 255)
    rect(img, 4, 6, 19, 18, body)
    ellipse(img, 12, 18, 8, 3, body)
    ellipse(img, 12, 6, 8, 3, (150, 195, 240, 255))
    for y in (10, 14):
        for x in range(4, 20):
            img[y][x] = (40, 90, 160, 255)
    return img


def icon_save():
    img = canvas()
    rect(img, 3, 3, 20, 20, (50, 90, 170, 255))
    rect(img, 6, 3, 17, 9, WHITE)
    rect(img, 13, 4, 15, 8, DARK)
    rect(img, 6, 13, 17, 20, (210, 210, 210, 255))
    for y in (15, 17):
        rect(img, 8, y, 15, y, (120, 120, 120, 255))
    frame(img, 3, 3, 20, 20, DARK)
    return img


def icon_print():
    img = canvas()
    rect(img, 6, 2, 17, 9, WHITE)
    frame(img, 6, 2, 17, 9, DARK)
    rect(img, 2, 9, 21, 17, (150, 150, 150, 255))
    frame(img, 2, 9, 21, 17, DARK)
    rect(img, 18, 11, 19, 12, (60, 200, 60, 255))
    rect(img, 6, 14, 17, 21, WHITE)
    frame(img, 6, 14, 17, 21, DARK)
    for y in (16, 18):
        rect(img, 8, y, 15, y, (90, 120, 200, 255))
    return img


def icon_convert():
    img = canvas()
    rect(img, 1, 3, 9, 14, WHITE)
    frame(img, 1, 3, 9, 14, DARK)
    for y in (6, 8, 10):
        rect(img, 3, y, 7, y, (90, 120, 200, 255))
    rect(img, 14, 9, 22, 20, WHITE)
    frame(img, 14, 9, 22, 20, DARK)
    for y in (12, 14, 16):
        rect(img, 16, y, 20, y, (200, 90, 60, 255))
    green = (40, 160, 60, 255)
    rect(img, 6, 17, 10, 19, green)
    poly(img, [(10, 14), (14, 18), (10, 22)], green)
    return img


if __name__ == "__main__":
    out = Path(__file__).resolve().parent / "icons"
    out.mkdir(exist_ok=True)
    for name, fn in [("open", icon_open), ("open2", icon_open2), ("save", icon_save),
                     ("print", icon_print), ("convert", icon_convert)]:
        save(fn(), out / f"{name}.png")
