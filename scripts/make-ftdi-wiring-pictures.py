#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the FTDI adapter's two wiring rows as pin tables:
docs/wiring-ftdi-board.png and docs/wiring-ftdi-icsp.png.

The rows come from port/Wiring.cpp (kBoardRow, kIcspRow), so the
pictures cannot drift from the code; what each signal does at the far end
is in THE_FAR_END below. A signal the table does not know stops the script.

    scripts/make-ftdi-wiring-pictures.py [OUTDIR]      (default: docs/)

Runs with Debian 12's python3-pil and fonts-dejavu-core.
"""
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "port", "Wiring.cpp")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# The FT232R's bit-bang lines D0-D7 and the pin names its modules print.
MODULE_PIN = ["TXD", "RXD", "RTS#", "CTS#", "DTR#", "DSR#", "DCD#", "RI#"]

THE_FAR_END = {
    "board": {
        "pgd": ("DB-25 pin 2 (D0)", "drives RB7 while D2 is low"),
        "pgc": ("DB-25 pin 3 (D1)", "RB6, the clock"),
        "released": ("DB-25 pin 4 (D2)", "high: the board's RB7 driver off"),
        "vpp": ("DB-25 pin 5 (D3)", "high: 13 V on MCLR, the chip powered"),
        "resetpower": ("DB-25 pin 6 (D4)", "high: the chip powered, MCLR held low"),
        "idle": ("DB-25 pin 7 (D5)", "high: idle, the chip unpowered"),
        "pgdin": ("DB-25 pin 10 (ACK)", "reads RB7"),
    },
    "icsp": {
        "pgd": ("ICSP PGD (RB7, PIC pin 13)", "RB7 both ways, through 100 ohm; input while the chip drives"),
        "pgdin": ("ICSP PGD (same line)", ""),
        "pgc": ("ICSP PGC (RB6, PIC pin 12)", "the clock"),
        "vpp": ("Vpp switch input", "high: the switch puts 12-13 V on MCLR (PIC pin 4)"),
        "vdd": ("Vdd switch input", "low: the switch powers Vdd (PIC pin 14)"),
    },
}


def read_row(name):
    text = open(SOURCE, encoding="utf-8").read()
    m = re.search(r'constexpr char %s\[\] = "([^"]*)";' % name, text)
    if not m:
        sys.exit(f"make-ftdi-wiring-pictures: {name} is not in {SOURCE}")
    row = []
    for item in m.group(1).split("/"):
        signal, line = item.split(":")
        row.append((signal, int(line.lstrip("!")), line.startswith("!")))
    return row


def table(kind, row):
    far = THE_FAR_END[kind]
    if {s for s, _, _ in row} != set(far):
        sys.exit(f"make-ftdi-wiring-pictures: the {kind} row and THE_FAR_END differ")
    out = []
    for signal, line, low in sorted(row, key=lambda r: (r[1], r[0] == "pgdin")):
        pin, what = far[signal]
        out.append((f"D{line} {MODULE_PIN[line]}", signal + (" (active low)" if low else ""), pin, what))
    out.append(("GND", "-", "GND / Vss (PIC pin 5)", "the common ground"))
    return out


def draw(title, rows, path):
    font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), 15)
    bold = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 15)
    mono = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSansMono.ttf"), 14)
    title_font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 18)
    head = ("FT232R line", "Signal", "Goes to", "What it does")
    fonts = (bold, mono, font, font)
    pad, row_h, margin = 10, 28, 16
    scratch = ImageDraw.Draw(Image.new("RGB", (1, 1)))

    def width(text, f):
        return int(scratch.textlength(text, font=f))

    cols = [max(width(head[i], bold), *(width(r[i], fonts[i]) for r in rows)) + 2 * pad for i in range(len(head))]
    w = max(sum(cols), width(title, title_font)) + 2 * margin
    top = margin + 34
    h = top + row_h * (len(rows) + 1) + margin
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    d.text((margin, margin), title, fill="black", font=title_font)
    y = top
    d.rectangle([margin, y, margin + sum(cols), y + row_h], fill=(60, 60, 90))
    x = margin
    for i, text in enumerate(head):
        d.text((x + pad, y + 5), text, fill="white", font=bold)
        x += cols[i]
    for r in rows:
        y += row_h
        fill = (236, 236, 236) if r[0] == "GND" else (255, 240, 225) if r[1] == "pgdin" else (232, 240, 255)
        d.rectangle([margin, y, margin + sum(cols), y + row_h], fill=fill)
        x = margin
        for i, text in enumerate(r):
            d.text((x + pad, y + 5), text, fill=(0, 0, 128) if i == 0 else "black", font=fonts[i])
            x += cols[i]
    y_end = top + row_h * (len(rows) + 1)
    for k in range(len(rows) + 2):
        d.line([margin, top + k * row_h, margin + sum(cols), top + k * row_h], fill=(120, 120, 120))
    x = margin
    for c in [0] + cols:
        x += c
        d.line([x, top, x, y_end], fill=(120, 120, 120))
    img.save(path, optimize=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs")
    for kind, name, title in (
        ("board", "kBoardRow", "ftdi:wiring=board: the parallel-port board through a 5 V FT232R module"),
        ("icsp", "kIcspRow", "ftdi:wiring=icsp: a plain ICSP header with a Vpp and a Vdd switch"),
    ):
        path = os.path.join(out, f"wiring-ftdi-{kind}.png")
        draw(title, table(kind, read_row(name)), path)
        print(f"make-ftdi-wiring-pictures: {path}")


if __name__ == "__main__":
    main()
