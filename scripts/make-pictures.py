#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the toolbar bitmap and the icons as 16-colour PNGs (app/pictures/),
and the icons once more as scalable SVG.

Run it after changing a picture; the PNGs are committed and compiled into
the program, and installed with the SVGs. Pictures are drawn from rectangles
on a grid, so every size is drawn, not scaled; the SVG is the 64-pixel
drawing, one rectangle per run of a colour along a row.
"""
import os
import struct
import sys
import zlib

# The 16 standard colours; index 0 is transparent.
PALETTE = [
    (192, 192, 192), (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255),
    (0, 255, 255), (255, 255, 255),
]
T, BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[T] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        """Fills x0..x1-1, y0..y1-1."""
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c, fill=None):
        if fill is not None:
            self.rect(x0, y0, x1, y1, fill)
        self.rect(x0, y0, x1, y0 + 1, c)
        self.rect(x0, y1 - 1, x1, y1, c)
        self.rect(x0, y0, x0 + 1, y1, c)
        self.rect(x1 - 1, y0, x1, y1, c)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def blit(self, other, dx, dy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] != T:
                    self.put(dx + x, dy + y, other.px[y][x])


def write_png(path, canvas):
    raw = b""
    for row in canvas.px:
        line = bytearray([0])
        for i in range(0, len(row), 2):
            hi = row[i]
            lo = row[i + 1] if i + 1 < len(row) else 0
            line.append((hi << 4) | lo)
        raw += bytes(line)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"tRNS", bytes([0]))  # index 0 transparent, the rest opaque
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path, canvas):
    # Runs of a colour along each row; a run that repeats the one above it
    # makes that rectangle taller.
    done, open_runs = [], {}
    for y, row in enumerate(canvas.px):
        runs, x = {}, 0
        while x < canvas.w:
            end = x
            while end < canvas.w and row[end] == row[x]:
                end += 1
            if row[x] != T:
                key = (x, end, row[x])
                runs[key] = open_runs.pop(key, y)
            x = end
        done += [(key, top, y) for key, top in open_runs.items()]
        open_runs = runs
    done += [(key, top, canvas.h) for key, top in open_runs.items()]
    rects = []
    for (x0, x1, c), top, bottom in sorted(done, key=lambda r: (r[1], r[0][0])):
        r, g, b = PALETTE[c]
        rects.append(f'  <rect x="{x0}" y="{top}" width="{x1 - x0}" height="{bottom - top}" fill="#{r:02x}{g:02x}{b:02x}"/>\n')
    svg = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{canvas.w}" height="{canvas.h}" '
        f'viewBox="0 0 {canvas.w} {canvas.h}" shape-rendering="crispEdges">\n'
        + "".join(rects)
        + "</svg>\n"
    )
    with open(path, "w", encoding="utf-8") as f:
        f.write(svg)


def chip(c, x0, y0, w, h, pins):
    """A DIP package: black body, notch, silver pins on both long sides."""
    c.rect(x0 + 2, y0, x0 + w - 2, y0 + h, BLACK)
    c.rect(x0 + w // 2 - max(1, w // 10), y0, x0 + w // 2 + max(1, w // 10), y0 + max(1, h // 12), GREY)
    step = h / pins
    pin_len = 2 if w < 20 else max(3, w // 8)
    for i in range(pins):
        py = int(y0 + step * i + step / 4)
        ph = max(1, int(step / 2))
        c.rect(x0 + 2 - pin_len, py, x0 + 2, py + ph, GREY)
        c.rect(x0 + w - 2, py, x0 + w - 2 + pin_len, py + ph, GREY)
    # pin-1 dot
    d = max(1, w // 12)
    c.rect(x0 + 4, y0 + 2 + d, x0 + 4 + d, y0 + 2 + 2 * d, WHITE)


def app_icon(size):
    c = Canvas(size, size)
    u = size / 16
    chip(c, int(3 * u), int(1 * u), int(10 * u), int(14 * u), 4 if size < 32 else 6)
    return c


def page(c, x0, y0, x1, y1, fold):
    c.frame(x0, y0, x1, y1, BLACK, WHITE)
    for i in range(fold):
        c.rect(x1 - fold + i, y0, x1, y0 + i + 1, T)
        c.put(x1 - fold + i, y0 + i, BLACK)
    c.rect(x1 - fold, y0 + fold - 1, x1, y0 + fold, BLACK)
    c.rect(x1 - fold, y0, x1 - fold + 1, y0 + fold, BLACK)


def doc_icon(size):
    c = Canvas(size, size)
    u = size / 16
    page(c, int(2 * u), 0, int(14 * u), size, max(3, int(4 * u)))
    inner = Canvas(int(7 * u), int(8 * u))
    chip(inner, 0, 0, int(7 * u), int(8 * u), 3 if size < 32 else 4)
    c.blit(inner, int(4.5 * u), int(6 * u))
    return c


# The programmer's buttons, pixel by pixel: a hex digit per pixel, an
# index into PALETTE (0 transparent).
# A chip with an arrow into it: the image goes into the PIC.
WRITE = """
0000000990000000
0000000990000000
0000000990000000
0000999999990000
0000099999900000
0000009999000000
0000000990000000
0008080808080800
0011111111111110
0018888888888810
0018888888888810
0011111111111110
0008080808080800
0000000000000000
0000000000000000
"""
# An arrow out of the chip: the PIC's memory comes back.
READ = """
0000000CC0000000
000000CCCC000000
00000CCCCCC00000
0000CCCCCCCC0000
0000000CC0000000
0000000CC0000000
0000000CC0000000
0008080808080800
0011111111111110
0018888888888810
0018888888888810
0011111111111110
0008080808080800
0000000000000000
0000000000000000
"""
# A tick over the chip: the PIC holds the image.
VERIFY = """
00000000000003A0
0000000000003A00
000000000003A000
03A000000003A000
003A0000003A0000
0003A00003A00000
00003A003A000000
0008083A3A080800
0011111A11111110
0018888888888810
0018888888888810
0011111111111110
0008080808080800
0000000000000000
0000000000000000
"""
# A white chip: nothing written in it.
BLANK = """
0000000000000000
0000000000000000
0000000000000000
0000000000000000
0000000000000000
0000000000000000
0000000000000000
0008080808080800
0011111111111110
001FFFFFFFFFFF10
001FFFFFFFFFFF10
0011111111111110
0008080808080800
0000000000000000
0000000000000000
"""
# A lens over the chip: which chip is there?
DETECT = """
0000011110000000
000018EE81000000
00018EEEE8100000
0001EEEEEE100000
0001EEEEEE100000
00018EEEE8100000
000018EE81100000
0008081111180800
0011111111118110
0018888888881810
0018888888888810
0011111111111110
0008080808080800
0000000000000000
0000000000000000
"""


def pixels(picture):
    rows = picture.split()
    c = Canvas(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        for x, digit in enumerate(row):
            c.put(x, y, int(digit, 16))
    return c


def toolbar():
    # New, Open, Save, the programmer's five, About: the toolbar's order.
    c = Canvas(16 * 9, 15)
    # 1: New, a blank page.
    n = Canvas(16, 15)
    page(n, 3, 1, 13, 15, 4)
    c.blit(n, 0, 0)
    # 2: Open, a yellow folder with its lid up.
    o = Canvas(16, 15)
    o.frame(1, 4, 12, 13, BLACK, YELLOW)
    o.rect(2, 3, 6, 4, BLACK)
    o.rect(1, 4, 2, 5, BLACK)
    for i in range(7):
        o.rect(3 + i, 12 - i, 15 - i, 13 - i, OLIVE)
    o.rect(3, 12, 12, 13, BLACK)
    for x in (11, 12, 13):
        o.put(x, 1 + (x - 11), BLACK)
    o.put(13, 4, BLACK)
    c.blit(o, 16, 0)
    # 3: Save, a floppy disk.
    s = Canvas(16, 15)
    s.frame(1, 1, 15, 15, BLACK, NAVY)
    s.rect(4, 2, 12, 7, WHITE)
    s.rect(5, 10, 11, 14, GREY)
    s.rect(8, 11, 10, 13, NAVY)
    c.blit(s, 32, 0)
    # 4: About, a blue question mark in a white balloon.
    a = Canvas(16, 15)
    a.frame(2, 1, 14, 11, BLACK, WHITE)
    a.rect(4, 11, 6, 13, BLACK)
    a.rect(6, 3, 10, 4, BLUE)
    a.rect(5, 4, 7, 5, BLUE)
    a.rect(9, 4, 11, 6, BLUE)
    a.rect(8, 6, 10, 7, BLUE)
    a.rect(7, 7, 9, 8, BLUE)
    a.rect(7, 9, 9, 10, BLUE)
    for i, picture in enumerate((WRITE, READ, VERIFY, BLANK, DETECT)):
        c.blit(pixels(picture), 48 + 16 * i, 0)
    c.blit(a, 128, 0)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "app", "pictures")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "toolbar128.png"), toolbar())
    for size in (16, 32, 48, 64, 128):
        write_png(os.path.join(out, f"icon128-{size}.png"), app_icon(size))
        write_png(os.path.join(out, f"icon129-{size}.png"), doc_icon(size))
    write_svg(os.path.join(out, "icon128.svg"), app_icon(64))
    write_svg(os.path.join(out, "icon129.svg"), doc_icon(64))


if __name__ == "__main__":
    main()
