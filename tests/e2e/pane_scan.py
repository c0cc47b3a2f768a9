#!/usr/bin/env python3
"""Finds a picture of alternating black and red columns in an XWD window dump.

usage: xwd -id WINDOW -silent | pane_scan.py
Prints "LEFT TOP WIDTH HEIGHT ALTERNATION": the box of the black and red
pixels on the middle row and on a column through them, in the dump's pixels,
and "exact" when every column along that row alternates black, red, black...
from the left, or the first column that does not.
Reads the ZPixmap dumps that xwd writes of TrueColor windows.
"""
import sys

from xwd import read_stdin

BLACK, RED = (0, 0, 0), (255, 0, 0)


def main():
    dump = read_stdin()
    width, height, rgb = dump.width, dump.height, dump.rgb

    def run(points):
        """The first and last index of the longest run of black or red."""
        best, start = (0, -1), None
        for i, p in enumerate(points + [None]):
            if p in (BLACK, RED):
                start = i if start is None else start
            elif start is not None:
                if i - start > best[1] - best[0] + 1:
                    best = (start, i - 1)
                start = None
        return best

    row = height // 2
    left, right = run([rgb(x, row) for x in range(width)])
    if right < left:
        sys.exit("no black and red columns on the middle row")
    top, bottom = run([rgb(left, y) for y in range(height)])
    alternation = "exact"
    for x in range(left, right + 1):
        if rgb(x, row) != (BLACK if (x - left) % 2 == 0 else RED):
            alternation = f"column {x - left} is {rgb(x, row)}"
            break
    print(left, top, right - left + 1, bottom - top + 1, alternation)


main()
