#!/usr/bin/env python3
"""Writes the seed corpus of the icon fuzz target into fuzz/corpus/icon/:
small valid icon files of every depth and a few of each known defect."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icon")


def row_bytes(width, bpp):
    return (width * bpp + 31) // 32 * 4


def packed_row(values, bpp):
    row = bytearray(row_bytes(len(values), bpp))
    for x, v in enumerate(values):
        if bpp == 1:
            row[x // 8] |= (v & 1) << (7 - x % 8)
        elif bpp == 4:
            row[x // 2] |= (v & 15) << (0 if x % 2 else 4)
        elif bpp == 8:
            row[x] = v & 255
        elif bpp == 16:
            row[2 * x:2 * x + 2] = struct.pack("<H", v & 0xFFFF)
        elif bpp == 24:
            row[3 * x:3 * x + 3] = struct.pack("<I", v)[:3]
        elif bpp == 32:
            row[4 * x:4 * x + 4] = struct.pack("<I", v)
    return bytes(row)


def bitmap_image(width, height, bpp, pixel, masked=lambda x, y: False, height_field=None, masks=()):
    """40-byte info header, bit-field masks (when given), colour table, colour
    bits and mask, bottom row first."""
    colours = 1 << bpp if bpp <= 8 else 0
    out = struct.pack("<IiiHHIIiiII", 40, width,
                      2 * height if height_field is None else height_field,
                      1, bpp, 3 if masks else 0, 0, 0, 0, 0, 0)
    out += b"".join(struct.pack("<I", m) for m in masks)
    for i in range(colours):
        out += bytes([(i * 37) & 255, (i * 91) & 255, (i * 53) & 255, 0])
    for y in reversed(range(height)):
        out += packed_row([pixel(x, y) for x in range(width)], bpp)
    for y in reversed(range(height)):
        out += packed_row([1 if masked(x, y) else 0 for x in range(width)], 1)
    return out


def png_image(width, height):
    """An 8-bit RGBA PNG with a transparent right half."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(
        b"\0" + b"".join(bytes([x * 8 & 255, y * 8 & 255, 128, 255 if x < width // 2 else 0])
                         for x in range(width))
        for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def icon_file(entries, kind=1, count=None):
    """entries: (width byte, height byte, colours, data[, size, offset])."""
    out = struct.pack("<HHH", 0, kind, len(entries) if count is None else count)
    offset = 6 + 16 * len(entries)
    for e in entries:
        w, h, colours, data = e[:4]
        size = e[4] if len(e) > 4 and e[4] is not None else len(data)
        where = e[5] if len(e) > 5 and e[5] is not None else offset
        out += struct.pack("<BBHHHII", w, h, colours, 1, 32, size, where)
        offset += len(data)
    return out + b"".join(e[3] for e in entries)


def seeds():
    checker = lambda x, y: (x + y) % 3 == 0
    for bpp in (1, 4, 8, 24, 32):
        image = bitmap_image(16, 16, bpp, lambda x, y: (x * 7 + y * 13) * 0x010203 if bpp > 8 else x ^ y,
                             checker)
        yield f"depth_{bpp}.ico", icon_file([(16, 16, 0, image)])
    alpha = bitmap_image(8, 8, 32, lambda x, y: ((x * 32) << 24) | 0x3080C0)
    yield "alpha_32.ico", icon_file([(8, 8, 0, alpha)])
    sizes = [(s, bitmap_image(s, s, 8, lambda x, y: x + y)) for s in (16, 32, 48)]
    yield "three_sizes.ico", icon_file([(s, s, 256, d) for s, d in sizes])
    yield "scaled.ico", icon_file([(32, 32, 0, bitmap_image(5, 3, 24, lambda x, y: x * 0x400000))])
    yield "size_256.ico", icon_file([(0, 0, 0, bitmap_image(4, 4, 4, lambda x, y: x))])
    yield "png.ico", icon_file([(12, 12, 0, png_image(12, 12))])
    yield "png_and_bitmap.ico", icon_file([(16, 16, 0, sizes[0][1]), (32, 32, 0, png_image(32, 32))])
    yield "type_0.ico", icon_file([], kind=0)
    yield "type_2.ico", icon_file([(16, 16, 0, sizes[0][1])], kind=2)
    yield "short_header.ico", b"\0\0\1\0"
    yield "no_image.ico", icon_file([])
    yield "directory_past_end.ico", icon_file([(16, 16, 0, b"")], count=40)
    yield "offset_past_end.ico", icon_file([(16, 16, 0, sizes[0][1], None, 0x7FFFFFF0)])
    yield "offset_size_wrap.ico", icon_file([(16, 16, 0, sizes[0][1], 0x20, 0xFFFFFFF0)])
    yield "zero_height.ico", icon_file([(16, 16, 0, bitmap_image(16, 16, 8, lambda x, y: 0, height_field=0))])
    yield "bpp_16.ico", icon_file([(16, 16, 0, bitmap_image(16, 16, 16, lambda x, y: 0))])
    yield "bpp_16_565.ico", icon_file([(8, 8, 0, bitmap_image(8, 8, 16, lambda x, y: x << 11 | y << 5 | x + y,
                                                              checker, masks=(0xF800, 0x07E0, 0x001F)))])
    # Colours under set mask bits: black leaves the pane, white and the rest invert it.
    yield "xor_mask.ico", icon_file([(8, 8, 0, bitmap_image(8, 8, 24, lambda x, y: [0, 0xFFFFFF, 0x0F00F0][x % 3],
                                                            lambda x, y: y < 4))])
    huge_png = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
    yield "png_huge_size.ico", icon_file([(0, 0, 0, huge_png + b"\0" * 16)])
    yield "png_truncated.ico", icon_file([(12, 12, 0, png_image(12, 12)[:60])])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
