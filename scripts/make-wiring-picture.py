#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the programmer's wiring as a pin table: docs/wiring.png.

The lines and what they do come from port/Wiring.h: each constant's bit
gives the DB-25 pin, the comment block beside it what the line does; the
PIC's pin each name drives is in PIC_PINS below (PIC16C84/F84/F83 18-pin
DIP, from Microchip's data sheet). A constant the table does not know, or
one it knows that the header no longer has, stops the script, so the
picture cannot drift from the code.

    scripts/make-wiring-picture.py [OUT.png]      (default: docs/wiring.png)

Runs with Debian 12's python3-pil and fonts-dejavu-core.
"""
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = os.path.join(ROOT, "port", "Wiring.h")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

# Data register bit N is pin 2 + N; the status register's bits 3-7 are these.
DATA_PIN = {bit: 2 + bit for bit in range(8)}
STATUS_PIN = {3: (15, "ERROR"), 4: (13, "SELECT"), 5: (12, "PAPER OUT"), 6: (10, "ACK"), 7: (11, "BUSY")}

# The PIC pin each Wiring.h name acts on ("" where it drives no pin).
PIC_PINS = {
    "kDataRb7": "13  RB7 (data)",
    "kClockRb6": "12  RB6 (clock)",
    "kReleaseRb7": "13  RB7 (its driver off)",
    "kVppOnMclr": "4  MCLR/Vpp",
    "kPowerMclrLow": "14  Vdd (4 MCLR held low)",
    "kIdle": "",
    "kStatusRb7": "13  RB7 (read back)",
}


def read_wiring(path):
    """[(register, bit, name, what)] from the header, data register first."""
    text = open(path, encoding="utf-8").read()
    what = {}
    register = None
    for line in text.splitlines():
        if re.match(r"//\s*Data register", line):
            register = "data"
        elif re.match(r"//\s*Status register", line):
            register = "status"
        m = re.match(r"//\s+bit (\d)\s+(.*)", line)
        if m and register:
            what[(register, int(m.group(1)))] = m.group(2).strip()
    lines = []
    for name, value in re.findall(r"constexpr\s+std::uint8_t\s+(k\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)\s*;", text):
        value = int(value, 0)
        if value == 0 or value & (value - 1):
            sys.exit(f"make-wiring-picture: {name} is not one bit")
        bit = value.bit_length() - 1
        register = "status" if name.startswith("kStatus") else "data"
        lines.append((register, bit, name, what.get((register, bit), "")))
    names = {name for _, _, name, _ in lines}
    if names != set(PIC_PINS):
        sys.exit("make-wiring-picture: port/Wiring.h and PIC_PINS differ: "
                 + ", ".join(sorted(names ^ set(PIC_PINS))))
    return sorted(lines, key=lambda l: (l[0] != "data", l[1]))


def rows(lines):
    out = []
    for register, bit, name, what in lines:
        if register == "data":
            pin, line = DATA_PIN[bit], f"D{bit} (data bit {bit})"
        else:
            pin, label = STATUS_PIN[bit]
            line = f"{label} (status bit {bit})"
        out.append((str(pin), line, name, PIC_PINS[name] or "-", what))
    out.append(("18-25", "GND", "-", "5  Vss", "the common ground"))
    return out


def draw(table, path):
    font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), 15)
    bold = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 15)
    mono = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSansMono.ttf"), 14)
    title_font = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 18)
    head = ("DB-25 pin", "Port line", "port/Wiring.h", "PIC16x8x pin", "What it does")
    fonts = (bold, font, mono, font, font)
    pad, row_h, margin = 10, 28, 16
    scratch = ImageDraw.Draw(Image.new("RGB", (1, 1)))

    def width(text, f):
        return int(scratch.textlength(text, font=f))

    cols = [max(width(head[i], bold), *(width(r[i], fonts[i]) for r in table)) + 2 * pad for i in range(len(head))]
    title = "The programmer's wiring: parallel port (DB-25) to the PIC's programming pins"
    w = max(sum(cols), width(title, title_font)) + 2 * margin
    top = margin + 34
    h = top + row_h * (len(table) + 1) + margin
    img = Image.new("RGB", (w, h), "white")
    d = ImageDraw.Draw(img)
    d.text((margin, margin), title, fill="black", font=title_font)
    fills = {"data": (232, 240, 255), "status": (255, 240, 225), "ground": (236, 236, 236)}
    y = top
    d.rectangle([margin, y, margin + sum(cols), y + row_h], fill=(60, 60, 90))
    x = margin
    for i, text in enumerate(head):
        d.text((x + pad, y + 5), text, fill="white", font=bold)
        x += cols[i]
    for r in table:
        y += row_h
        kind = "ground" if r[1] == "GND" else ("status" if "status" in r[1] else "data")
        d.rectangle([margin, y, margin + sum(cols), y + row_h], fill=fills[kind])
        x = margin
        for i, text in enumerate(r):
            d.text((x + pad, y + 5), text, fill=(0, 0, 128) if i == 0 else "black", font=fonts[i])
            x += cols[i]
    # The grid.
    y_end = top + row_h * (len(table) + 1)
    for k in range(len(table) + 2):
        d.line([margin, top + k * row_h, margin + sum(cols), top + k * row_h], fill=(120, 120, 120))
    x = margin
    for c in [0] + cols:
        x += c
        d.line([x, top, x, y_end], fill=(120, 120, 120))
    img.save(path, optimize=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "wiring.png")
    draw(rows(read_wiring(HEADER)), out)
    print(f"make-wiring-picture: {out}")


if __name__ == "__main__":
    main()
