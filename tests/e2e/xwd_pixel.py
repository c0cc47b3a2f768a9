#!/usr/bin/env python3
"""Prints the red, green and blue (0-255) of pixels of an XWD window dump.

usage: xwd -id WINDOW -silent | xwd_pixel.py X,Y [X,Y ...]
Reads the ZPixmap dumps that xwd writes of TrueColor windows of any depth.
"""
import struct
import sys


def channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


def main():
    data = sys.stdin.buffer.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height, _, byte_order = fields[:8]
    bits_per_pixel, bytes_per_line = fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    colormap_entries = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32):
        sys.exit(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits per pixel")
    pixels = header_size + 12 * colormap_entries
    size = bits_per_pixel // 8
    order = "big" if byte_order else "little"
    for point in sys.argv[1:]:
        x, y = (int(v) for v in point.split(","))
        if not (0 <= x < width and 0 <= y < height):
            sys.exit(f"{x},{y} lies outside the {width} x {height} window")
        at = pixels + y * bytes_per_line + x * size
        value = int.from_bytes(data[at:at + size], order)
        print(channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask))


main()
