#!/usr/bin/env bash
# Starts the built program on GNOME Shell as a GNOME user meets it and drives
# it as a user would: a fresh `gnome-shell --headless --wayland` on a virtual
# monitor, as the ordinary user, with a session bus of its own and a second
# bus standing in for the system's; the keyboard is mutter's remote desktop
# interface, the shell's own interfaces tell its windows and take screenshots
# (gnome_shell.py), a screen reader's AT-SPI reads the pane:
# - the shell opens in its overview, which Esc closes, as a user does;
# - the window comes with the desktop entry's id; Qt draws the frame here
#   (mutter draws none for Wayland clients) and the frame measures 870 x 480
#   from the window's first picture on (mutter kept 876 x 513 before);
# - the pane reads "Memo1" as a screen reader finds it;
# - a text file loads through the menu and the dialog with Return while the
#   dialog's list of completions shows;
# - a missing file shows the error box, which Return closes; the main window
#   has the focus again;
# - Alt+W ends the program with exit code 0, and it wrote nothing on standard
#   error.
# Every run has a shell of its own: a shell reused, or asked about its windows
# while the program's window maps, changes how the first frame goes.
# Screenshots are kept in $VELMORA_SCREENSHOTS when that names a folder.
set -euo pipefail
binary=$(realpath "${1:?usage: gnome_shell.sh path/to/velmora}")
. "$(dirname "$0")/session.sh"

start_bus session DBUS_SESSION_BUS_ADDRESS
start_bus system DBUS_SYSTEM_BUS_ADDRESS
# Settings kept in memory: nothing of a user's or the machine's choice.
spawn "$work/shell.out" "$work/shell.log" GSETTINGS_BACKEND=memory XDG_SESSION_TYPE=wayland \
  gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display wayland-gnome
shell() { session timeout 20 "$work/bin/gnome_shell.py" "$@"; }
for _ in $(seq 300); do
  [ -S "$work/run/wayland-gnome" ] && shell windows >/dev/null 2>&1 && break
  sleep 0.1
done
shell windows >/dev/null 2>&1 || { tail -n 20 "$work/shell.log" >&2; fail "GNOME Shell did not start"; }
WAYLAND_DISPLAY=wayland-gnome
screenshot() {
  shell screenshot "$work/out/gnome-$1.png" || fail "no screenshot"
  keep_screenshot "$work/out/gnome-$1.png"
}
# The shell's windows, one a line: id focused width height "title" app-id
# (the frame's width and height).
windows() { shell windows 2>/dev/null || true; }
wait_window() {
  local line
  for _ in $(seq 150); do
    line=$(windows | grep -E "$1" | head -n 1) || true
    [ -n "$line" ] && { echo "$line"; return; }
    sleep 0.2
  done
  windows >&2
  fail "no window for $2"
}
wait_gone() {
  for _ in $(seq 150); do windows | grep -qE "$1" || return 0; sleep 0.2; done
  fail "$2 stayed"
}

# One keyboard all along: a new one loses its first keys.
mkfifo -m 600 "$work/keys.in" "$work/keys.out"
chown "$user:" "$work/keys.in" "$work/keys.out"
spawn /dev/null "$work/keyboard.err" "$work/bin/gnome_shell.py" keyboard "$work/keys.in" "$work/keys.out"
exec 7<>"$work/keys.in" 8<>"$work/keys.out"
keyboard() {
  echo "$*" >&7
  read -r -t 30 _ <&8 || { cat "$work/keyboard.err" >&2; fail "the keyboard did not answer"; }
}
keys() { keyboard key "$@"; }
type_text() { keyboard type "$@"; }

# The overview, in which the shell starts, closed as a user closes it.
keys Escape
sleep 1

spawn "$work/app.out" "$work/app.err" WAYLAND_DEBUG=client QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/bin/velmora"
app_pid=$!
# Nothing is asked of the shell while the window maps: it is looked at once
# the program has drawn its window.
for _ in $(seq 300); do
  grep -qE 'wl_surface@[0-9]+\.attach\(wl_buffer' "$work/app.err" && break
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
sleep 1
main=$(wait_window '^[0-9]+ True .* "Velmora" ' "the program's window, focused")
grep -qE "set_app_id\(\"$app_id\"\)" "$work/app.err" || fail "the window's application id is not $app_id"
read -r _ _ width height _ <<<"$main"
[ "$width x $height" = "870 x 480" ] || fail "under GNOME Shell the frame measures $width x $height"
geometry=$(grep -oE 'xdg_surface@[0-9]+\.set_window_geometry\([0-9, ]+\)' "$work/app.err" | head -n 1)
[[ $geometry == *"(0, 0, 870, 480)" ]] || fail "the window's first frame was not 870 x 480: $geometry"
screenshot start
expect_pane $'text\tMemo1'

open_dialog() {
  keys alt+p
  sleep 0.5
  keys "$1"
  wait_window '^[0-9]+ True .* "Open" ' "the open dialog" >/dev/null
  sleep 0.5
}

# Return in the list of completions of a name typed in full.
open_dialog Return  # "Wczytaj plik tekstowy automatycznie"
shown=$(popups)
type_text "$work/files/sample.txt"
wait_popup "$shown"
sleep 0.5
screenshot list
keys Return
wait_gone '"Open"' "the open dialog"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended on Return in the list"
expect_pane $'text\tfirst line'

# A missing file: the error box, closed by Return; the main window focused again.
open_dialog Return
type_text "$work/files/missing.txt"
keys Return
wait_window '^[0-9]+ True .* "velmora" ' "the error box" >/dev/null
sleep 0.5
screenshot box
keys Return
wait_gone '"velmora"' "the error box"
wait_window '^[0-9]+ True .* "Velmora" ' "the main window focused again" >/dev/null

keys alt+w
stop_program "Alt+W"
echo "end to end on GNOME Shell: passed"
