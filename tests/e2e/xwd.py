"""Reads the ZPixmap dumps that xwd writes of TrueColor windows of any depth."""
import struct
import sys


def channel(value, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    top = mask >> shift
    return ((value & mask) >> shift) * 255 // top


class Dump:
    """A window dump: its size, and the red, green and blue (0-255) of a pixel."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, _, pixmap_format, _, self.width, self.height, _, byte_order = fields[:8]
        bits_per_pixel, self._bytes_per_line = fields[11], fields[12]
        self._masks = fields[14:17]
        if pixmap_format != 2 or bits_per_pixel not in (16, 24, 32):
            sys.exit(f"unsupported dump: format {pixmap_format}, {bits_per_pixel} bits per pixel")
        self._data = data
        self._pixels = header_size + 12 * fields[19]
        self._size = bits_per_pixel // 8
        self._order = "big" if byte_order else "little"

    def rgb(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            sys.exit(f"{x},{y} lies outside the {self.width} x {self.height} window")
        at = self._pixels + y * self._bytes_per_line + x * self._size
        value = int.from_bytes(self._data[at:at + self._size], self._order)
        return tuple(channel(value, mask) for mask in self._masks)


def read_stdin():
    return Dump(sys.stdin.buffer.read())
