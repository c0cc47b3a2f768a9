#!/usr/bin/env python3
"""Writes the seed corpora of the metafile fuzz targets: fuzz/corpus/emf/ and
fuzz/corpus/wmf/. Small valid metafiles that touch every kind of record the
player handles, and a few of each known defect (sizes of 0 or past the end, no
end record, object indices out of range, point counts that overflow, bitmaps
claiming more than their record, escapes, extents in the billions)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


def i32(*values):
    return b"".join(struct.pack("<i", v) if v < 0x80000000 else struct.pack("<I", v) for v in values)


def dib24(rows):
    """A packed bottom-up 24-bit DIB; rows top first as 0xRRGGBB."""
    h, w = len(rows), len(rows[0])
    out = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, 0, 0, 0, 0, 0)
    for row in reversed(rows):
        line = b"".join(struct.pack("<BBB", v & 255, (v >> 8) & 255, v >> 16) for v in row)
        out += line + b"\0" * (-len(line) % 4)
    return out


class Emf:
    def __init__(self, frame=(0, 0, 7625, 9425)):
        self.records = []
        self.frame = frame

    def add(self, rtype, payload=b""):
        payload += b"\0" * (-len(payload) % 4)
        self.records.append(struct.pack("<II", rtype, 8 + len(payload)) + payload)
        return self

    def raw(self, data):
        self.records.append(data)
        return self

    def bytes(self, eof=True, palette=()):
        body = b"".join(self.records)
        if eof:
            # The end record, with the metafile's own palette (0x00BBGGRR entries).
            size = 20 + 4 * len(palette)
            body += struct.pack("<IIII", 14, size, len(palette), 16) + i32(*palette) + struct.pack("<I", size)
        size = 108 + len(body)
        l, t, r, b = self.frame
        header = struct.pack("<II4i4iIIIIHHIIIiiiiIIIii", 1, 108, 0, 0, r // 25, b // 25, l, t, r, b,
                             0x464D4520, 0x10000, size, len(self.records) + 2, 16, 0, 0, 0, 0,
                             1000, 1000, 250, 250, 0, 0, 0, 250000, 250000)
        return header + body


def emf_text(x, y, text, options=0, dx=None):
    chars = text.encode("utf-16-le")
    n = len(text)
    off_dx = 76 + len(chars) + (-len(chars) % 4) if dx else 0
    payload = i32(0, 0, 0, 0, 1) + f32(1, 1) + i32(x, y, n, 76, options, 0, 0, 100, 40, off_dx)
    payload += chars + b"\0" * (-len(chars) % 4)
    if dx:
        payload += i32(*dx)
    return payload


def stretch_dib(x, y, cx, cy, dib, sw, sh, bits_size=None):
    bits = len(dib) - 40 if bits_size is None else bits_size
    return i32(0, 0, 0, 0, x, y, 0, 0, sw, sh, 80, 40, 120, bits, 0, 0x00CC0020, cx, cy) + dib


def rich_emf():
    e = Emf()
    e.add(17, i32(8)).add(9, i32(1000, 1000)).add(11, i32(305, 377))      # anisotropic mapping
    e.add(33)                                                            # SaveDC
    e.add(39, i32(1, 2, 0x008000, 5)).add(37, i32(1))                    # hatched brush
    e.add(95, i32(2, 0, 0, 0, 0, 0x12200, 12, 0, 0xFF0000, 0, 0))        # geometric pen
    e.add(37, i32(2))
    e.add(43, i32(10, 10, 400, 400)).add(42, i32(100, 100, 900, 500))
    e.add(44, i32(500, 500, 900, 900, 80, 80))
    e.add(45, i32(0, 0, 300, 300, 300, 150, 150, 0)).add(46, i32(0, 0, 300, 300, 0, 150, 150, 300))
    e.add(47, i32(600, 0, 900, 300, 900, 150, 750, 0))
    e.add(27, i32(10, 900)).add(54, i32(500, 990)).add(55, i32(0, 0, 200, 200, 0, 100, 100, 0))
    e.add(86, i32(0, 0, 0, 0, 3) + struct.pack("<6h", 10, 10, 90, 10, 50, 90))
    e.add(91, i32(0, 0, 0, 0, 2, 6, 3, 3) + struct.pack("<12h", 0, 0, 9, 0, 5, 9, 20, 20, 29, 20, 25, 29))
    e.add(85, i32(0, 0, 0, 0, 4) + struct.pack("<8h", 0, 0, 50, 100, 100, -50, 150, 50))
    e.add(88, i32(0, 0, 0, 0, 3) + struct.pack("<6h", 10, 10, 20, 30, 40, 50))
    e.add(89, i32(0, 0, 0, 0, 2) + struct.pack("<4h", 60, 60, 70, 10))
    e.add(92, i32(0, 0, 0, 0, 3) + struct.pack("<6h", 0, 0, 9, 9, 0, 9) + bytes([6, 2, 3]))
    e.add(59).add(27, i32(100, 100)).add(54, i32(800, 100)).add(54, i32(450, 800)).add(61).add(60)
    e.add(63, i32(0, 0, 0, 0))
    e.add(59).add(42, i32(0, 0, 500, 500)).add(60).add(67, i32(1))       # clip path
    e.add(30, i32(0, 0, 700, 700)).add(29, i32(10, 10, 20, 20)).add(26, i32(5, 5))
    e.add(35, f32(0.9, 0.2, -0.2, 0.9, 30, 10)).add(36, f32(1, 0, 0, 1, 5, 5) + i32(2))
    font = i32(3, -60, 0, 450, 0, 700) + bytes([1, 1, 0, 0, 0, 0, 0, 0]) + "Sans".encode("utf-16-le").ljust(64, b"\0")
    e.add(82, font).add(37, i32(3))
    e.add(22, i32(24)).add(24, i32(0x0000FF)).add(25, i32(0x00FFFF)).add(18, i32(2))
    e.add(84, emf_text(100, 700, "Hello", 6, [20, 20, 20, 20, 20]))
    e.add(83, i32(0, 0, 0, 0, 1) + f32(1, 1) + i32(50, 800, 3, 76, 0, 0, 0, 0, 0, 0) + b"abc\0")
    e.add(81, stretch_dib(600, 600, 300, 300, dib24([[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]]), 2, 2))
    e.add(75, i32(48, 2, 32, 1, 1, 16, 0, 0, 50, 50, 0, 0, 50, 50))
    e.add(34, i32(-1)).add(40, i32(1)).add(40, i32(2))
    e.add(70, i32(8) + b"EMF+" + i32(0))
    e.add(15, i32(3, 3, 0xFF))
    return e.bytes()


def emf_defects():
    base = Emf().add(39, i32(1, 0, 0xFF, 0)).add(37, i32(1)).add(43, i32(1, 1, 9, 9))
    yield "no_eof", base.bytes(eof=False)
    yield "record_size_0", Emf().raw(struct.pack("<II", 43, 0)).bytes()
    yield "record_past_end", Emf().raw(struct.pack("<II", 43, 4000)).bytes()
    yield "record_size_odd", Emf().raw(struct.pack("<II", 43, 26) + b"\0" * 20).bytes()
    data = bytearray(rich_emf())
    struct.pack_into("<I", data, 48, len(data) + 100)
    yield "size_field_past_end", bytes(data)
    yield "object_indices", Emf().add(37, i32(0x7FFFFFFF)).add(40, i32(1)).add(39, i32(9999, 0, 0, 0)) \
        .add(39, i32(2, 0, 0, 0)).add(40, i32(2)).add(37, i32(2)).add(37, i32(0x80000013)).bytes()
    yield "point_count_overflow", Emf().add(3, i32(0, 0, 0, 0, 0x40000000, 1, 1)) \
        .add(91, i32(0, 0, 0, 0, 0x40000001, 0xFFFFFFFF, 4)).add(7, i32(0, 0, 0, 0, 2, 3, 0x7FFFFFFF, 5)).bytes()
    dib = dib24([[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]])
    yield "bitmap_claims_more", Emf().add(81, stretch_dib(0, 0, 9, 9, dib, 2, 2, bits_size=0x7FFFFFF0)).bytes()
    huge = bytearray(dib)
    struct.pack_into("<ii", huge, 4, 65536, 65536)
    yield "bitmap_header_huge", Emf().add(81, stretch_dib(0, 0, 9, 9, bytes(huge), 65536, 65536)).bytes()
    yield "extents_in_billions", Emf().add(17, i32(8)).add(9, i32(1, 1)).add(11, i32(2000000000, 2000000000)) \
        .add(95, i32(1, 0, 0, 0, 0, 0x10002, 3, 0, 0, 0, 0)).add(37, i32(1)) \
        .add(42, i32(-1000000, -1000000, 1000000, 1000000)).add(43, i32(-5, -5, 5, 5)).bytes()
    yield "degenerate_world", Emf().add(35, f32(0, 0, 0, 0, 0, 0)).add(43, i32(0, 0, 9, 9)) \
        .add(35, i32(0x7FC00000, 0, 0, 0x7FC00000, 0, 0)).add(42, i32(0, 0, 9, 9)).bytes()
    yield "deep_savedc", Emf().raw(struct.pack("<II", 33, 8) * 3000).add(34, i32(-100000)).bytes()
    yield "zero_frame", Emf(frame=(0, 0, 0, 0)).add(43, i32(0, 0, 9, 9)).bytes()
    # Masks and parallelograms whose offsets, sizes or corners reach past what they hold.
    mask = dib1(["10"])
    broken = bytearray(mask_blt((0, 0, 2, 1), 0xAACC0020, (0, 0), dib, mask))
    struct.pack_into("<I", broken, 124 - 8, 0x7FFFFFF0)                  # the mask's bits claim more
    far = bytearray(plg_blt((0, 0, 9, 0, 0, 9), (0, 0, 2, 2), dib, mask))
    struct.pack_into("<I", far, 124 - 8, 0xFFFFFFF0)                     # the mask's header past the end
    yield "masks_past_their_record", (Emf()
        .add(78, bytes(broken))
        .add(79, bytes(far))
        .add(79, plg_blt((-2000000000, 0, 2000000000, 5, 0, 2000000000), (0, 0, 2, 2), dib))
        .add(78, mask_blt((0, 0, 0x7FFFFFFF, 0x7FFFFFFF), 0xAACC0020, (-5, -5), dib, mask, (-3, 0x7FFFFFFF)))
        .add(78, i32(0, 0, 0, 0, 1, 1, 2, 2, 0xAACC0020))                 # shorter than its fixed part
        .bytes())


class Wmf:
    def __init__(self):
        self.records = []

    def add(self, function, *words):
        payload = struct.pack("<%dH" % len(words), *[w & 0xFFFF for w in words])
        return self.raw(function, payload)

    def raw(self, function, payload):
        payload += b"\0" * (len(payload) % 2)
        self.records.append(struct.pack("<IH", 3 + len(payload) // 2, function) + payload)
        return self

    def bytes(self, objects=8, eof=True):
        body = b"".join(self.records) + (struct.pack("<IH", 3, 0) if eof else b"")
        return struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, objects, 64, 0) + body


def placeable(wmf, box=(0, 0, 400, 400), inch=1440, checksum_xor=0):
    head = struct.pack("<IH4hHI", 0x9AC6CDD7, 0, *box, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", head):
        checksum ^= word
    return head + struct.pack("<H", checksum ^ checksum_xor) + wmf


def rich_wmf():
    w = Wmf()
    w.add(0x020B, 0, 0).add(0x020C, 400, 400)                    # window origin, extent (y, x)
    w.add(0x02FC, 2, 0x00FF, 0, 3).add(0x012D, 0)                # hatched brush
    w.add(0x02FA, 0, 3, 0, 0xFF00, 0).add(0x012D, 1)             # pen
    w.add(0x041B, 200, 200, 10, 10).add(0x0418, 300, 300, 50, 50)
    w.add(0x061C, 20, 20, 390, 390, 250, 250)
    w.add(0x0817, 0, 100, 100, 0, 200, 200, 0, 0).add(0x0830, 0, 100, 100, 0, 200, 200, 0, 0)
    w.add(0x081A, 0, 100, 100, 0, 200, 200, 0, 0)
    w.add(0x0324, 3, 0, 0, 90, 0, 45, 90).add(0x0325, 3, 0, 0, 90, 90, 0, 90)
    w.add(0x0538, 2, 3, 3, 0, 0, 9, 0, 5, 9, 20, 20, 29, 20, 25, 29)
    w.add(0x0214, 300, 10).add(0x0213, 390, 390)
    font = struct.pack("<5h8B", -40, 0, 900, 0, 400, 0, 1, 0, 0, 0, 0, 0, 0) + b"Sans\0"
    w.raw(0x02FB, font).add(0x012D, 2)
    w.add(0x0102, 1).add(0x0209, 0x00FF, 0).add(0x012E, 24)
    w.add(0x0521, 2, ord("O") | ord("K") << 8, 200, 100)
    w.raw(0x0A32, struct.pack("<hhHH4h", 350, 20, 3, 6, 0, 330, 100, 360) + b"abc\0" + struct.pack("<3h", 10, 10, 10))
    w.add(0x0416, 350, 350, 0, 0).add(0x0415, 20, 20, 10, 10)
    w.add(0x001E).add(0x020F, 5, 5).add(0x0127, 0xFFFF)
    dib = dib24([[0xFF0000, 0x00FF00], [0x0000FF, 0xFFFFFF]])
    w.raw(0x0F43, struct.pack("<IH8h", 0x00CC0020, 0, 2, 2, 0, 0, 100, 100, 250, 250) + dib)
    w.raw(0x0B41, struct.pack("<I8h", 0x00CC0020, 2, 2, 0, 0, 50, 50, 300, 300) + dib)
    w.add(0x061D, 0x0021, 0x00F0, 20, 20, 380, 380)             # PatBlt
    w.add(0x01F0, 0).add(0x01F0, 1)
    w.add(0x0626, 15, 4, 0, 0)                                  # an escape
    return placeable(w.bytes())


def wmf_defects():
    w = Wmf().add(0x041B, 9, 9, 1, 1)
    yield "no_placeable_header", w.bytes()
    yield "bad_checksum", placeable(w.bytes(), checksum_xor=1)
    yield "short", placeable(w.bytes())[:21]
    yield "record_size_2", placeable(Wmf().raw(0x041B, b"").bytes()[:-12] + struct.pack("<IH", 2, 0x041B))
    yield "record_past_end", placeable(Wmf().bytes(eof=False) + struct.pack("<IH", 400, 0x041B))
    yield "no_eof", placeable(w.bytes(eof=False))
    yield "version_0200", placeable(Wmf().bytes()[:4] + b"\x00\x02" + Wmf().bytes()[6:])
    yield "object_indices", placeable(Wmf().add(0x012D, 0xFFFF).add(0x01F0, 40000)
                                      .add(0x02FC, 0, 0, 0, 0).add(0x02FC, 0, 0, 0, 0).add(0x012D, 1).bytes(objects=1))
    yield "point_counts", placeable(Wmf().add(0x0324, 0x7FFF, 1, 2).add(0x0538, 0xFFFF, 0xFFFF).bytes())
    dib = bytearray(dib24([[0xFF0000]]))
    struct.pack_into("<ii", dib, 4, 0x7FFF, 0x7FFF)
    yield "bitmap_claims_more", placeable(Wmf().raw(0x0F43, struct.pack("<IH8h", 0x00CC0020, 0, 9, 9, 0, 0, 9, 9, 0, 0) + bytes(dib)).bytes())
    yield "escape_only", placeable(Wmf().add(0x0626, 15, 4, 0, 0).bytes())
    yield "huge_window", placeable(Wmf().add(0x020C, 1, 1).add(0x0418, 32767, 32767, -32768, -32768).bytes())


def gradient(vertices, indices, items, mode):
    """GradientFill: vertices as (x, y, 0xRRGGBB), items as vertex indices."""
    body = i32(0, 0, 0, 0, len(vertices), items, mode)
    for x, y, rgb in vertices:
        body += i32(x, y) + struct.pack("<HHHH", (rgb >> 16) << 8, ((rgb >> 8) & 255) << 8, (rgb & 255) << 8, 0)
    return body + i32(*indices)


def gradients_emf():
    return (Emf()
            .add(118, gradient([(10, 10, 0xFF0000), (150, 90, 0x0000FF)], [0, 1], 1, 0))
            .add(118, gradient([(10, 100, 0x00FF00), (150, 190, 0xFFFF00)], [0, 1], 1, 1))
            .add(118, gradient([(160, 10, 0xFF0000), (300, 10, 0x00FF00), (230, 190, 0x0000FF)], [0, 1, 2], 1, 2))
            .bytes())


def regions_emf():
    rgn = i32(32, 1, 2, 32, 40, 40, 200, 200) + i32(40, 40, 120, 200) + i32(120, 100, 200, 200)
    return (Emf()
            .add(39, i32(1, 0, 0x0000FF, 0))
            .add(72, i32(40, 40, 200, 200, len(rgn), 1, 6, 4) + rgn)
            .add(73, i32(40, 40, 200, 200, len(rgn)) + rgn)
            .bytes())


def poly_text_emf():
    strings_at = 8 + 32 + 2 * 40
    blocks = b""
    for i, (x, y) in enumerate([(20, 20), (120, 200)]):
        blocks += i32(x, y, 3, strings_at + 8 * i, 0, 0, 0, 0, 0, 0)
    text = "abc\0xyz\0".encode("utf-16-le")
    return (Emf()
            .add(82, i32(1, -30, 0, 0, 0, 400) + bytes(8) + "Sans".encode("utf-16-le").ljust(64, b"\0"))
            .add(37, i32(1))
            .add(97, i32(0, 0, 0, 0, 1) + f32(1, 1) + i32(2) + blocks + text)
            .bytes())


def rle_bitmaps_emf():
    """StretchDIBits of 8-bit and 4-bit run-length bitmaps with a two-colour table."""
    emf = Emf()
    for compression, bits, data in ((1, 8, bytes([4, 1, 0, 0, 2, 0, 0, 2, 3, 1, 0, 1])),
                                    (2, 4, bytes([4, 0x11, 0, 0, 0, 3, 0x10, 0x10, 0, 0, 0, 1]))):
        header = struct.pack("<IiiHHIIiiII", 40, 6, 3, 1, bits, compression, len(data), 0, 0, 2, 0)
        table = struct.pack("<II", 0x000000FF, 0x00FF0000)
        emf.add(81, i32(0, 0, 0, 0, 10 + 150 * (bits == 4), 10, 0, 0, 6, 3, 80, 48, 128, len(data), 0,
                        0x00CC0020, 120, 60) + header + table + data)
    return emf.bytes()


def log_palette(entries):
    """A logical palette: version, count, entries stored red, green, blue, flags."""
    return struct.pack("<HH", 0x300, len(entries)) + i32(*entries)


def indexed_dib():
    """A 2 x 1 one-bit DIB whose colour table holds palette indices 1 and 2."""
    return struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0) + struct.pack("<HH", 1, 2) + i32(0x40)


def palettes_emf():
    """Palettes made, selected, realised, changed and resized by records; brush
    and pen colours as palette indices; a bitmap of palette indices; the
    metafile's own palette in its end record."""
    dib = indexed_dib()
    return (Emf()
            .add(49, i32(1) + log_palette([0x1050C0, 0x809010, 0xA02070]))
            .add(48, i32(1)).add(52)
            .add(39, i32(2, 0, 0x01000001, 0)).add(37, i32(2))
            .add(38, i32(3, 0, 3, 0, 0x01000002)).add(37, i32(3))
            .add(43, i32(10, 10, 100, 100))
            .add(50, i32(1, 1, 2, 0x60D0E0, 0x000000))
            .add(51, i32(1, 5))
            .add(43, i32(110, 10, 200, 100))
            .add(81, i32(0, 0, 0, 0, 10, 120, 0, 0, 2, 1, 80, 44, 124, 4, 1, 0x00CC0020, 120, 60) + dib)
            .add(48, i32(0x8000000F))
            .add(43, i32(10, 200, 100, 290))
            .bytes(palette=[0x0000FF, 0x00FF00]))


