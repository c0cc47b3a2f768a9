#!/usr/bin/env python3
"""Compares the icon a window shows (its _NET_WM_ICON, as `xprop -notype 32c
_NET_WM_ICON` prints it on standard input) with a PNG icon file of the same
size. Exit 0 when they match pixel for pixel, 1 with the first difference.

usage: xprop ... | window_icon_matches.py ICON.png
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402


def window_icons(text):
    """The property's icons: width, height, then width*height ARGB values, repeated."""
    values = [int(v) for v in re.findall(r'\d+', text.partition('=')[2])]
    icons, pos = {}, 0
    while pos + 2 <= len(values):
        width, height = values[pos], values[pos + 1]
        pixels = values[pos + 2:pos + 2 + width * height]
        if width == 0 or height == 0 or len(pixels) != width * height:
            raise ValueError(f'icon of {width}x{height} cut short at value {pos}')
        icons[(width, height)] = [((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24) for v in pixels]
        pos += 2 + width * height
    return icons


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    width, height, rows = read_png(argv[1])
    icons = window_icons(sys.stdin.read())
    if (width, height) not in icons:
        print(f'the window has no {width}x{height} icon (it has {sorted(icons)})', file=sys.stderr)
        return 1
    shown = icons[(width, height)]
    for y in range(height):
        for x in range(width):
            a, b = shown[y * width + x], rows[y][x]
            if a != b and not (a[3] == 0 and b[3] == 0):
                print(f'pixel {x},{y}: the window shows {a}, the file holds {b}', file=sys.stderr)
                return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
