#!/usr/bin/env bash
# Starts the built program natively on Wayland and drives it as a user would.
#
# sway's headless backend, as an ordinary user (sway refuses root's rights),
# with no XWayland; the keyboard is a virtual one (wtype, over the virtual
# keyboard protocol sway implements), sway's window tree (swaymsg) tells what
# is on screen, grim takes screenshots through the compositor:
# - with WAYLAND_DISPLAY set, no DISPLAY and QT_QPA_PLATFORM unset, the program
#   starts on Qt's Wayland plugin and writes nothing on standard error;
# - its application id is the desktop entry's id, in the client's protocol log
#   (WAYLAND_DEBUG=client) and in sway's tree; the window shows the built-in
#   picture;
# - a text file loads through the menu and the dialog (the pane's text read
#   back through the clipboard); a missing file shows the error box titled with
#   the application title, whose Ctrl+C copies its message;
# - over ten such boxes the main window is never marked urgent, and the
#   program asks for no activation while a box is up;
# - Alt+W ends it with exit code 0;
# - made floating, its client area measures 870 x 480: sway draws the frame and
#   does not tell the program its size; SIGTERM ends it with 0.
# weston's headless backend (Debian's weston has no virtual keyboard, so the
# program is only started there): weston draws no frame, Qt draws its own, and
# frame and client together measure 870 x 480 from the window's first picture
# on; SIGTERM ends it with 0.
#
# Screenshots are kept in $VELMORA_SCREENSHOTS when that names a folder.
set -euo pipefail
binary=$(realpath "${1:?usage: wayland.sh path/to/velmora}")
. "$(dirname "$0")/session.sh"

start_bus session DBUS_SESSION_BUS_ADDRESS

cat >"$work/sway.conf" <<'EOF'
output HEADLESS-1 resolution 1280x1024
xwayland disable
default_border normal
EOF
chmod 644 "$work/sway.conf"
spawn "$work/sway.log" "$work/sway.err" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/sway.conf"
sway_pid=$!
for _ in $(seq 100); do
  SWAYSOCK=$(compgen -G "$work/run/sway-ipc.*.sock" | head -n 1) || true
  socket=$(compgen -G "$work/run/wayland-[0-9]" | head -n 1) || true
  [ -n "$SWAYSOCK" ] && [ -n "$socket" ] && break
  sleep 0.1
done
[ -n "$SWAYSOCK" ] && [ -n "$socket" ] || { cat "$work/sway.err" >&2; fail "sway did not start"; }
WAYLAND_DISPLAY=$(basename "$socket")

# sway's windows, one a line: id type focused urgent app_id x y width height
# (the client area on screen) "name".
windows() {
  session swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("type") in ("con", "floating_con") and node.get("pid"):
        rect, client = node["rect"], node["window_rect"]
        print(node["id"], node["type"], node["focused"], node["urgent"], node.get("app_id"),
              rect["x"] + client["x"], rect["y"] + client["y"], client["width"], client["height"],
              json.dumps(node["name"]))
    for child in (node.get("nodes") or []) + (node.get("floating_nodes") or []):
        walk(child)
walk(json.load(sys.stdin))' 2>/dev/null || true
}
# Waits until a window line matches; prints it.
wait_window() {
  local line
  for _ in $(seq 300); do
    line=$(windows | grep -E "$1" | head -n 1) || true
    [ -n "$line" ] && { echo "$line"; return; }
    sleep 0.2
  done
  fail "no window for $2"
}
wait_gone() {
  for _ in $(seq 300); do windows | grep -qE "$1" || return 0; sleep 0.2; done
  fail "$2 stayed"
}
keys() { session wtype "$@"; }
clipboard() { session timeout 10 wl-paste --no-newline 2>/dev/null || true; }
# One pixel of the screen, as "red green blue", through the compositor.
pixel() {
  session grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tu1
}
screenshot() {
  session grim "$work/out/$1.png"
  keep_screenshot "$work/out/$1.png"
}

# A keyboard that stays in the seat all along (up to 10 minutes), so that the
# program binds it at start and no key is lost while a new one arrives.
spawn /dev/null "$work/keyboard.err" wtype -s 600000
keyboard_pid=$!

main_window='"Velmora"$'
start_program() {
  spawn "$work/app.out" "$work/app.err" WAYLAND_DEBUG=client "$work/bin/velmora"
  app_pid=$!
  main=$(wait_window "^[0-9]+ .* $main_window" "the program's window")
}

start_program
grep -qF "xdg_toplevel@" "$work/app.err" || fail "the program is not a Wayland client"
grep -qE "set_app_id\(\"$app_id\"\)" "$work/app.err" || fail "the window's application id is not $app_id"
read -r _ _ _ _ tree_id x y _ _ _ <<<"$main"
[ "$tree_id" = "$app_id" ] || fail "sway knows the window as $tree_id, not $app_id"
sleep 1
screenshot start
# The built-in picture (a dark purple sky above, green grass below).
read -r -a sky <<<"$(pixel $((x + 166)) $((y + 100)))"
read -r -a grass <<<"$(pixel $((x + 20)) $((y + 400)))"
((sky[2] > sky[1] && sky[0] > sky[1] && sky[0] + sky[1] + sky[2] < 400)) || fail "the sky is ${sky[*]}"
((grass[1] > grass[0] && grass[1] > grass[2])) || fail "the grass is ${grass[*]}"

# Opens the dialog of a command of the "Plik" menu by its access key.
open_dialog() {
  keys -M alt p -m alt
  sleep 0.5
  keys -k "$1"
  wait_window '^[0-9]+ floating_con True .* "Open"$' "the open dialog" >/dev/null
  sleep 0.5
}
answer_dialog() {
  keys "$1"
  keys -k Return
  wait_gone '"Open"$' "the open dialog"
}

