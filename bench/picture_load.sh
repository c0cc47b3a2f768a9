#!/usr/bin/env bash
# Times picture loads from the menu command to the pane painted, with peak
# memory, against peers in the same run: ImageMagick's sampling of a 6000 x 4000
# bitmap to the pane's size, and libjpeg-turbo's djpeg decoding the same JPEG.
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
