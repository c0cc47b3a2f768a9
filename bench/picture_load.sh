#!/usr/bin/env bash
# Picture loads against peers on the same files in the same run, each timed
# from Enter in the file dialog to the program idle with the pane painted:
# a 6000 x 4000 24-bit bitmap against ImageMagick's sampling of it to the
# pane's size, the same picture as JPEG (load, decode and draw) against
# libjpeg-turbo's djpeg decoding it. Then, once each, a one-bit bitmap of that
# size and the start with the built-in picture.
#   bench/picture_load.sh [build-dir] [rounds]     (default build/release, 5)
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
timer=$build/bench/velmora_command_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
command -v /usr/bin/convert >/dev/null || { echo "needs imagemagick (apt-get install imagemagick)"; exit 1; }

source "$(dirname "$0")/timing.sh"

# A 6000 x 4000 picture with structure (so JPEG has work to do).
/usr/bin/convert -size 6000x4000 plasma:fractal -seed 7 "$work/big.ppm" 2>/dev/null ||
  /usr/bin/convert -size 6000x4000 gradient:red-blue "$work/big.ppm"
/usr/bin/convert "$work/big.ppm" -type TrueColor "BMP3:$work/big.bmp"
cjpeg -quality 90 "$work/big.ppm" >"$work/big.jpg"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)," \
  "transparent huge pages $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
echo "== 6000 x 4000 24-bit bitmap ($(stat -c %s "$work/big.bmp") bytes) and JPEG ($(stat -c %s "$work/big.jpg") bytes);" \
  "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/bmp" >"$work/jpeg"
for round in $(seq "$rounds"); do
  convert_s=$(seconds /usr/bin/convert "$work/big.bmp" -sample '305x377!' "$work/out.bmp")
  bmp=$("$timer" picture "$work/big.bmp" 2>/dev/null)
  djpeg_s=$(seconds djpeg -dct float -outfile /dev/null "$work/big.jpg")
  jpeg=$("$timer" picture "$work/big.jpg" 2>/dev/null)
  ratio "$(awk '{ print $2 }' <<<"$bmp")" "$convert_s" >>"$work/bmp"
  ratio "$(awk '{ print $2 }' <<<"$jpeg")" "$djpeg_s" >>"$work/jpeg"
  printf "round %d: convert -sample %.3f s | bitmap %s\n" "$round" "$convert_s" "$bmp"
  printf "         djpeg -dct float %.3f s | JPEG %s\n" "$djpeg_s" "$jpeg"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bitmap load + first paint / convert -sample  $(spread <"$work/bmp")   goal at most 0.3"
echo "JPEG first paint / djpeg -dct float          $(spread <"$work/jpeg")   goal at most 1.15"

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
printf "convert -sample %.3f s\n" "$(seconds /usr/bin/convert "$work/mono.bmp" -sample '305x377!' "$work/out.bmp")"
"$timer" picture "$work/mono.bmp"

echo "== start with the built-in picture (1372 x 1905)"
"$timer" start
printf "djpeg -dct float %.3f s\n" "$(seconds djpeg -dct float -outfile /dev/null resources/BuiltinPicture.jpg)"
