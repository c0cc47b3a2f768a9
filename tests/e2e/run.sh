#!/usr/bin/env bash
# Starts the built program on its own Xvfb under a real window manager (openbox)
# and drives it as a user would with xdotool:
# - the window appears titled "Velmora", its class the application title, and its
#   outer frame (the window manager's frame extents plus the client) measures
#   870 x 480 at 256,186, under openbox's default theme and under a theme whose
#   frame has no side borders;
# - clicks on the picture, the background and the text pane, Tab and Shift+Tab
#   each leave the keyboard focus in the text pane: what is typed arrives there;
# - after Alt+P and Esc the bar's chosen title shows highlighted;
# - a text file loads through the menu and the dialog with no error box; a
#   missing file shows the error box titled with the application title, and a
#   name holding markup is shown literally (the box is as wide as for a name of
#   the same characters in another order);
# - with HOME and the XDG folders fresh and empty, a run of every command leaves
#   them empty (fontconfig's own cache aside);
# - Alt+W ends the program with exit code 0, and so does SIGTERM;
# - at colour depth 16 the window shows the built-in picture; at depth 8, which
#   Qt cannot paint on, and without a display it fails to start with its text
#   and exit code 1.
set -euo pipefail
binary=$(realpath "${1:?usage: run.sh path/to/velmora}")
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" "${depth_xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log" >&2; exit 1; }

. "$(dirname "$0")/common.sh"
start_display 1280x1024

# The window manager's themes: Debian's default, and the same without side
# borders (a title bar and a bottom handle only).
mkdir -p "$work/wm-home/.themes/NoSides/openbox-3"
sed 's/^border\.width:.*/border.width: 0/' /usr/share/themes/Clearlooks/openbox-3/themerc \
  >"$work/wm-home/.themes/NoSides/openbox-3/themerc"
cp /etc/xdg/openbox/rc.xml "$work/rc.xml"
use_theme() { sed -i "s#<name>Clearlooks</name>#<name>$1</name>#" "$work/rc.xml"; }
start_openbox --config-file "$work/rc.xml"

# The program's own home and XDG folders: fresh and empty.
user=$work/user
mkdir -p "$user/home" "$user/config" "$user/data" "$user/cache" "$user/state"
start_program() {
  start_velmora HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
    XDG_CACHE_HOME="$user/cache" XDG_STATE_HOME="$user/state"
}

expect_frame() {
  local frame
  for _ in $(seq 20); do frame=$(outer_frame); [[ $frame == "870x480+256+186 "* ]] && return; sleep 0.2; done
  fail "outer frame $frame under the $1 theme, not 870x480+256+186"
}

pane_text() {
  activate_main
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}

printf 'first line\r\nsecond line\n' >"$work/sample.txt"
start_program
xprop -id "$main" WM_CLASS | grep -q '"velmora"' || fail "window class is not the application title"
expect_frame default

# Focus: below the menu bar the picture pane spans x 16-321 and the text pane
# x 328-853, both from y 20 to 397; left of the picture is the background.
info=$(xwininfo -id "$main")
cx=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
cy=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
activate_main
for step in "picture:click $((cx + 100)) $((cy + 150))" \
            "background:click $((cx + 8)) $((cy + 150))" \
            "pane:click $((cx + 500)) $((cy + 150))" \
            "Tab:key Tab" "Shift+Tab:key shift+Tab"; do
  name=${step%%:*} action=${step#*:}
  if [[ $action == click* ]]; then
    read -r _ px py <<<"$action"
    xdotool mousemove "$px" "$py" click 1
  else
    xdotool key "${action#key }"
  fi
  sleep 0.3
  xdotool key ctrl+End
  xdotool type --delay 10 "[$name]"
  sleep 0.3
  [[ $(pane_text) == *"[$name]"* ]] || fail "typing after $name did not reach the text pane: $(pane_text)"
done

# Alt+P, then Esc: the drop-down closes and the bar, still in keyboard mode,
# shows its chosen title highlighted; a second Esc gives the keys back to the pane.
title_pixel() { xwd -id "$main" -silent | "$(dirname "$0")/xwd_pixel.py" 7,10; }
activate_main
read -r -a idle <<<"$(title_pixel)"
xdotool key --clearmodifiers alt+p
sleep 0.5
xdotool key Escape
sleep 0.5
read -r -a chosen <<<"$(title_pixel)"
((chosen[2] > chosen[0] + 60)) || fail "after Alt+P and Esc the title is ${chosen[*]}, not highlighted (idle ${idle[*]})"
xdotool key Escape
sleep 0.3
read -r -a idle <<<"$(title_pixel)"
((idle[2] < idle[0] + 20)) || fail "after a second Esc the title is still highlighted: ${idle[*]}"

# A real file: the dialog closes, no error box comes, the pane shows it.
open_dialog Return  # "Wczytaj plik tekstowy automatycznie"
answer_dialog "$work/sample.txt"
sleep 1.5
[ -z "$(other_windows)" ] || fail "an error box came for a readable file"
[[ $(pane_text) == "first line"*"second line"* ]] || fail "the pane does not show the file"

# The same file backwards ("Wczytaj plik tekstowy wspak", access key z). The
# dialog proposes the last file and marks it in the list once it has read the
# folder, which a folder of a few hundred files makes come after the dialog has
# the focus; a user who types then still replaces the proposed name.
for i in $(seq 300); do : >"$work/filler$i.txt"; done
open_dialog z
sleep 2
answer_dialog "$work/sample.txt"
sleep 1.5
[ -z "$(other_windows)" ] || fail "an error box came for the reversed load"
[[ $(pane_text) == "enil dnoces"*"enil tsrif"* ]] || fail "the pane does not show the file backwards"

# A dialog cancelled.
open_dialog Return
xdotool key Escape
sleep 0.5
[ -z "$(other_windows)" ] || fail "the cancelled dialog stayed"

# A missing file: the error box, captioned with the application title.
open_dialog Return
answer_dialog "$work/missing.txt"
wait_box "a missing file"
# The main window asked for nothing the window manager turned into urgency.
if xprop -id "$main" WM_HINTS _NET_WM_STATE | grep -iE 'urgen|DEMANDS_ATTENTION'; then fail "the main window is marked urgent"; fi
close_box

# Markup in a name is shown as it stands: the picture command's box for an
# unknown extension holding <b>, &amp; and <i> is as wide as for the same
# characters in an order that is no markup.
box_width() {
  open_dialog c  # "Wczytaj obraz"
  answer_dialog "$work/x.$1"
  wait_box "extension $1"
  xwininfo -id "$box" | awk '/^  Width/{print $2}'
  close_box
}
marked=$(box_width '<b>bold &amp; <i>x')
plain=$(box_width '  &;<<>>abbdilmopx')
((marked >= plain - 3 && marked <= plain + 3)) ||
  fail "the box for a name with markup is $marked pixels wide, for the same characters $plain"

# A picture that loads (the program's own built-in picture is a JPEG; any
# bitmap will do): a 1 x 1 24-bit BMP.
printf 'BM\x3a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\x00' \
  >"$work/dot.bmp"
open_dialog c
answer_dialog "$work/dot.bmp"
sleep 1
[ -z "$(other_windows)" ] || fail "an error box came for a valid bitmap"

# Alt+W runs "Wyjście" at once; the process ends with 0.
activate_main
sleep 0.5
xdotool keydown alt key w keyup alt
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end on Alt+W"; fi
code=0
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code"

# Nothing written: the home and XDG folders hold nothing the program made.
# fontconfig keeps a cache of its own in the cache folder; it is the system's.
left=$(cd "$user" && find . -mindepth 2 -not -path './cache/fontconfig*' | sort)
[ -z "$left" ] || fail "the program left files behind: $left"

# A theme without side borders: the frame measures the same. Log-off and
# shutdown: SIGTERM runs the normal close and ends with 0.
use_theme NoSides
openbox --reconfigure
sleep 1
start_program
[[ $(xprop -id "$main" _NET_FRAME_EXTENTS) == *"= 0, 0, "* ]] || fail "the theme without side borders did not take"
expect_frame "no side borders"
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"

# Displays of other colour depths, each on an Xvfb of its own without a window
# manager. At 16 bits the window shows the built-in picture (a dark purple sky
# above, green grass below, beside the window's grey); at 8 bits (a
# colour-mapped display, which Qt cannot paint on) the program ends through the
# start-up failure, never a crash.
use_depth() {
  export DISPLAY=:$((600 + RANDOM % 300))
  Xvfb "$DISPLAY" -screen 0 "1280x1024x$1" -nolisten tcp -noreset >"$work/xvfb$1.log" 2>&1 &
  depth_xvfb=$!
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}
use_depth 16
start_program
read -r -a sky <<<"$(xwd -id "$main" -silent | "$(dirname "$0")/xwd_pixel.py" 166,100)"
read -r -a grass <<<"$(xwd -id "$main" -silent | "$(dirname "$0")/xwd_pixel.py" 20,400)"
((sky[2] > sky[1] && sky[0] > sky[1] && sky[0] + sky[1] + sky[2] < 400)) || fail "at depth 16 the sky is ${sky[*]}"
((grass[1] > grass[0] && grass[1] > grass[2])) || fail "at depth 16 the grass is ${grass[*]}"
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM at depth 16"
kill "$depth_xvfb"

use_depth 8
code=0
timeout 60 "$binary" >"$work/depth8.log" 2>&1 || code=$?
kill "$depth_xvfb"
[ "$code" -eq 1 ] || { cat "$work/depth8.log" >&2; fail "exit code $code at depth 8"; }
grep -q '^Exception EOSError in module velmora at ' "$work/depth8.log" || fail "no start-up failure text at depth 8"
grep -q "colour depth of 8 bits per pixel is not supported" "$work/depth8.log" || fail "the depth is not named at depth 8"

# No display: the start-up failure text on standard error and exit code 1.
code=0
env -u DISPLAY -u QT_QPA_PLATFORM "$binary" >"$work/nodisplay.log" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code without a display"
grep -q '^Exception EOSError in module velmora at ' "$work/nodisplay.log" || fail "no start-up failure text"

echo "end to end: passed"
