# What the end-to-end scripts on Wayland share: an ordinary user (a compositor
# refuses root's rights, and the program must run as a user does), a session
# of its own that holds nothing of the caller's environment, its buses, the
# program copied where that user can read it, and its end. Sourced by a
# script that has set `binary`; it sets `work`, `user`, `fail` and the helpers
# below. Everything started through `spawn` runs in a process group of its
# own, which is ended at exit with all that it started.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
app_id=org.velmora.velmora
# What WAYLAND_DEBUG writes: "[time] request or event".
protocol_line='^\[ *[0-9]+\.[0-9]+\] '

work=$(mktemp -d)
chmod 755 "$work"
spawned=()
end_session() {
  local pid
  for pid in "${spawned[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for _ in $(seq 30); do
    local alive=
    for pid in "${spawned[@]}"; do kill -0 -- "-$pid" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for pid in "${spawned[@]}"; do kill -KILL -- "-$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap end_session EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.err" ] && grep -vE "$protocol_line" "$work/app.err" | tail -n 30 >&2
  exit 1
}

# The ordinary user: made once for the tests that must not have root's rights.
# What it runs is copied where it can read it, wherever the project lies.
if [ "$(id -u)" -eq 0 ]; then
  user=$("$here/../../scripts/test-user.sh")
  as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
else
  user=$(id -un)
  as_user=()
fi
mkdir -p "$work/bin" "$work/files" "$work/home" "$work/run" "$work/out"
cp "$binary" "$work/bin/velmora"
# The picture decoder the program finds beside itself.
if [ -x "$(dirname "$binary")/velmora-decoder" ]; then cp "$(dirname "$binary")/velmora-decoder" "$work/bin/"; fi
cp "$here/accessible_text.py" "$here/fake_input.py" "$here/gnome_shell.py" "$here/kwin.py" "$work/bin/"
chmod 755 "$work/bin" "$work/files" "$work/bin/"*
chown "$user:" "$work/home" "$work/run" "$work/out"
chmod 700 "$work/run"
printf 'first line\r\nsecond line\n' >"$work/files/sample.txt"
chmod 644 "$work/files/sample.txt"
# A sanitizer build checks everything but leaks here: Qt's Wayland plugin
# leaves protocol objects and the clipboard's data to the end of the process.
# The window tests and the X11 run look for the program's own leaks.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The session: nothing of the caller's environment, no X display. `session`
# runs a command in it; `spawn OUT ERR command...` starts one in the
# background, in a process group of its own, whose process $! then is.
unset WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
session_command() {
  command=("${as_user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
    ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK}
    ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS}
    ${DBUS_SYSTEM_BUS_ADDRESS:+DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS} ASAN_OPTIONS="$asan" "$@")
}
session() { session_command "$@"; "${command[@]}"; }
spawn() {
  local out=$1 err=$2
  shift 2
  session_command "$@"
  setsid "${command[@]}" >"$out" 2>"$err" &
  spawned+=($!)
}

# A bus of the user's own, started as a desktop session starts it, its address
# in the variable named $2: the session's bus, and where a desktop needs one
# of the system's own (GNOME Shell), a second one standing in for it.
start_bus() {
  local name=$1
  spawn "$work/$name.out" "$work/$name.err" dbus-daemon --session --nofork --print-address=1
  for _ in $(seq 100); do [ -s "$work/$name.out" ] && break; sleep 0.1; done
  [ -s "$work/$name.out" ] || { cat "$work/$name.err" >&2; fail "the $name bus did not start"; }
  printf -v "$2" '%s' "$(head -n 1 "$work/$name.out")"
}

# Waits until the program has ended after $1 (what ended it), then checks its
# exit code and that it wrote nothing on standard error but protocol lines.
stop_program() {
  local code=0
  for _ in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end on $1"
  wait "$app_pid" || code=$?
  app_pid=
  [ "$code" -eq 0 ] || fail "exit code $code after $1"
  if grep -vE "$protocol_line" "$work/app.err"; then fail "the program wrote the above on standard error"; fi
}

# How many popups (menus, the open dialog's list of completions) the program
# has asked for so far, from its protocol log; waits until more than $1 came.
popups() { grep -cE 'xdg_surface@[0-9]+\.get_popup\(' "$work/app.err" || true; }
wait_popup() {
  for _ in $(seq 150); do (($(popups) > $1)) && return; sleep 0.1; done
  fail "no list of completions came"
}

# Kept in $VELMORA_SCREENSHOTS too, when that names a folder.
keep_screenshot() {
  if [ -n "${VELMORA_SCREENSHOTS:-}" ]; then cp "$1" "$VELMORA_SCREENSHOTS/"; fi
}

# The text pane as a screen reader finds it over AT-SPI: its role and its
# first line ("role<TAB>line"), read again until it is $1 or ten seconds pass.
expect_pane() {
  local read=
  for _ in $(seq 40); do
    read=$(session timeout 20 "$work/bin/accessible_text.py" velmora 2>/dev/null) || true
    [ "$read" = "$1" ] && return
    sleep 0.25
  done
  fail "a screen reader reads the pane as \"$read\", not \"$1\""
}
