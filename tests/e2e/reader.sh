#!/usr/bin/env bash
# The text pane as a screen reader reads it over AT-SPI, on Xvfb with openbox:
# - a file loaded through the open dialog: the pane's text changes are told
#   before the pane has the focus back (a reader told of the focus first takes
#   the load for text typed into the focused pane, and reads it out);
# - a wrapped line is read a row at a time: GetTextAtOffset with the line
#   boundary gives, at every place of the line, the row holding it, and the
#   rows follow each other to make the line;
# - after Down the line at the caret is the row the caret went to, not the
#   whole line again.
# Needs a session bus (the test runs under dbus-run-session), whose AT-SPI bus
# the program joins.
set -euo pipefail
binary=$(realpath "${1:?usage: reader.sh path/to/velmora}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${listener:-}" "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log" >&2; exit 1; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fail "no session bus: run under dbus-run-session"

. "$here/common.sh"
start_display 1280x1024
start_openbox
app_name=$(basename "$binary")

# A short line, a line of about 500 characters (several rows of the pane), a
# short line.
python3 - "$work/long.txt" <<'PY'
import sys
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu ").split()
line = " ".join(words * 3)
open(sys.argv[1], "w").write("First short line.\n" + line + "\nLast line here.\n")
PY

# The load, as a screen reader hears it: the focus events of the menu and the
# dialog (named), the text changes, and the pane's focus (a text without a name).
# The listener is there before the program, as a screen reader runs before the
# programs it reads: Qt's bridge learns of the listeners already registered
# when it joins the bus, while one registered as it joins may go unseen (under
# load the program then tells nothing at all).
"$here/accessible_reader.py" listen "$app_name" 90 >"$work/heard.txt" &
listener=$!
for _ in $(seq 100); do grep -q listening "$work/heard.txt" && break; sleep 0.1; done
grep -q listening "$work/heard.txt" || fail "the listener did not start"

mkdir -p "$work/home"
start_velmora HOME="$work/home" LANG=C.UTF-8 LANGUAGE= LC_ALL= QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Alt, then P a moment later, as a person presses them: with anyone listening
# on the accessibility bus, Qt's bridge holds each key until the bus's registry
# has answered for it, while Alt+P opens the menu at once; an Alt held back
# that long reaches the open menu, and closes it.
activate_main
xdotool keydown Alt_L sleep 0.2 key p sleep 0.1 keyup Alt_L
sleep 0.5
xdotool key Return  # "Wczytaj plik tekstowy automatycznie"
timeout 60 bash -c "until xdotool search --onlyvisible --class '$app_name' 2>/dev/null | grep -qvx '$main'; do sleep 0.2; done" ||
  fail "the open dialog did not appear"
sleep 0.5
answer_dialog "$work/long.txt"
for _ in $(seq 100); do
  grep -q '^insert [0-9]\{3\}' "$work/heard.txt" && grep -qP '^focused text\t$' "$work/heard.txt" && break
  sleep 0.2
done
sleep 1
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
[ -z "$(other_windows)" ] || fail "an error box came for the file"
python3 - "$work/heard.txt" <<'PY' || { cat "$work/heard.txt" >&2; fail "the load's text was not told before the pane's focus"; }
import re, sys
heard = open(sys.argv[1]).read().splitlines()
dialog = max(i for i, line in enumerate(heard) if re.match(r"focused .*\t.+", line))
inserted = next(i for i, line in enumerate(heard) if i > dialog and re.match(r"insert \d{3}", line))
focus = next(i for i, line in enumerate(heard) if i > dialog and line == "focused text\t")
sys.exit(0 if inserted < focus else 1)
PY
echo "the load's text came before the pane's focus"

# Every place of the long line reads the row holding it.
"$here/accessible_reader.py" rows "$app_name" >"$work/rows.txt" || { cat "$work/rows.txt" >&2; fail "the line is not read a row at a time"; }
echo "the long line read as $(wc -l <"$work/rows.txt") rows"

# Ctrl+Home, then Down twice: the caret on the long line's second row, which
# is what is read there.
activate_main
xdotool key ctrl+Home Down Down
sleep 0.5
read -r caret start end text < <("$here/accessible_reader.py" caret "$app_name")
read -r row_start row_end row_text < <(sed -n 2p "$work/rows.txt")
[ "$start $end" = "$row_start $row_end" ] && [ "$caret" = "$start" ] ||
  fail "after Down the line read at the caret ($caret) is $start-$end \"$text\", not the second row $row_start-$row_end"
echo "after Down the caret's line is the second row: $text"

# Qt's bridge keeps a copy of each key it has asked the bus's registry about
# until the registry answers, and a program ended before that leaves the copy
# unfreed, which the sanitizers' run reports: on a loaded machine the answer
# to the last keys may take a while.
sleep 2
stop_velmora
echo "reader: passed"
