#!/usr/bin/env python3
"""The icon theme's pictures show the window icon: the 32 px PNG is the window
icon itself, whole multiples repeat its pixels, other sizes keep every area of
one colour, and the SVG draws it. A broken window icon stops the build's icon
step with a message instead of making wrong icons.

usage: icon_theme_test.py WINDOW_ICON.xpm THEME_DIR
(THEME_DIR holds hicolor/ with the program's one icon; the icon script is
resources/make_icon_theme.py)
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(SOURCE, 'resources', 'make_icon_theme.py')
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE, 'resources'))
from png_reader import read_png  # noqa: E402
from make_icon_theme import read_xpm  # noqa: E402

XPM, THEME = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)


def same(a, b):
    """Equal pixels: fully transparent ones are equal whatever their colour."""
    return a == b or (a[3] == 0 and b[3] == 0)


class IconTheme(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.width, cls.height, cls.icon = read_xpm(XPM)
        theme = os.path.join(THEME, 'hicolor')
        files = {os.path.join(folder, name) for folder in os.listdir(theme)
                 for name in os.listdir(os.path.join(theme, folder, 'apps'))}
        names = {os.path.splitext(os.path.basename(f))[0] for f in files}
        if len(names) != 1:
            raise AssertionError(f'the theme holds icons of {len(names)} names: {sorted(names)}')
        name = names.pop()
        cls.pngs = {}
        for folder in sorted(os.listdir(theme)):
            m = re.fullmatch(r'(\d+)x(\d+)', folder)
            if m:
                cls.pngs[int(m.group(1))] = (m, read_png(os.path.join(theme, folder, 'apps', name + '.png')))
        cls.svg = os.path.join(theme, 'scalable', 'apps', name + '.svg')

    def test_sizes_from_16_to_256_each_as_its_folder_says(self):
        self.assertEqual(min(self.pngs), 16)
        self.assertEqual(max(self.pngs), 256)
        self.assertTrue(os.path.isfile(self.svg))
        for size, (m, (width, height, _)) in self.pngs.items():
            self.assertEqual((width, height), (int(m.group(1)), int(m.group(2))), f'{size} px')

    def test_32_pixels_is_the_window_icon(self):
        _, (_, _, rows) = self.pngs[32]
        for y in range(32):
            for x in range(32):
                self.assertTrue(same(rows[y][x], self.icon[y][x]), f'pixel {x},{y}')

    def test_whole_multiples_repeat_every_pixel(self):
        for size in (64, 128, 256):
            k = size // self.width
            _, (_, _, rows) = self.pngs[size]
            for y in range(size):
                for x in range(size):
                    self.assertTrue(same(rows[y][x], self.icon[y // k][x // k]), f'{size} px: pixel {x},{y}')

    def test_other_sizes_keep_every_area_of_one_colour(self):
        # A pixel whose area lies on one colour of the window icon has that
        # colour, however the edges between colours are smoothed.
        for size in (16, 22, 24, 48):
            _, (_, _, rows) = self.pngs[size]
            scale = Fraction(self.width, size)
            checked = 0
            for y in range(size):
                for x in range(size):
                    under = {self.icon[sy][sx]
                             for sy in range(math.floor(y * scale), math.ceil((y + 1) * scale))
                             for sx in range(math.floor(x * scale), math.ceil((x + 1) * scale))}
                    if len(under) == 1:
                        checked += 1
                        self.assertTrue(same(rows[y][x], under.pop()), f'{size} px: pixel {x},{y}')
            self.assertGreater(checked, size * size // 4, f'{size} px')

    def test_svg_draws_the_window_icon(self):
        root = ElementTree.parse(self.svg).getroot()
        self.assertEqual(root.get('viewBox'), f'0 0 {self.width} {self.height}')
        painted = [[None] * self.width for _ in range(self.height)]
        for path in root.iter('{http://www.w3.org/2000/svg}path'):
            fill = path.get('fill')
            colour = (int(fill[1:3], 16), int(fill[3:5], 16), int(fill[5:7], 16), 255)
            for left, top, right, bottom in rectangles(path.get('d')):
                for y in range(top, bottom):
                    for x in range(left, right):
                        self.assertIsNone(painted[y][x], f'pixel {x},{y} painted twice')
                        painted[y][x] = colour
        for y in range(self.height):
            for x in range(self.width):
                self.assertTrue(same(painted[y][x] or (0, 0, 0, 0), self.icon[y][x]), f'pixel {x},{y}')


def rectangles(d):
    """The rectangles of a path made of absolute moves (M) and relative
    horizontal and vertical lines (h, v), each closed (z)."""
    tokens = re.findall(r'[A-Za-z]|-?\d+', d)
    shapes, corners, i = [], [], 0
    while i < len(tokens):
        command = tokens[i]
        if command == 'M':
            corners = [(int(tokens[i + 1]), int(tokens[i + 2]))]
            i += 3
        elif command in 'hv':
            step = int(tokens[i + 1])
            x, y = corners[-1]
            corners.append((x + step, y) if command == 'h' else (x, y + step))
            i += 2
        elif command in 'zZ':
            xs, ys = {c[0] for c in corners}, {c[1] for c in corners}
            if len(corners) != 4 or len(xs) != 2 or len(ys) != 2:
                raise ValueError(f'not a rectangle: {corners}')
            shapes.append((min(xs), min(ys), max(xs), max(ys)))
            i += 1
        else:
            raise ValueError(f'path command {command} not expected')
    return shapes


class BrokenWindowIcon(unittest.TestCase):
    GOOD = ['32 32 2 1', '. c None', 'k c #000000'] + ['k' * 32] * 32

    def make(self, strings):
        with tempfile.TemporaryDirectory() as work:
            xpm = os.path.join(work, 'icon.xpm')
            with open(xpm, 'w') as f:
                f.write('static const char *icon[] = {\n' + ',\n'.join(f'"{s}"' for s in strings) + '};\n')
            out = os.path.join(work, 'out')
            run = subprocess.run([sys.executable, SCRIPT, xpm, out, 'x', '16', '32'],
                                 capture_output=True, text=True)
            return run, os.path.exists(out)

    def test_the_good_source_makes_icons(self):
        run, wrote = self.make(self.GOOD)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(wrote)

    def test_broken_sources_are_refused(self):
        cases = {
            'header not numbers': ['32 x 2 1'] + self.GOOD[1:],
            'two characters a pixel': ['32 32 2 2'] + self.GOOD[1:],
            'row short': self.GOOD[:3] + ['k' * 31] + self.GOOD[4:],
            'colour not in the palette': self.GOOD[:3] + ['q' * 32] + self.GOOD[4:],
            'rows missing': self.GOOD[:-1],
            'colour line unreadable': ['32 32 2 1', '. c transparent'] + self.GOOD[2:],
            'not square': ['32 31 2 1'] + self.GOOD[1:-1],
        }
        for name, strings in cases.items():
            with self.subTest(name):
                run, wrote = self.make(strings)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertTrue(run.stderr.startswith('make_icon_theme: '), run.stderr)
                self.assertFalse(wrote)


if __name__ == '__main__':
    if XPM is None:
        sys.exit(__doc__)
    unittest.main(argv=[sys.argv[0], '-v'])
