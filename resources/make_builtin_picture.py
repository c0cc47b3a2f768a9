#!/usr/bin/env python3
"""Makes the picture pane's built-in picture and its stored record.

The artwork is drawn here from nothing but arithmetic: a dusk landscape (sky,
sun, stars, three mountain ridges, a lake with the sun's reflection, a meadow)
with the word VELMORA in a blocky face of our own. It is encoded by cjpeg
(libjpeg-turbo-progs) as a baseline JFIF picture, 1372 x 1905, luminance 2x2
and chrominance 1x1, one interleaved scan, and padded with comment segments
right after the JFIF segment to exactly 335041 bytes.

Writes, next to this script:
  BuiltinPicture.jpg       the JPEG file
  Image1.Picture.Data      the stored record: name length 10, "TJPEGImage",
                           the file's length (4 bytes, little-endian), the file

Run: python3 resources/make_builtin_picture.py
"""

import math
import os
import struct
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 1372, 1905
FILE_SIZE = 335041
CLASS_NAME = b"TJPEGImage"
MAX_COMMENT = 65533  # data bytes of one comment segment (length field 65535)
HERE = os.path.dirname(os.path.abspath(__file__))


class Random:
    """A small fixed generator (xorshift32), so every run draws the same picture."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x

    def uniform(self):
        return self.next() / 4294967296.0


# Blocky capitals, 5 x 7 cells each, drawn for this picture.
GLYPHS = {
    "V": ["X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."],
    "E": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
    "M": ["X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "R": ["XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"],
    "A": [".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
}


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(lerp(a, b, t) for a, b in zip(c1, c2))


def ridge(x, base, amplitude, waves):
    """Height (row) of a mountain ridge at column x: a sum of sine waves."""
    y = base
    for length, phase, weight in waves:
        y -= amplitude * weight * math.sin(2 * math.pi * x / length + phase)
    return y


def text_mask(word, cell, left, top, gap):
    """The set of (x, y) pixels covered by the word, cell pixels per font cell."""
    covered = set()
    x0 = left
    for letter in word:
        for row, line in enumerate(GLYPHS[letter]):
            for col, mark in enumerate(line):
                if mark != "X":
                    continue
                for dy in range(cell):
                    for dx in range(cell):
                        covered.add((x0 + col * cell + dx, top + row * cell + dy))
        x0 += 5 * cell + gap
    return covered


def draw():
    rnd = Random(0x5E1A0A)
    horizon = int(HEIGHT * 0.58)
    shore = int(HEIGHT * 0.80)
    sun_x, sun_y, sun_r = WIDTH * 0.66, HEIGHT * 0.43, WIDTH * 0.085

    sky_top, sky_mid, sky_low = (22, 18, 62), (120, 62, 128), (250, 168, 110)
    ridges = [  # base row, amplitude, waves, colour (farthest first)
        (HEIGHT * 0.50, 60, [(610, 0.4, 1.0), (233, 1.9, 0.45), (97, 0.3, 0.2)], (92, 70, 128)),
        (HEIGHT * 0.54, 75, [(820, 2.2, 1.0), (301, 0.7, 0.5), (71, 2.8, 0.18)], (58, 48, 96)),
        (HEIGHT * 0.575, 55, [(1130, 4.0, 1.0), (377, 1.1, 0.4), (53, 0.9, 0.15)], (34, 30, 66)),
    ]
    ridge_rows = [[ridge(x, b, a, w) for x in range(WIDTH)] for b, a, w, _ in ridges]

    stars = {}
    for _ in range(900):
        x, y = int(rnd.uniform() * WIDTH), int(rnd.uniform() * HEIGHT * 0.45)
        stars[(x, y)] = 120 + int(rnd.uniform() * 135)

    cell = 30
    word_width = 7 * 5 * cell + 6 * 22
    letters = text_mask("VELMORA", cell, (WIDTH - word_width) // 2, int(HEIGHT * 0.86), 22)
    shadow = {(x + 8, y + 8) for x, y in letters}

    pixels = bytearray(WIDTH * HEIGHT * 3)
    grain = Random(0xC0FFEE)
    for y in range(HEIGHT):
        if y < horizon:
            t = y / horizon
            sky = mix(sky_top, sky_mid, t / 0.6) if t < 0.6 else mix(sky_mid, sky_low, (t - 0.6) / 0.4)
        for x in range(WIDTH):
            if y < horizon:
                r, g, b = sky
                d = math.hypot(x - sun_x, y - sun_y)
                if d < sun_r:
                    r, g, b = mix((255, 236, 170), (255, 200, 120), d / sun_r)
                elif d < sun_r * 3:
                    glow = (1 - (d - sun_r) / (sun_r * 2)) ** 2 * 0.55
                    r, g, b = mix((r, g, b), (255, 210, 140), glow)
                star = stars.get((x, y))
                if star:
                    r, g, b = mix((r, g, b), (255, 255, 255), star / 255)
                for rows, (_, _, _, colour) in zip(ridge_rows, ridges):
                    if y >= rows[x]:
                        shade = 0.85 + 0.15 * math.sin(x / 37.0 + y / 23.0)
                        r, g, b = (c * shade for c in colour)
            elif y < shore:
                # The lake mirrors the low sky; ripples break the sun's path.
                depth = (y - horizon) / (shore - horizon)
                r, g, b = mix((200, 130, 120), (30, 40, 90), depth)
                ripple = math.sin(y * 0.9 + math.sin(x * 0.013) * 4)
                if abs(x - sun_x) < sun_r * (1.2 - depth * 0.6) and ripple > 0.2:
                    r, g, b = mix((r, g, b), (255, 214, 150), 0.7 * (1 - depth))
                r, g, b = (c * (0.92 + 0.08 * ripple) for c in (r, g, b))
            else:
                depth = (y - shore) / (HEIGHT - shore)
                r, g, b = mix((58, 110, 52), (20, 60, 28), depth)
                blade = math.sin(x * 0.21 + math.sin(y * 0.05) * 3) * math.sin(x * 0.057 + y * 0.011)
                r, g, b = (c * (0.8 + 0.25 * blade) for c in (r, g, b))
                if (x, y) in letters:
                    r, g, b = 246, 240, 226
                elif (x, y) in shadow:
                    r, g, b = r * 0.45, g * 0.45, b * 0.45
            noise = (grain.next() & 3) - 2
            i = (y * WIDTH + x) * 3
            pixels[i] = max(0, min(255, int(r + noise)))
            pixels[i + 1] = max(0, min(255, int(g + noise)))
            pixels[i + 2] = max(0, min(255, int(b + noise)))
    return pixels


def encode(pixels, folder):
    ppm = os.path.join(folder, "picture.ppm")
    jpg = os.path.join(folder, "picture.jpg")
    with open(ppm, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        out.write(pixels)
    subprocess.run(["cjpeg", "-baseline", "-sample", "2x2,1x1,1x1", "-quality", "90",
                    "-outfile", jpg, ppm], check=True)
    with open(jpg, "rb") as f:
        return f.read()


def comment_segments(total):
    """Comment segments (FF FE, length, data) measuring exactly `total` bytes."""
    segments = []
    while total > 0:
        size = min(total, MAX_COMMENT + 4)
        if 0 < total - size < 4:  # leave enough for one more whole segment
            size = total - 4
        data_size = size - 4
        text = b"Velmora built-in picture"
        data = (text + b" " * data_size)[:data_size]
        segments.append(b"\xff\xfe" + struct.pack(">H", data_size + 2) + data)
        total -= size
    return b"".join(segments)


def pad(jpeg):
    # SOI, then the JFIF segment (APP0) whose length follows its marker.
    if jpeg[:4] != b"\xff\xd8\xff\xe0" or jpeg[6:11] != b"JFIF\x00":
        sys.exit("cjpeg did not write a JFIF file")
    app0_end = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:app0_end] + comment_segments(FILE_SIZE - len(jpeg)) + jpeg[app0_end:]


def main():
    pixels = draw()
    with tempfile.TemporaryDirectory() as folder:
        for attempt in range(16):
            jpeg = encode(pixels, folder)
            left = FILE_SIZE - len(jpeg)
            if left == 0 or left >= 4 or left < 0:
                break
            # 1 to 3 bytes cannot be a comment: nudge one sky pixel and encode again.
            pixels[attempt * 3] ^= 0x08
        else:
            sys.exit("could not reach the file size")
    if len(jpeg) > FILE_SIZE:
        sys.exit("the picture encodes to %d bytes, more than %d" % (len(jpeg), FILE_SIZE))
    padded = pad(jpeg)
    assert len(padded) == FILE_SIZE
    with open(os.path.join(HERE, "BuiltinPicture.jpg"), "wb") as out:
        out.write(padded)
    record = bytes([len(CLASS_NAME)]) + CLASS_NAME + struct.pack("<i", FILE_SIZE) + padded
    assert len(record) == 335056
    with open(os.path.join(HERE, "Image1.Picture.Data"), "wb") as out:
        out.write(record)
    print("encoded %d bytes, padded with %d" % (len(jpeg), FILE_SIZE - len(jpeg)))


if __name__ == "__main__":
    main()
