#!/usr/bin/env bash
# The three big loads timed as a user waits for them: the real program in its
# real window (Xvfb with openbox), the file named in the open dialog and Return
# pressed through XTEST, the clock stopped when the program's CPU time stops
# growing (bench/tools/press_and_wait.py). Before every load, and before the
# peers that run just ahead of it, the machine is left alone for a pause, so
# that memory freed earlier has been given back as it is between a user's
# loads, minutes apart.
#   bench/user_wait.sh [build-dir] [rounds] [pause seconds] [loads]   (build/release, 5, 10,
#                                                                       "whole reversed jpeg")
# Loads also: bmp (the same picture as a 24-bit bitmap, load and paint) and
# emf (a metafile of the fuzzers' seeds, load and first paint).
#   VELMORA=path/to/velmora bench/user_wait.sh ...   (that program, the floors of build-dir)
# Loads: the whole text and the reversed text of a 100 MB file of 2.1 M lines,
# and a 6000 x 4000 JPEG to its first paint. Peers: `tac`, and the floor of
# the text loads (velmora_fresh_read: the file read into fresh memory and its
# lines counted); `djpeg -dct float`, and the floor of the JPEG
# (velmora_fresh_jpeg: the same decode into fresh memory holding the picture).
set -euo pipefail
build=$(realpath "${1:-build/release}")
rounds=${2:-5}
pause=${3:-10}
kinds=${4:-whole reversed jpeg}
binary=${VELMORA:-$build/velmora}  # another build of the program may be timed beside these floors
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C
source "$here/timing.sh"
source "$here/../tests/e2e/common.sh"

# About 50 bytes a line, LF-only ASCII.
python3 - "$work/text.txt" <<'PY'
import sys
line = b"the quick brown fox jumps over the lazy dog 0123\n"
with open(sys.argv[1], "wb") as f:
    f.write(line * (100 * 1024 * 1024 // len(line)))
PY
# A 6000 x 4000 picture with structure for the JPEG coder to work on: rows cut
# from a long random walk of colours at shifting offsets.
python3 - "$work/big.ppm" <<'PY'
import random, sys
random.seed(7)
w, h = 6000, 4000
walk, v = bytearray(), [128, 128, 128]
for _ in range(2 * w):
    v = [min(255, max(0, c + random.randint(-6, 6))) for c in v]
    walk += bytes(v)
with open(sys.argv[1], "wb") as f:
    f.write(b"P6\n%d %d\n255\n" % (w, h))
    for y in range(h):
        at = (y * 37 % w) * 3
        f.write(walk[at:at + 3 * w])
PY
cjpeg -quality 90 "$work/big.ppm" >"$work/big.jpg"
# The same picture as a 24-bit bitmap: rows bottom up, blue, green, red.
python3 - "$work/big.ppm" "$work/big.bmp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
header, pixels = data.split(b"\n", 3)[:3], data.split(b"\n", 3)[3]
w, h = map(int, header[1].split())
row = w * 3
with open(sys.argv[2], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + row * h, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, row * h, 2835, 2835, 0, 0))
    for y in range(h - 1, -1, -1):
        rgb = bytearray(pixels[y * row:(y + 1) * row])
        rgb[0::3], rgb[2::3] = rgb[2::3], rgb[0::3]
        f.write(rgb)
PY
rm "$work/big.ppm"
cp "$here/../fuzz/corpus/emf/rich.emf" "$work/rich.emf"

start_display 1280x1024
start_openbox
start_velmora HOME="$work/home"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)," \
  "transparent huge pages $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown);" \
  "pause ${pause} s; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "files: text $(stat -c %s "$work/text.txt") bytes, $(wc -l <"$work/text.txt") lines;" \
  "JPEG $(stat -c %s "$work/big.jpg") bytes"

peer_of() { case $1 in jpeg) echo djpeg ;; bmp | emf) echo cat ;; *) echo tac ;; esac; }
: >"$work/results"
for round in $(seq "$rounds"); do
  for kind in $kinds; do
    sleep "$pause"
    case $kind in
      whole | reversed)
        peer_s=$(seconds tac "$work/text.txt")
        floor_s=$(seconds "$build/bench/velmora_fresh_read" "$work/text.txt")
        ;;
      jpeg)
        peer_s=$(seconds djpeg -dct float -outfile /dev/null "$work/big.jpg")
        floor_s=$(seconds "$build/bench/velmora_fresh_jpeg" "$work/big.jpg")
        ;;
      bmp)
        peer_s=$(seconds cat "$work/big.bmp")
        floor_s=$(seconds "$build/bench/velmora_fresh_read" "$work/big.bmp")
        ;;
      emf)
        # No floor: what counts is the same load by the build before, in the same run.
        peer_s=$(seconds cat "$work/rich.emf")
        floor_s=$peer_s
        ;;
    esac
    case $kind in
      whole) result=$(load Return "$work/text.txt" "$pause") ;;
      reversed) result=$(load z "$work/text.txt" "$pause") ;;
      jpeg) result=$(load c "$work/big.jpg" "$pause") ;;
      bmp) result=$(load c "$work/big.bmp" "$pause") ;;
      emf) result=$(load c "$work/rich.emf" "$pause") ;;
    esac
    read -r velmora_s growth_kb cpu_s <<<"$result"
    printf "round %d %-8s velmora %.3f s (CPU %.3f s), floor %.3f s, %s %.3f s, peak growth %d MB\n" "$round" \
      "$kind" "$velmora_s" "$cpu_s" "$floor_s" "$(peer_of $kind)" "$peer_s" \
      "$((growth_kb / 1024))"
    echo "$kind $velmora_s $floor_s $peer_s $growth_kb" >>"$work/results"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

for kind in $kinds; do
  peer=$(peer_of $kind)
  echo "$kind: velmora / floor $(awk -v k=$kind '$1 == k { print $2 / $3 }' "$work/results" | spread)," \
    "velmora / $peer $(awk -v k=$kind '$1 == k { print $2 / $4 }' "$work/results" | spread)," \
    "velmora $(awk -v k=$kind '$1 == k { print $2 }' "$work/results" | spread) s"
done
size_kb=$(($(stat -c %s "$work/text.txt") / 1024))
[[ " $kinds " == *" whole "* ]] && echo "whole: peak growth / file $(awk -v s=$size_kb '$1 == "whole" { print $5 / s }' "$work/results" | spread)"
echo "goals: whole at most 1.0 x its floor, reversed at most 1.25 x, JPEG first paint at most 1.1 x;" \
  "peak growth of the whole load at most 1.5 x the file"
