# What the end-to-end scripts share: a display with a window manager, the
# program started on it, its frame measured, and the menu, dialog and error
# box driven with xdotool. Sourced; the caller sets `binary`, `work` and
# `fail`, and kills what it started through the *_pid variables.

e2e_dir=$(dirname "${BASH_SOURCE[0]}")

# Xvfb of the given size on a free display, with openbox's default theme.
# -noreset: by default the server resets when its last client leaves, and a
# program that connects during that reset loses its connection at start.
start_display() {
  local size=$1
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$work/display")
  unset QT_QPA_PLATFORM
}

# The window manager keeps its own home.
start_openbox() {
  local wm_home=$work/wm-home
  mkdir -p "$wm_home"
  HOME=$wm_home XDG_CONFIG_HOME=$wm_home/.config XDG_CACHE_HOME=$wm_home/.cache XDG_DATA_HOME=$wm_home/.local/share \
    openbox "$@" >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
}

# Starts the program with the given environment assignments before it and
# waits for its main window (`main`).
start_velmora() {
  env "$@" "$binary" >"$work/app.log" 2>&1 &
  app_pid=$!
  main=
  for _ in $(seq 300); do
    main=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n 1) || true
    [ -n "$main" ] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$main" ] || fail "no window titled Velmora"
  sleep 1  # the frame settles
}

# Ends the program by SIGTERM (the normal close) and checks its exit code.
stop_velmora() {
  kill -TERM "$app_pid"
  local code=0
  wait "$app_pid" || code=$?
  [ "$code" -eq 0 ] || fail "exit code $code after SIGTERM"
}

# The client area's place and size: "X Y WIDTH HEIGHT".
client_geometry() {
  xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# Outer frame: the client's place and size plus the frame extents the window
# manager announces.
outer_frame() {
  local extents l r t b x y w h
  read -r x y w h <<<"$(client_geometry)"
  extents=$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
  IFS=', ' read -r l r t b <<<"$extents"
  echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t)) (extents $l,$r,$t,$b)"
}

# xdotool matches names without regard to case, so the error box ("velmora")
# is told from the main window ("Velmora") by its id.
other_windows() { xdotool search --onlyvisible --name '^velmora$' 2>/dev/null | grep -vx "$main" || true; }
activate_main() { xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"; }

# Opens the dialog of a command of the "Plik" menu by its access key.
open_dialog() {
  activate_main
  xdotool key --clearmodifiers alt+p
  sleep 0.5
  xdotool key "$1"
  timeout 60 bash -c "until xdotool search --onlyvisible --class velmora 2>/dev/null | grep -qv \"^$main\$\"; do sleep 0.2; done" \
    || fail "the open dialog did not appear"
  sleep 0.5
}
answer_dialog() {
  xdotool type --delay 5 "$1"
  xdotool key Return
}
wait_box() {
  box=
  for _ in $(seq 300); do box=$(other_windows | head -n 1); [ -n "$box" ] && return; sleep 0.2; done
  fail "no error box for $1"
}
close_box() {
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
}
