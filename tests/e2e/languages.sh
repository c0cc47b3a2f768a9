#!/usr/bin/env bash
# The system's parts of the window in the user's language, as a screen reader
# reads them (AT-SPI): under LANG=pl_PL.UTF-8 and de_DE.UTF-8 the open dialog's
# buttons and folder label and the text pane's context menu are Qt's
# translations, with the keys beside the entries; in the C locale they are
# English. The program's own menu stays Polish in every language.
# Needs a session bus (the test runs under dbus-run-session), whose AT-SPI bus
# the program joins.
set -euo pipefail
binary=$(realpath "${1:?usage: languages.sh path/to/velmora}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run under dbus-run-session"

. "$here/common.sh"
start_display 1280x1024
start_openbox
app_name=$(basename "$binary")

# locale | the dialog's Open and Cancel buttons and its folder label | the
# context menu's entries that a selection and a filled clipboard enable
cases=(
  "pl_PL.UTF-8|Otwórz|Anuluj|Szukaj w:|Wytnij	Ctrl+X|Skopiuj	Ctrl+C|Wklej	Ctrl+V|Usuń"
  "de_DE.UTF-8|Öffnen|Abbrechen|Suchen in:|Ausschneiden	Strg+X|Kopieren	Strg+C|Einfügen	Strg+V|Löschen"
  "C|Open|Cancel|Look in:|Cut	Ctrl+X|Copy	Ctrl+C|Paste	Ctrl+V|Delete"
)

for case in "${cases[@]}"; do
  IFS='|' read -r locale open cancel look_in cut copy paste delete <<<"$case"
  mkdir -p "$work/home"
  start_velmora HOME="$work/home" LANG="$locale" LANGUAGE= LC_ALL= LC_MESSAGES= QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

  # The dialog, read from the tree while it is up; the menu bar is there too.
  # The program joins the accessibility bus as it starts, and a slow build
  # takes a while to tell it about the dialog: read again until all is there.
  open_dialog Return
  expected=("push button	$open" "push button	$cancel" "label	$look_in" "menu item	Plik" "menu item	Wyjście")
  for attempt in $(seq 40); do
    timeout 60 "$here/accessible_names.py" "$app_name" "push button" label "menu item" >"$work/tree.txt" || true
    missing=
    for line in "${expected[@]}"; do grep -qxF "$line" "$work/tree.txt" || { missing=$line; break; }; done
    [ -z "$missing" ] && break
    sleep 0.5
  done
  [ -z "$missing" ] || { echo "read:" >&2; cat "$work/tree.txt" >&2; fail "under $locale no \"$missing\""; }
  xdotool key Escape
  sleep 0.5

  # The context menu is a popup, outside the tree: its entries are read as
  # the keyboard moves through them, from the focus events.
  activate_main
  xdotool key ctrl+a ctrl+c
  "$here/accessible_focus.py" "$app_name" 10 >"$work/focus.txt" &
  listener=$!
  for _ in $(seq 100); do grep -q listening "$work/focus.txt" && break; sleep 0.1; done
  read -r x y w h < <(client_geometry)
  xdotool mousemove $((x + 600)) $((y + 150)) click 3
  timeout 30 bash -c "until xdotool search --onlyvisible --class '$app_name' 2>/dev/null | grep -qvx '$main'; do sleep 0.2; done" ||
    fail "no context menu under $locale"
  sleep 0.5
  for _ in 1 2 3 4; do xdotool key Down; sleep 0.3; done
  xdotool key Escape
  wait "$listener" || true
  entries=$(grep -P '^menu item\t' "$work/focus.txt" | cut -f2- | head -n 4)
  expected=$(printf '%s\n' "$cut" "$copy" "$paste" "$delete")
  [ "$entries" = "$expected" ] || { cat "$work/focus.txt" >&2; fail "under $locale the context menu read: $entries"; }

  stop_velmora
  echo "$locale: the dialog and the context menu as expected"
done
echo "languages: passed"
