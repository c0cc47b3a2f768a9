#!/usr/bin/env python3
"""Writes the seed corpus of the bitmap fuzz target: small valid bitmaps of each
header, depth and compression, and broken ones of the shapes that have hurt
other readers. Run from anywhere; the files go to corpus/bitmap/ beside this script."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bitmap")


def rows(bpp, pixel_rows):
    """Packs rows of pixel values (in file order), each padded to 4 bytes."""
    out = b""
    for row in pixel_rows:
        if bpp < 8:
            bits = "".join(format(v, "0%db" % bpp) for v in row)
            bits += "0" * (-len(bits) % 8)
            data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        else:
            data = b"".join(v.to_bytes(bpp // 8, "little") for v in row)
        out += data + b"\0" * (-len(data) % 4)
    return out


def bmp(width, height, bpp, pixels, header=40, compression=0, palette=(), masks=(),
        clr_used=0, size_image=0, planes=1, magic=b"BM", off_bits=None):
    if header == 12:
        info = struct.pack("<IHHHH", 12, width & 0xFFFF, height & 0xFFFF, planes, bpp)
        table = b"".join(struct.pack("<I", c)[:3] for c in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, planes, bpp, compression,
                           size_image, 2835, 2835, clr_used, 0)
        if header > 40:
            info += struct.pack("<III", *(list(masks) + [0, 0, 0])[:3])
        # Headers under 40 bytes hold only their first fields.
        info = info[:header] if header < 40 else info.ljust(header, b"\0")
        if header == 40:
            info += b"".join(struct.pack("<I", m) for m in masks)
        table = b"".join(struct.pack("<I", c) for c in palette)
    at = 14 + len(info) + len(table)
    head = magic + struct.pack("<IHHI", at + len(pixels), 0, 0, at if off_bits is None else off_bits)
    return head + info + table + pixels


GREYS = [i * 0x010101 for i in range(256)]
SEEDS = {
    # Valid files.
    "bits1.bmp": bmp(5, 2, 1, rows(1, [[1, 0, 1, 1, 0], [0, 1, 0, 0, 1]]), palette=[0x000000, 0xFFFFFF]),
    "bits4.bmp": bmp(3, 2, 4, rows(4, [[1, 14, 7], [15, 0, 8]]), palette=GREYS[:16]),
    "bits8.bmp": bmp(3, 2, 8, rows(8, [[0, 200, 255], [17, 128, 3]]), palette=GREYS),
    "bits16.bmp": bmp(2, 2, 16, rows(16, [[0x7C00, 0x03E0], [0x001F, 0x7FFF]])),
    "bits16_565.bmp": bmp(2, 1, 16, rows(16, [[0xF800, 0x07E0]]), compression=3, masks=[0xF800, 0x07E0, 0x001F]),
    "bits24.bmp": bmp(3, 2, 24, rows(24, [[0x123456, 0xABCDEF, 1], [0xFF0000, 0xFF00, 0xFF]])),
    "bits32.bmp": bmp(2, 2, 32, rows(32, [[0x7F123456, 0], [0xFFFFFFFF, 0x00ABCDEF]])),
    "bits32_v5_masks.bmp": bmp(2, 1, 32, rows(32, [[0x11223344, 0xFF0000AA]]), header=124, compression=3,
                               masks=[0xFF000000, 0x00FF0000, 0x0000FF00]),
    "core8.bmp": bmp(2, 2, 8, rows(8, [[1, 2], [3, 4]]), header=12, palette=GREYS),
    "v4_top_down.bmp": bmp(2, -2, 24, rows(24, [[1, 2], [3, 4]]), header=108),
    "v3_56.bmp": bmp(2, 1, 16, rows(16, [[0xF800, 0x1F]]), header=56, compression=3, masks=[0xF800, 0x07E0, 0x1F]),
    "rle8.bmp": bmp(4, 3, 8, bytes([3, 7, 0, 3, 1, 2, 3, 0, 0, 2, 1, 1, 1, 8, 0, 0, 4, 5, 0, 1]),
                    compression=1, palette=GREYS, size_image=20),
    "rle4.bmp": bmp(5, 2, 4, bytes([5, 0x12, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1]),
                    compression=2, palette=GREYS[:16], size_image=12),
    "gap_before_pixels.bmp": bmp(1, 1, 24, b"\xEE" * 6 + rows(24, [[0xC0FFEE]]), off_bits=14 + 40 + 6),
    "short_pixels.bmp": bmp(3, 3, 24, rows(24, [[1, 2, 3]]) + b"\x05\x06"),
    "os2_16.bmp": bmp(3, 2, 4, rows(4, [[1, 14, 7], [15, 0, 8]]), header=16, palette=GREYS[:16]),
    "header_24.bmp": bmp(2, 2, 24, rows(24, [[1, 2], [3, 4]]), header=24),
    "mono_lines.bmp": bmp(80, 96, 1, rows(1, [[0 if x == 41 or y == 51 else 1 for x in range(80)] for y in range(96)]),
                          palette=[0x000000, 0xFFFFFF]),
    # Broken files.
    "not_bm.bmp": bmp(1, 1, 24, rows(24, [[1]]), magic=b"MB"),
    "planes2.bmp": bmp(1, 1, 24, rows(24, [[1]]), planes=2),
    "header_15.bmp": bmp(1, 1, 24, rows(24, [[1]]), header=15),
    "cut_table.bmp": bmp(2, 1, 8, rows(8, [[1, 2]]), palette=GREYS)[:14 + 40 + 100],
    "cut_masks.bmp": bmp(1, 1, 16, b"", compression=3, masks=[0xF800, 0x7E0, 0x1F])[:14 + 40 + 5],
    "cut_header.bmp": bmp(1, 1, 24, rows(24, [[1]]))[:30],
    "compression_jpeg.bmp": bmp(1, 1, 24, b"\xFF\xD8\xFF\xE0", compression=4),
    "huge_dimensions.bmp": bmp(100000, 100000, 24, b"junk" * 8),
    "height_int_min.bmp": bmp(2, -0x80000000, 24, rows(24, [[1, 2]])),
    "negative_width.bmp": bmp(-2, 2, 24, rows(24, [[1, 2], [3, 4]])),
    "colours_used_huge.bmp": bmp(1, 1, 8, b"\1\0\0\0", palette=GREYS[:2], clr_used=0xFFFFFFFF),
    "colours_used_above_depth.bmp": bmp(2, 1, 1, rows(1, [[1, 0]]), palette=GREYS + GREYS[:44], clr_used=300),
    "index_past_palette.bmp": bmp(3, 1, 8, bytes([0, 1, 250, 0]), palette=GREYS[:2], clr_used=2),
    "offset_past_end.bmp": bmp(2, 2, 24, rows(24, [[1, 2], [3, 4]]), off_bits=0x7FFFFFF0),
    "offset_into_header.bmp": bmp(2, 2, 24, rows(24, [[1, 2], [3, 4]]), off_bits=20),
    "zero_masks.bmp": bmp(2, 1, 32, rows(32, [[0xFFFFFFFF, 1]]), compression=3, masks=[0, 0, 0]),
    "overlapping_masks.bmp": bmp(2, 1, 16, rows(16, [[0xFFFF, 0x8000]]), compression=3,
                                 masks=[0xFFFF, 0xFF00, 0xFFFFFFFF]),
    "rle_off_picture.bmp": bmp(2, 2, 8, bytes([255, 1, 0, 2, 255, 255, 0, 200, 1, 2, 3, 0, 0, 3]),
                               compression=1, palette=GREYS, size_image=0xFFFFFF),
    "rle_top_down.bmp": bmp(2, -2, 8, bytes([2, 1, 0, 1]), compression=1, palette=GREYS),
    "header_size_huge.bmp": bmp(1, 1, 24, rows(24, [[1]]), header=40)[:14] + struct.pack("<I", 0xFFFFFFF0) + b"\0" * 40,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(SEEDS), OUT))


if __name__ == "__main__":
    main()
