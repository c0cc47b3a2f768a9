"""Reads the 8-bit RGBA PNG files that the icon theme holds, checking every
chunk's length and checksum; anything else is refused with PngError."""
import struct
import zlib


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """Returns (width, height, rows): rows[y][x] is (r, g, b, a)."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise PngError(f'{path}: not a PNG file')
    pos, header, idat = 8, None, b''
    while True:
        if pos + 12 > len(data):
            raise PngError(f'{path}: cut short at byte {pos}')
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if pos + 12 + length > len(data):
            raise PngError(f'{path}: {kind!r} chunk runs past the end')
        body = data[pos + 4:pos + 8 + length]
        (crc,) = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(body) != crc:
            raise PngError(f'{path}: bad checksum in {kind!r}')
        payload = body[4:]
        pos += 12 + length
        if kind == b'IHDR':
            if length != 13:
                raise PngError(f'{path}: header of {length} bytes')
            header = struct.unpack('>IIBBBBB', payload)
        elif kind == b'IDAT':
            idat += payload
        elif kind == b'IEND':
            break
    if header is None:
        raise PngError(f'{path}: no header')
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise PngError(f'{path}: not 8-bit RGBA without interlace')
    raw = zlib.decompress(idat)
    stride = width * 4
    if len(raw) != height * (stride + 1):
        raise PngError(f'{path}: {len(raw)} bytes of pixels for {width}x{height}')
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise PngError(f'{path}: filter {kind} in row {y}')
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows
