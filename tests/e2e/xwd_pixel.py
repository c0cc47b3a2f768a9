#!/usr/bin/env python3
"""Prints the red, green and blue (0-255) of pixels of an XWD window dump.

usage: xwd -id WINDOW -silent | xwd_pixel.py X,Y [X,Y ...]
Reads the ZPixmap dumps that xwd writes of TrueColor windows of any depth.
"""
import sys

from xwd import read_stdin


def main():
    dump = read_stdin()
    for point in sys.argv[1:]:
        x, y = (int(v) for v in point.split(","))
        print(*dump.rgb(x, y))


main()
