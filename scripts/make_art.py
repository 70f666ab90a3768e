#!/usr/bin/env python3
"""Draws Repliqo's logo, icon and cursors (committed under app/shell/res)."""
import math, struct, sys, os

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "app", "shell", "res")

def bubble(x, y, n):
    """Speech bubble in a disc: returns (r, g, b) or None for transparent."""
    c = (n - 1) / 2.0
    dx, dy = (x - c) / c, (y - c) / c
    r = math.hypot(dx, dy)
    if r > 1.0:
        return None
    # blue disc, white rounded bubble with a tail, two reply lines in it
    in_bubble = (abs(dx) < 0.62 and -0.45 < dy < 0.25) or \
                (0.2 > dx > -0.25 and 0.25 <= dy < 0.55 and dy - 0.25 < (dx + 0.25) * 1.2)
    if in_bubble:
        if (-0.3 < dy < -0.18 and abs(dx) < 0.45) or (-0.02 < dy < 0.1 and -0.45 < dx < 0.2):
            return (30, 110, 200)
        return (255, 255, 255)
    shade = int(40 * (1 - r))
    return (20 + shade, 120 + shade, 215 + shade // 2)

def bmp24(n):
    rows = []
    pad = (4 - (n * 3) % 4) % 4
    for y in range(n - 1, -1, -1):
        row = b""
        for x in range(n):
            p = bubble(x, y, n) or (255, 255, 255)
            row += bytes((p[2], p[1], p[0]))
        rows.append(row + b"\0" * pad)
    data = b"".join(rows)
    hdr = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(hdr) + len(data), 0, 0, 14 + len(hdr)) + hdr + data

def dib32_with_mask(n, pixel):
    xor = b""
    mask_rows = []
    mpad = (4 - ((n + 7) // 8) % 4) % 4
    for y in range(n - 1, -1, -1):
        bits = 0
        mrow = b""
        for x in range(n):
            p = pixel(x, y, n)
            if p is None:
                xor += b"\0\0\0\0"
                bits = (bits << 1) | 1
            else:
                xor += bytes((p[2], p[1], p[0], 255))
                bits = bits << 1
            if x % 8 == 7:
                mrow += bytes((bits & 0xFF,))
                bits = 0
        mask_rows.append(mrow + b"\0" * mpad)
    hdr = struct.pack("<IiiHHIIiiII", 40, n, n * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return hdr + xor + b"".join(mask_rows)

def icon_file(kind, n, pixel, hotspot=(0, 0)):
    img = dib32_with_mask(n, pixel)
    planes_or_hx, bits_or_hy = (1, 32) if kind == 1 else hotspot
    head = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", n, n, 0, 0, planes_or_hx, bits_or_hy, len(img), 6 + 16)
    return head + entry + img

def arrow(fill):
    def pixel(x, y, n):
        # classic arrow: a triangle with a stem, black outline
        if y < 20 and x <= y * 0.62:
            edge = x == 0 or x >= int(y * 0.62) or y == 19
            return (0, 0, 0) if edge else fill
        if 13 <= y < 27 and 6 + (y - 13) // 3 <= x <= 9 + (y - 13) // 3:
            edge = x == 6 + (y - 13) // 3 or x == 9 + (y - 13) // 3 or y == 26
            return (0, 0, 0) if edge else fill
        return None
    return pixel

files = {
    "logo.bmp": bmp24(110),
    "repliqo.ico": icon_file(1, 32, bubble),
    "cursor.cur": icon_file(2, 32, arrow((255, 255, 255))),
    "cursor_down.cur": icon_file(2, 32, arrow((60, 150, 235))),
}
os.makedirs(out, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