# A real file: the pane shows it, no box comes.
open_dialog Return  # "Wczytaj plik tekstowy automatycznie"
answer_dialog "$work/files/sample.txt"
sleep 1
screenshot loaded
windows | grep -q ' floating_con ' && fail "a window came after a readable file"
keys -M ctrl a c -m ctrl
sleep 0.5
[[ $(clipboard) == "first line"*"second line"* ]] || fail "the pane does not show the file: $(clipboard)"

# Missing files, ten times: the error box, no urgency.
box_window='^[0-9]+ floating_con True False '"$app_id"' .* "velmora"$'
for i in $(seq 10); do
  open_dialog Return
  answer_dialog "$work/files/missing$i.txt"
  wait_window "$box_window" "a missing file" >/dev/null
  sleep 0.5
  if [ "$i" -eq 1 ]; then
    screenshot box
    keys -M ctrl c -m ctrl
    sleep 0.5
    expected="Cannot open file \"$work/files/missing1.txt\". No such file or directory."
    [ "$(clipboard)" = "$expected" ] || fail "the box's Ctrl+C copied: $(clipboard)"
  fi
  if windows | grep -E '^[0-9]+ [a-z_]+ [A-Za-z]+ True '; then fail "a window is marked urgent while box $i is up"; fi
  keys -k Return
  wait_gone ' floating_con ' "the error box"
  wait_window "^[0-9]+ con True False .* $main_window" "the main window active again" >/dev/null
done

# While a box is up, no activation is asked for; between a dialog and the box
# after it, at most once.
python3 - "$work/app.err" <<'EOF' || fail "activation asked for at the wrong time (above)"
import re, sys
titles, boxes, since_dialog, bad = {}, set(), None, []
for line in open(sys.argv[1], errors="replace"):
    request = re.search(r"-> (xdg_toplevel|xdg_activation_v1)@(\d+)\.(\w+)\((.*)\)", line)
    if not request:
        continue
    kind, ident, name, args = request.groups()
    if kind == "xdg_toplevel" and name == "set_title":
        titles[ident] = args
        if args == '"velmora"':
            boxes.add(ident)
            if since_dialog is not None and since_dialog > 1:
                bad.append(f"{since_dialog} requests between the dialog and a box")
            since_dialog = None
    elif kind == "xdg_toplevel" and name == "destroy":
        boxes.discard(ident)
        if titles.pop(ident, None) == '"Open"':
            since_dialog = 0
    elif kind == "xdg_activation_v1" and name == "get_activation_token":
        if boxes:
            bad.append("asked while a box is up: " + line.strip())
        if since_dialog is not None:
            since_dialog += 1
for b in bad:
    print(b, file=sys.stderr)
sys.exit(1 if bad else 0)
EOF

keys -M alt w -m alt
stop_program "Alt+W"

# Floating, as a user may have sway show it: the client area is 870 x 480.
session swaymsg "for_window [app_id=\"$app_id\"] floating enable" >/dev/null
start_program
read -r _ type _ _ _ _ _ width height _ <<<"$(wait_window "^[0-9]+ floating_con .* $main_window" "the floating window")"
sleep 1
read -r _ type _ _ _ _ _ width height _ <<<"$(windows | grep -E "$main_window")"
[ "$type $width $height" = "floating_con 870 480" ] || fail "the floating window's client is ${width}x$height"
screenshot floating
kill -TERM "$app_pid"
stop_program SIGTERM
kill "$keyboard_pid" "$sway_pid"
wait "$sway_pid" 2>/dev/null || true

# weston: Qt draws the frame there, so it knows it: frame and client measure
# 870 x 480 together, the client alone less.
rm -rf "$work/run" && mkdir -m 700 "$work/run" && chown "$user:" "$work/run"
spawn "$work/weston.log" "$work/weston.err" weston --backend=headless-backend.so --width=1280 --height=1024 \
  --socket=wayland-weston --idle-time=0
weston_pid=$!
for _ in $(seq 100); do [ -S "$work/run/wayland-weston" ] && break; sleep 0.1; done
[ -S "$work/run/wayland-weston" ] || { cat "$work/weston.err" >&2; fail "weston did not start"; }
WAYLAND_DISPLAY=wayland-weston
spawn "$work/app.out" "$work/app.err" WAYLAND_DEBUG=client "$work/bin/velmora"
app_pid=$!
geometry=
for _ in $(seq 300); do
  geometry=$(grep -oE 'xdg_surface@[0-9]+\.set_window_geometry\([0-9, ]+\)' "$work/app.err" | tail -n 1) || true
  [[ $geometry == *"(0, 0, 870, 480)" ]] && break
  sleep 0.2
done
[[ $geometry == *"(0, 0, 870, 480)" ]] || fail "under weston the window's frame is not 870 x 480: $geometry"
# From its first picture on: a compositor may place the window by that one.
geometry=$(grep -oE 'xdg_surface@[0-9]+\.set_window_geometry\([0-9, ]+\)' "$work/app.err" | head -n 1)
[[ $geometry == *"(0, 0, 870, 480)" ]] || fail "under weston the window's first frame was not 870 x 480: $geometry"
grep -qF "set_app_id(\"$app_id\")" "$work/app.err" || fail "under weston the application id is not $app_id"
# The frame came from the client: a decoration beside the client area.
grep -qF 'zxdg_decoration_manager_v1' "$work/app.err" && fail "weston offered server-side decorations"
sleep 1
kill -TERM "$app_pid"
stop_program "SIGTERM under weston"

echo "end to end on Wayland: passed"