def palettes_wmf():
    w = Wmf()
    w.raw(0x00F7, log_palette([0x1050C0, 0x809010, 0xA02070])).add(0x0234, 0).add(0x0035)
    w.add(0x02FC, 0, 0x0001, 0x0100, 0).add(0x012D, 1)                   # brush of palette index 1
    w.add(0x02FA, 0, 3, 0, 0x0002, 0x0100).add(0x012D, 2)                # pen of palette index 2
    w.add(0x041B, 200, 200, 10, 10)
    w.raw(0x0037, struct.pack("<HH", 1, 1) + i32(0x60D0E0)).add(0x0139, 6)
    w.add(0x041B, 390, 390, 210, 210)
    w.raw(0x0F43, struct.pack("<IH8h", 0x00CC0020, 1, 1, 2, 0, 0, 100, 200, 250, 10) + indexed_dib())
    return placeable(w.bytes())


def dib1(rows, table=(0x000000, 0xFFFFFF)):
    """A packed bottom-up one-bit DIB with its colour table; rows top first as '0'/'1' strings."""
    h, w = len(rows), len(rows[0])
    out = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, 0, 0, 0, len(table), 0) + i32(*table)
    for row in reversed(rows):
        line = bytearray((w + 31) // 32 * 4)
        for x, c in enumerate(row):
            if c == "1":
                line[x // 8] |= 0x80 >> (x % 8)
        out += bytes(line)
    return out


def masked_blit(fixed, dib, info, mask=b"", mask_info=0, mask_at=(0, 0)):
    """The tail MaskBlt and PlgBlt share: usage, bitmap, mask position, mask usage
    and bitmap, then the two bitmaps after the `fixed` bytes of the record."""
    tail = i32(0, fixed, info, fixed + info, len(dib) - info, *mask_at, 0)
    if mask:
        at = fixed + len(dib)
        tail += i32(at, mask_info, at + mask_info, len(mask) - mask_info)
    else:
        tail += i32(0, 0, 0, 0)
    return tail + dib + mask


def mask_blt(dest, rop4, src, dib, mask=b"", mask_at=(0, 0)):
    return (i32(0, 0, 0, 0, *dest, rop4, *src) + f32(1, 0, 0, 1, 0, 0) + i32(0)
            + masked_blit(128, dib, 40, mask, 48, mask_at))


def plg_blt(corners, src, dib, mask=b"", mask_at=(0, 0)):
    return (i32(0, 0, 0, 0, *corners, *src) + f32(1, 0, 0, 1, 0, 0) + i32(0)
            + masked_blit(140, dib, 40, mask, 48, mask_at))


def region(*rects):
    """Region data: the 32-byte header, then the rectangles."""
    return i32(32, 1, len(rects), 16 * len(rects), 0, 0, 0, 0) + b"".join(i32(*r) for r in rects)


def masks_modes_regions_emf():
    """Transfers through masks and onto parallelograms, text in the advanced
    graphics mode under a stretch and a turning world transform, and the region
    records under a mapping."""
    dib = dib24([[0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF], [0xFFFF00, 0x00FFFF, 0xFF00FF, 0x000000]])
    mask = dib1(["1100", "0110"])
    rgn = region((200, 200, 600, 600), (600, 400, 800, 500))
    e = Emf(frame=(0, 0, 15250, 9425))                                    # twice as wide as the pane
    e.add(17, i32(8)).add(9, i32(1000, 1000)).add(11, i32(610, 377))      # anisotropic mapping
    e.add(39, i32(1, 0, 0x0000FF, 0)).add(37, i32(1))
    e.add(78, mask_blt((10, 10, 4, 2), 0xAACC0020, (0, 0), dib, mask))   # copy where 1, keep where 0
    e.add(78, mask_blt((20, 10, 4, 2), 0xF0660046, (1, 0), dib, mask, (1, 1)))  # xor, pattern
    e.add(78, mask_blt((30, 10, 4, 2), 0x00CC0020, (0, 0), dib))         # no mask
    e.add(79, plg_blt((100, 100, 300, 150, 50, 300), (0, 0, 4, 2), dib))
    e.add(79, plg_blt((400, 100, 300, 100, 400, 300), (0, 0, 4, 2), dib, mask))
    e.add(71, i32(0, 0, 0, 0, len(rgn), 1) + rgn)
    e.add(72, i32(0, 0, 0, 0, len(rgn), 1, 20, 30) + rgn)
    e.add(74, i32(0, 0, 0, 0, len(rgn)) + rgn)
    e.add(35, f32(0.8, 0.6, -0.6, 0.8, 100, 50))                        # turned
    e.add(73, i32(0, 0, 0, 0, len(rgn)) + rgn)
    font = i32(2, -60, 0, 300, 0, 400) + bytes(8) + "Sans".encode("utf-16-le").ljust(64, b"\0")
    e.add(82, font).add(37, i32(2))
    advanced = bytearray(emf_text(100, 700, "Mode", 0, [30, 30, 30, 30]))
    struct.pack_into("<I", advanced, 16, 2)                              # graphics mode: advanced
    e.add(84, bytes(advanced))
    e.add(108, i32(50, 800, 3, 0x300, 2) + f32(1, 1) + b"abc")           # short text, advanced
    checks = dib24([[(0xFFFFFF if (x + y) % 2 else 0) for x in range(8)] for y in range(8)])
    for mode in (1, 2, 4):                                               # AND, OR, halftone: shrunk
        e.add(21, i32(mode)).add(81, stretch_dib(60 * mode, 900, 3, 3, checks, 8, 8))
    return e.bytes()


def stretch_modes_wmf():
    """A bitmap shrunk under each stretching mode, and modes that are none."""
    w = Wmf()
    checks = dib24([[(0xFFFFFF if (x + y) % 2 else 0) for x in range(8)] for y in range(8)])
    for i, mode in enumerate((1, 2, 3, 4, 0, 0xFFFF)):
        w.add(0x0107, mode)
        w.raw(0x0F43, struct.pack("<IH8h", 0x00CC0020, 0, 8, 8, 0, 0, 3, 3, 10, 10 + 20 * i) + checks)
    return placeable(w.bytes())


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    emf_dir, wmf_dir = os.path.join(HERE, "emf"), os.path.join(HERE, "wmf")
    write(emf_dir, "rich.emf", rich_emf())
    write(emf_dir, "gradients.emf", gradients_emf())
    write(emf_dir, "regions.emf", regions_emf())
    write(emf_dir, "poly_text.emf", poly_text_emf())
    write(emf_dir, "rle_bitmaps.emf", rle_bitmaps_emf())
    write(emf_dir, "palettes.emf", palettes_emf())
    write(emf_dir, "rectangle.emf", Emf().add(39, i32(1, 0, 0xFF, 0)).add(37, i32(1)).add(43, i32(1, 1, 90, 90)).bytes())
    write(emf_dir, "masks_modes_regions.emf", masks_modes_regions_emf())
    for name, data in emf_defects():
        write(emf_dir, name + ".emf", data)
    write(wmf_dir, "rich.wmf", rich_wmf())
    write(wmf_dir, "palettes.wmf", palettes_wmf())
    write(wmf_dir, "stretch_modes.wmf", stretch_modes_wmf())
    for name, data in wmf_defects():
        write(wmf_dir, name + ".wmf", data)
    # Each kind under the other's extension: the content decides.
    write(emf_dir, "placeable_named.emf", rich_wmf())
    write(wmf_dir, "enhanced_named.wmf", rich_emf())


if __name__ == "__main__":
    main()
