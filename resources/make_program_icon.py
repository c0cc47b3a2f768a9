#!/usr/bin/env python3
"""Draws the program icon: 32 x 32 pixels in 16 colours, a picture frame (the
picture pane) beside lines of text (the text pane). Writes velmora.xpm."""
import os

PALETTE = {
    '.': 'None', 'k': '#000000', 'w': '#FFFFFF', 'g': '#C0C0C0', 'd': '#808080',
    'n': '#000080', 'b': '#0000FF', 'c': '#00FFFF', 'y': '#FFFF00', 'o': '#808000',
    'G': '#008000', 'L': '#00FF00', 'r': '#800000', 'R': '#FF0000', 'm': '#800080',
}

def draw():
    px = [['.'] * 32 for _ in range(32)]
    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = c
    rect(1, 3, 30, 28, 'g')          # window face
    rect(1, 3, 30, 6, 'n')           # title bar
    rect(27, 4, 29, 5, 'g')
    for x in range(1, 31):
        px[28][x] = 'k'
    for y in range(3, 29):
        px[y][30] = 'k'
    # picture pane: sky, sun, hills
    rect(3, 8, 14, 26, 'b')
    rect(3, 8, 14, 14, 'm')
    rect(9, 11, 11, 13, 'y')
    for x in range(3, 15):
        top = 20 - abs(x - 8) // 2
        rect(x, top, x, 26, 'G')
    rect(3, 25, 14, 26, 'L')
    # text pane: white with lines of text
    rect(16, 8, 28, 26, 'w')
    for i, y in enumerate(range(10, 26, 3)):
        rect(18, y, 26 - (i * 3) % 7, y, 'k')
    return px

def main():
    px = draw()
    used = sorted({c for row in px for c in row})
    lines = ['/* XPM */', 'static const char *velmora[] = {',
             f'"32 32 {len(used)} 1",']
    lines += [f'"{c} c {PALETTE[c]}",' for c in used]
    lines += [f'"{"".join(row)}",' for row in px]
    lines[-1] = lines[-1].rstrip(',')
    lines.append('};')
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'velmora.xpm')
    with open(out, 'w') as f:
        f.write('\n'.join(lines) + '\n')

if __name__ == '__main__':
    main()
