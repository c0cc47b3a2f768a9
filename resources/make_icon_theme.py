#!/usr/bin/env python3
"""Makes the program's icons for the desktop's icon theme from the window icon
(velmora.xpm), so both show the same picture: a PNG for each size asked for and
a scalable SVG.

The window icon is pixel art on a 32 x 32 grid. The SVG draws each pixel as a
square of one unit; every PNG is that SVG rendered with exact area coverage, so
2x, 4x and 8x stay sharp and the sizes in between are smoothed the way any SVG
renderer would smooth them.

usage: make_icon_theme.py XPM OUTDIR NAME SIZE...
writes OUTDIR/hicolor/SIZExSIZE/apps/NAME.png and OUTDIR/hicolor/scalable/apps/NAME.svg
"""
import os
import re
import struct
import sys
import zlib


class IconError(Exception):
    pass


def read_xpm(path):
    """Returns (width, height, pixels): pixels[y][x] is (r, g, b, a)."""
    with open(path, encoding='ascii') as f:
        strings = re.findall(r'"([^"]*)"', f.read())
    if not strings:
        raise IconError(f'{path}: no XPM strings')
    header = strings[0].split()
    if len(header) < 4 or not all(h.isdigit() for h in header[:4]):
        raise IconError(f'{path}: bad XPM header "{strings[0]}"')
    width, height, ncolours, per_pixel = (int(h) for h in header[:4])
    if per_pixel != 1:
        raise IconError(f'{path}: {per_pixel} characters per pixel, expected 1')
    if width < 1 or height < 1 or len(strings) != 1 + ncolours + height:
        raise IconError(f'{path}: {len(strings)} strings for {width}x{height} with {ncolours} colours')
    palette = {}
    for line in strings[1:1 + ncolours]:
        m = re.fullmatch(r'(.)\s+c\s+(None|#[0-9A-Fa-f]{6})', line)
        if not m:
            raise IconError(f'{path}: bad colour line "{line}"')
        key, value = m.groups()
        palette[key] = (0, 0, 0, 0) if value == 'None' else (
            int(value[1:3], 16), int(value[3:5], 16), int(value[5:7], 16), 255)
    pixels = []
    for y, row in enumerate(strings[1 + ncolours:]):
        if len(row) != width:
            raise IconError(f'{path}: row {y} has {len(row)} pixels, expected {width}')
        if any(c not in palette for c in row):
            raise IconError(f'{path}: row {y} uses a colour not in the palette')
        pixels.append([palette[c] for c in row])
    return width, height, pixels


def coverage(source, target):
    """For each target pixel, the (source pixel, share of it) pairs it covers,
    in units of source pixels."""
    scale = source / target
    spans = []
    for t in range(target):
        start, end = t * scale, (t + 1) * scale
        spans.append([(s, min(end, s + 1) - max(start, s))
                      for s in range(int(start), min(source, int(end) + 1))
                      if min(end, s + 1) > max(start, s)])
    return spans


def render(width, height, pixels, size):
    """The pixel grid drawn into size x size pixels by exact area coverage
    (colours averaged premultiplied by their alpha)."""
    xs, ys = coverage(width, size), coverage(height, size)
    area = (width / size) * (height / size)
    rows = []
    for ty in range(size):
        row = []
        for tx in range(size):
            r = g = b = a = 0.0
            for sy, wy in ys[ty]:
                for sx, wx in xs[tx]:
                    pr, pg, pb, pa = pixels[sy][sx]
                    w = wx * wy * pa
                    r, g, b, a = r + w * pr, g + w * pg, b + w * pb, a + w
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / area)))
        rows.append(row)
    return rows


def png_bytes(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))
    height, width = len(rows), len(rows[0])
    raw = b''.join(b'\0' + bytes(v for px in row for v in px) for row in rows)
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def svg_text(width, height, pixels):
    """One path per colour; each is the union of the colour's pixels as
    rectangles (runs along a row, stacked while the rows below repeat them).
    One path per colour leaves no seams between its own squares."""
    rects = {}  # colour -> [x, y, w, h]
    open_runs = {}  # (x, w, colour) -> rectangle still growing downwards
    for y in range(height):
        runs, x = [], 0
        while x < width:
            end = x
            while end < width and pixels[y][end] == pixels[y][x]:
                end += 1
            if pixels[y][x][3]:
                runs.append((x, end - x, pixels[y][x]))
            x = end
        still_open = {}
        for run in runs:
            rect = open_runs.get(run)
            if rect is None:
                rect = [run[0], y, run[1], 0]
                rects.setdefault(run[2], []).append(rect)
            rect[3] += 1
            still_open[run] = rect
        open_runs = still_open
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}">']
    for colour, shapes in rects.items():
        d = ''.join(f'M{x} {y}h{w}v{h}h-{w}z' for x, y, w, h in shapes)
        lines.append(f'<path fill="#{colour[0]:02x}{colour[1]:02x}{colour[2]:02x}" d="{d}"/>')
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main(argv):
    if len(argv) < 5 or not all(s.isdigit() and int(s) > 0 for s in argv[4:]):
        print('usage: make_icon_theme.py XPM OUTDIR NAME SIZE...', file=sys.stderr)
        return 2
    xpm, outdir, name = argv[1:4]
    try:
        width, height, pixels = read_xpm(xpm)
    except (OSError, UnicodeDecodeError, IconError) as e:
        print(f'make_icon_theme: {e}', file=sys.stderr)
        return 1
    if width != height:
        print(f'make_icon_theme: {xpm} is {width}x{height}, not square', file=sys.stderr)
        return 1
    theme = os.path.join(outdir, 'hicolor')
    for size in map(int, argv[4:]):
        write(os.path.join(theme, f'{size}x{size}', 'apps', f'{name}.png'),
              png_bytes(render(width, height, pixels, size)))
    write(os.path.join(theme, 'scalable', 'apps', f'{name}.svg'),
          svg_text(width, height, pixels).encode('ascii'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
