#!/usr/bin/env bash
# Times picture loads from the menu command to the pane painted, with peak
# memory, against peers in the same run: ImageMagick's sampling of 6000 x 4000
# bitmaps (24-bit and one-bit) to the pane's size, and libjpeg-turbo's djpeg
# decoding the same picture as JPEG.
#   bench/picture_load.sh [build-dir]     (default build/release)
set -euo pipefail
build=${1:-build/release}
timer=$build/bench/velmora_command_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v /usr/bin/convert >/dev/null || { echo "needs imagemagick (apt-get install imagemagick)"; exit 1; }

now() { date +%s.%N; }
secs() { echo "$2 - $1" | bc; }

# A 6000 x 4000 picture with structure (so JPEG has work to do).
/usr/bin/convert -size 6000x4000 plasma:fractal -seed 7 "$work/big.ppm" 2>/dev/null ||
  /usr/bin/convert -size 6000x4000 gradient:red-blue "$work/big.ppm"
/usr/bin/convert "$work/big.ppm" -type TrueColor "BMP3:$work/big.bmp"
cjpeg -quality 90 "$work/big.ppm" >"$work/big.jpg"

echo "== 6000 x 4000 24-bit bitmap ($(stat -c %s "$work/big.bmp") bytes)"
t0=$(now); /usr/bin/convert "$work/big.bmp" -sample '305x377!' "$work/out.bmp"; t1=$(now)
echo "convert -sample  $(secs "$t0" "$t1") s"
"$timer" picture "$work/big.bmp"

# A 6000 x 4000 one-bit bitmap, white with a black grid of 1-pixel lines every
# 7 pixels: the pane shrinks it black on white, folding every row and column in.
python3 - "$work/mono.bmp" <<'PY'
import struct, sys
w, h = 6000, 4000
row_bytes = (w + 31) // 32 * 4
line = bytearray(b"\xff" * row_bytes)
for x in range(0, w, 7):
    line[x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
black = bytes(row_bytes)
pixels = b"".join(black if y % 7 == 0 else bytes(line) for y in range(h))
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 1, 0, len(pixels), 2835, 2835, 2, 0) + struct.pack("<II", 0, 0xFFFFFF)
head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
open(sys.argv[1], "wb").write(head + info + pixels)
PY
echo "== 6000 x 4000 one-bit bitmap ($(stat -c %s "$work/mono.bmp") bytes)"
t0=$(now); /usr/bin/convert "$work/mono.bmp" -sample '305x377!' "$work/out.bmp"; t1=$(now)
echo "convert -sample  $(secs "$t0" "$t1") s"
"$timer" picture "$work/mono.bmp"

echo "== 6000 x 4000 JPEG ($(stat -c %s "$work/big.jpg") bytes)"
for _ in 1 2 3; do
  t0=$(now); djpeg -dct float -outfile /dev/null "$work/big.jpg"; t1=$(now)
  echo "djpeg -dct float $(secs "$t0" "$t1") s"
done
for _ in 1 2 3; do "$timer" picture "$work/big.jpg"; done

echo "== start with the built-in picture (1372 x 1905)"
"$timer" start
for _ in 1 2 3; do
  t0=$(now); djpeg -dct float -outfile /dev/null resources/BuiltinPicture.jpg; t1=$(now)
  echo "djpeg -dct float $(secs "$t0" "$t1") s"
done
