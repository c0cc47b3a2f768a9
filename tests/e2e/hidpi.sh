#!/usr/bin/env bash
# Starts the built program on a 3840 x 2160 Xvfb under openbox at the densities
# that desktops set, and checks that the window is the same window, scaled:
# - Xft.dpi 120, 144 and 192 (125, 150 and 200 %, as GNOME and KDE set them on
#   X11), and QT_SCREEN_SCALE_FACTORS=2 alone (as Plasma exports it);
# - the outer frame measures 870 x 480 times the scale at 256,186 times the
#   scale (within a few device pixels: the window system rounds the edges);
# - a bitmap of alternating black and red one-pixel columns, as wide as the
#   picture pane's device pixels, fills a pane of 305 x 377 times the scale
#   that lies wholly inside the client area, column for column at 200 %;
# - moved from a screen at 100 % to one at 200 %, the window keeps its size in
#   logical pixels and the picture is drawn again at the new resolution.
set -euo pipefail
binary=$(realpath "${1:?usage: hidpi.sh path/to/velmora}")
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log" >&2; exit 1; }
. "$(dirname "$0")/common.sh"

start_display 3840x2160
start_openbox

# A 24-bit bitmap of alternating black and red columns, black first.
alternating_bitmap() {
  python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys
width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
row = b"".join(b"\x00\x00\x00" if x % 2 == 0 else b"\x00\x00\xff" for x in range(width))
row += b"\x00" * (-len(row) % 4)
pixels = row * height
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
with open(path, "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels)
EOF
}

# Within `slack` of the wanted figure.
near() { local got=$1 want=$2 slack=$3; ((got >= want - slack && got <= want + slack)); }
# A figure times the scale, rounded up ("ceil" rounds any fraction up).
times() { python3 -c "import math; print(math.ceil($1 * $2 - 1e-9))"; }

check_setting() {
  local name=$1 dpi=$2 scale=$3
  shift 3
  xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
  start_velmora HOME="$work/home" "$@"

  local frame want_w want_h want_x want_y w h x y
  want_w=$(times 870 "$scale") want_h=$(times 480 "$scale") want_x=$(times 256 "$scale") want_y=$(times 186 "$scale")
  for _ in $(seq 20); do
    frame=$(outer_frame)
    IFS='x+ ' read -r w h x y _ <<<"$frame"
    near "$w" "$want_w" 3 && near "$h" "$want_h" 3 && near "$x" "$want_x" 3 && near "$y" "$want_y" 3 && break
    sleep 0.2
  done
  near "$w" "$want_w" 3 && near "$h" "$want_h" 3 && near "$x" "$want_x" 3 && near "$y" "$want_y" 3 ||
    fail "$name: outer frame $frame, not ${want_w}x${want_h}+${want_x}+${want_y}"

  local pane_w pane_h
  pane_w=$(times 305 "$scale") pane_h=$(times 377 "$scale")
  alternating_bitmap "$pane_w" "$pane_h" "$work/columns.bmp"
  open_dialog c  # "Wczytaj obraz"
  answer_dialog "$work/columns.bmp"
  sleep 1.5
  [ -z "$(other_windows)" ] || fail "$name: an error box came for the bitmap"

  local left top width height alternation cx cy cw ch
  read -r left top width height alternation <<<"$(xwd -id "$main" -silent | "$e2e_dir/pane_scan.py")"
  read -r cx cy cw ch <<<"$(client_geometry)"
  near "$width" "$pane_w" 1 && near "$height" "$pane_h" 1 ||
    fail "$name: the picture pane measures $width x $height device pixels, not $pane_w x $pane_h"
  ((left >= 0 && top >= 0 && left + width <= cw && top + height <= ch)) ||
    fail "$name: the picture pane at $left,$top ($width x $height) does not lie inside the ${cw} x ${ch} client"
  if [ "$scale" = 2 ]; then
    [ "$alternation" = exact ] || fail "$name: the bitmap is not shown column for column: $alternation"
  fi
  echo "$name: frame $frame, picture pane ${width}x${height} at $left,$top, columns $alternation"
  stop_velmora
}

check_setting "125 %" 120 1.25
check_setting "150 %" 144 1.5
check_setting "200 %" 192 2
check_setting "screen factor 2" 96 2 QT_SCREEN_SCALE_FACTORS=2

# Two monitors side by side, the left at 100 %, the right at 200 %.
xrandr --setmonitor left 1920/508x2160/572+0+0 none >/dev/null
xrandr --setmonitor right 1920/254x2160/286+1920+0 none >/dev/null
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t96\n')"
start_velmora HOME="$work/home" "QT_SCREEN_SCALE_FACTORS=left=1;right=2"
alternating_bitmap 610 754 "$work/columns.bmp"
open_dialog c
answer_dialog "$work/columns.bmp"
sleep 1.5
read -r _ _ width height _ <<<"$(xwd -id "$main" -silent | "$e2e_dir/pane_scan.py")"
[ "$width x $height" = "305 x 377" ] || fail "at 100 % the picture pane measures $width x $height"
read -r _ _ before_w before_h <<<"$(client_geometry)"
xdotool windowmove "$main" 2000 100
sleep 2
read -r _ _ after_w after_h <<<"$(client_geometry)"
near "$after_w" $((2 * before_w)) 2 && near "$after_h" $((2 * before_h)) 2 ||
  fail "moved to 200 %, the client went from ${before_w} x ${before_h} to ${after_w} x ${after_h} device pixels"
read -r _ _ width height alternation <<<"$(xwd -id "$main" -silent | "$e2e_dir/pane_scan.py")"
[ "$width x $height $alternation" = "610 x 754 exact" ] ||
  fail "moved to 200 %, the picture pane shows $width x $height, columns $alternation"
echo "moved to 200 %: client ${before_w}x${before_h} -> ${after_w}x${after_h}, picture pane ${width}x${height}, columns $alternation"
stop_velmora

echo "high density: passed"
