#!/usr/bin/env python3
"""Turns a text pixel map into a 16-colour .ico with one image.

The map holds one character per pixel, one line per row, top row first:
  .  transparent     K  black     D  dark grey     L  light grey     W  white
Usage: make_icon.py MAP.txt OUT.ico
"""
import struct
import sys

# The standard 16-colour palette (blue, green, red, reserved), so the image
# looks the same on a 16-colour display as on any other.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0x80), (0x00, 0x80, 0x00), (0x00, 0x80, 0x80),
    (0x80, 0x00, 0x00), (0x80, 0x00, 0x80), (0x80, 0x80, 0x00), (0x80, 0x80, 0x80),
    (0xC0, 0xC0, 0xC0), (0x00, 0x00, 0xFF), (0x00, 0xFF, 0x00), (0x00, 0xFF, 0xFF),
    (0xFF, 0x00, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0xFF, 0xFF),
]  # (red, green, blue)

# Transparent pixels are black in the colour image and set in the mask, which
# is how an icon's screen-coloured areas are stored.
PIXELS = {'.': None, 'K': 0, 'D': 7, 'L': 8, 'W': 15}


def read_map(path):
    with open(path, encoding='ascii') as f:
        rows = [line.rstrip('\n') for line in f if line.strip()]
    size = len(rows)
    if size not in (16, 32, 48) or any(len(r) != size for r in rows):
        raise SystemExit(f'{path}: expected a square map of 16, 32 or 48 rows')
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch not in PIXELS:
                raise SystemExit(f'{path}:{y + 1}:{x + 1}: unknown pixel {ch!r}')
    return rows


def padded(data):
    return data + b'\0' * (-len(data) % 4)


def image_bytes(rows):
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    colour = b''
    mask = b''
    for row in reversed(rows):  # bitmaps are stored bottom row first
        indices = [PIXELS[ch] or 0 for ch in row]
        colour += padded(bytes((indices[i] << 4) | indices[i + 1]
                               for i in range(0, size, 2)))
        bits = 0
        for ch in row:
            bits = (bits << 1) | (PIXELS[ch] is None)
        mask += padded(bits.to_bytes(size // 8, 'big'))
    return header + palette + colour + mask


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    rows = read_map(sys.argv[1])
    image = image_bytes(rows)
    size = len(rows)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), 6 + 16)
    with open(sys.argv[2], 'wb') as f:
        f.write(directory + entry + image)


if __name__ == '__main__':
    main()
