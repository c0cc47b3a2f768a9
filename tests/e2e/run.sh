#!/usr/bin/env bash
# Starts the built program under Xvfb and drives it as a user would with xdotool:
# the window appears titled "Velmora"; a text file loads through the menu and the
# dialog with no error box; a missing file shows the error box titled with the
# application title; Alt+W ends the program with exit code 0, and so does
# SIGTERM; without a display it fails to start with its text and exit code 1.
set -euo pipefail
binary=${1:?usage: run.sh path/to/velmora}
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((90 + RANDOM % 500))
# -noreset: by default the server resets when its last client leaves, and a
# program that connects during that reset loses its connection at start.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

fail() { echo "FAIL: $*" >&2; exit 1; }
wait_window() { xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
# xdotool matches names without regard to case, so the error box ("velmora")
# is told from the main window ("Velmora") by its id.
other_windows() { xdotool search --onlyvisible --name '^velmora$' 2>/dev/null | grep -vx "$main" || true; }

printf 'first line\r\nsecond line\n' >"$work/sample.txt"
"$binary" >"$work/app.log" 2>&1 &
app_pid=$!

main=$(timeout 60 bash -c "$(declare -f wait_window); wait_window '^Velmora\$'") || main=
[ -n "$main" ] || { tail -n 30 "$work/app.log" >&2; fail "no window titled Velmora"; }
xprop -id "$main" WM_CLASS | grep -q '"velmora"' || fail "window class is not the application title"

open_text_dialog() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+p
  sleep 0.5
  xdotool key Return  # the first item: "Wczytaj plik tekstowy automatycznie"
  timeout 60 bash -c "until xdotool search --onlyvisible --class velmora 2>/dev/null | grep -qv \"^$main\$\"; do sleep 0.2; done" \
    || fail "the open dialog did not appear"
  sleep 0.5
}

# A real file: the dialog closes and no error box comes.
open_text_dialog
xdotool type --delay 5 "$work/sample.txt"
xdotool key Return
sleep 1.5
[ -z "$(other_windows)" ] || fail "an error box came for a readable file"

# A missing file: the error box, captioned with the application title.
open_text_dialog
xdotool type --delay 5 "$work/missing.txt"
xdotool key Return
box=
for _ in $(seq 300); do box=$(other_windows | head -n 1); [ -n "$box" ] && break; sleep 0.2; done
[ -n "$box" ] || fail "no error box for a missing file"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool key Return
sleep 0.5

# Alt+W runs "Wyjście" at once; the process ends with 0.
xdotool windowactivate --sync "$main" 2>/dev/null || true
sleep 0.5
xdotool keydown alt key w keyup alt
for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end on Alt+W"; fi
code=0
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || { tail -n 30 "$work/app.log" >&2; fail "exit code $code"; }
# Log-off and shutdown: SIGTERM runs the normal close and ends with 0.
"$binary" >"$work/app2.log" 2>&1 &
app_pid=$!
shown=
for _ in $(seq 300); do
  xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1 && { shown=1; break; }
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
[ -n "$shown" ] || { tail -n 30 "$work/app2.log" >&2; fail "no window for the SIGTERM run"; }
kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"

# No display: the start-up failure text on standard error and exit code 1.
code=0
env -u DISPLAY -u QT_QPA_PLATFORM "$binary" >"$work/nodisplay.log" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code without a display"
grep -q '^Exception EOSError in module velmora at ' "$work/nodisplay.log" || fail "no start-up failure text"

echo "end to end: passed"
