#!/usr/bin/env bash
# Starts the built program on KDE's KWin as a Plasma user meets it and drives
# it as a user would: a fresh `kwin_wayland --virtual` with the Breeze frame,
# as the ordinary user, with its own session bus; the keyboard is KWin's
# fake-input protocol (fake_input.py), KWin's own scripting and screenshots
# (kwin.py) tell what is on screen, a screen reader's AT-SPI reads the pane:
# - the window comes with the desktop entry's id; KWin draws the frame and
#   tells the program nothing of it: the client measures 870 x 480;
# - the pane reads "Memo1" as a screen reader finds it;
# - a text file loads through the menu and the dialog with Return while the
#   dialog's list of completions shows, for a name typed in full and for one
#   picked from the list with Down (the program died there before);
# - a missing file shows the error box, which Return closes; the main window
#   is active again and never marked as demanding attention;
# - Alt+W ends the program with exit code 0, and it wrote nothing on standard
#   error.
# Where a container refuses kwin_wayland's file capability (it then cannot be
# started at all), a copy without it is started. Screenshots are kept in
# $VELMORA_SCREENSHOTS when that names a folder.
set -euo pipefail
binary=$(realpath "${1:?usage: kwin.sh path/to/velmora}")
. "$(dirname "$0")/session.sh"

start_bus session DBUS_SESSION_BUS_ADDRESS

kwin=/usr/bin/kwin_wayland
if ! session "$kwin" --version >/dev/null 2>&1; then
  # KWin's own platform plugin loads only into a program of that name.
  mkdir -p "$work/kwin"
  cp "$kwin" "$work/kwin/kwin_wayland"
  chmod 755 "$work/kwin" "$work/kwin/kwin_wayland"
  kwin=$work/kwin/kwin_wayland
fi
# Its fake input and screenshots for the tests' own clients; the scripts'
# output into its log.
spawn "$work/kwin.out" "$work/kwin.log" KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
  QT_LOGGING_RULES=kwin_scripting=true "$kwin" --virtual --width 1280 --height 800 --socket wayland-kwin \
  --no-lockscreen --no-global-shortcuts
for _ in $(seq 200); do
  [ -S "$work/run/wayland-kwin" ] && session gdbus introspect --session --dest org.kde.KWin --object-path /Scripting \
    >/dev/null 2>&1 && break
  sleep 0.1
done
session gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null 2>&1 ||
  { tail -n 20 "$work/kwin.log" >&2; fail "KWin did not start"; }
chmod 644 "$work/kwin.log"
WAYLAND_DISPLAY=wayland-kwin

keys() { session "$work/bin/fake_input.py" key "$@"; }
type_text() { session "$work/bin/fake_input.py" type "$@"; }
# KWin's windows, one a line: active attention minimizable maximizable width
# height "caption" desktop-file.
windows() { session timeout 20 "$work/bin/kwin.py" windows "$work/kwin.log" 2>/dev/null || true; }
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
screenshot() {
  session timeout 20 "$work/bin/kwin.py" screenshot "$work/out/kwin-$1.png" || fail "no screenshot"
  keep_screenshot "$work/out/kwin-$1.png"
}

spawn "$work/app.out" "$work/app.err" WAYLAND_DEBUG=client QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$work/bin/velmora"
app_pid=$!
main=$(wait_window '^true false .* "Velmora" ' "the program's window, active")
read -r _ _ _ _ width height _ desktop <<<"$main"
grep -qE "set_app_id\(\"$app_id\"\)" "$work/app.err" || fail "the window's application id is not $app_id"
[ "$desktop" = "$app_id" ] || fail "KWin knows the window as $desktop, not $app_id"
sleep 1
main=$(windows | grep -E '"Velmora"') || fail "the program's window went"
read -r _ _ _ _ width height _ <<<"$main"
[ "$width x $height" = "870 x 480" ] || fail "under KWin's frame the client measures $width x $height"
screenshot start
expect_pane $'text\tMemo1'

# Opens the dialog of a command of the "Plik" menu by its access key.
open_dialog() {
  keys alt+p
  sleep 0.5
  keys "$1"
  wait_window '^true .* "Open" ' "the open dialog" >/dev/null
  sleep 0.5
}

# Return in the list of completions: a name typed in full, then one picked
# with Down from what the list offers for the start of its name.
printf 'picked first\npicked second\n' >"$work/files/picked.txt"
chmod 644 "$work/files/picked.txt"
open_dialog Return  # "Wczytaj plik tekstowy automatycznie"
shown=$(popups)
type_text "$work/files/sample.txt"
wait_popup "$shown"
sleep 0.5
screenshot list
keys Return
wait_gone '"Open"' "the open dialog"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended on Return in the list of a name typed in full"
expect_pane $'text\tfirst line'
open_dialog Return
shown=$(popups)
type_text "$work/files/pic"
wait_popup "$shown"
sleep 0.5
keys Down
sleep 0.3
keys Return
wait_gone '"Open"' "the open dialog"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended on Return in the list of a name picked with Down"
expect_pane $'text\tpicked first'

# A missing file: the error box, closed by Return; the main window active
# again, never demanding attention.
open_dialog Return
type_text "$work/files/missing.txt"
keys Return
wait_window '^true false .* "velmora" ' "the error box" >/dev/null
sleep 0.5
screenshot box
if windows | grep -E '^[a-z]+ true '; then fail "a window demands attention while the box is up"; fi
keys Return
wait_gone '"velmora"' "the error box"
wait_window '^true false .* "Velmora" ' "the main window active again" >/dev/null

keys alt+w
stop_program "Alt+W"
echo "end to end on KWin: passed"
