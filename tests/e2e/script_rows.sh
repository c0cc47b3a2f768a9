#!/usr/bin/env bash
# Rows of the world's scripts as a user copies them. With Noto's script fonts
# installed, a file of one long line (emoji sequences, flags, stacked accents,
# Hangul jamo, Devanagari, Thai, Arabic, Hebrew, between blanks now and then)
# loads into the pane; each row, taken by Home, Shift+End and Ctrl+C and left
# by Right, starts where a character a user sees starts: never on a combining
# mark, a joiner, a skin tone, a vowel or final jamo, or the second half of a
# flag, and never after a joiner. The rows together are the line.
set -euo pipefail
binary=$(realpath "${1:?usage: script_rows.sh path/to/velmora}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -n 30 "$work/app.log" >&2; exit 1; }

[ -n "$(fc-list 'Noto Sans Devanagari')" ] || fail "Noto's script fonts are not installed (fonts-noto-core)"

python3 - "$work/scripts.txt" <<'PY'
import sys
parts = ["👨‍👩‍👧‍👦", "🇵🇱🇯🇵", "e\u0301\u0323", "\u1100\u1161\u11A8", "हिन्दी", "ภาษาไทย", "👍🏽", "العربية", "שָׁלוֹם"]
line = "".join(parts[i % len(parts)] + (" " if i % 3 == 0 else "") for i in range(450))
open(sys.argv[1], "w", encoding="utf-8", newline="").write(line)
PY

. "$here/common.sh"
start_display 1280x1024
start_openbox
mkdir -p "$work/home"
start_velmora HOME="$work/home" LANG=pl_PL.UTF-8 LANGUAGE= LC_ALL=
open_dialog Return  # "Wczytaj plik tekstowy automatycznie"
answer_dialog "$work/scripts.txt"
sleep 1.5
[ -z "$(other_windows)" ] || fail "an error box came for the file"

# Into the text pane (x 328-853 of the client), to the text's start.
info=$(xwininfo -id "$main")
cx=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
cy=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
activate_main
xdotool mousemove $((cx + 500)) $((cy + 150)) click 1
sleep 0.3
xdotool key ctrl+Home

mkdir -p "$work/rows"
size=$(stat -c %s "$work/scripts.txt")
copied=0
for i in $(seq 400); do
  xdotool key Home shift+End ctrl+c
  sleep 0.15
  xclip -o -selection clipboard >"$work/rows/$(printf %04d "$i")" 2>/dev/null || true
  copied=$((copied + $(stat -c %s "$work/rows/$(printf %04d "$i")")))
  ((copied < size)) || break
  xdotool key Right
done
((copied == size)) || fail "the rows copied hold $copied bytes, the line $size"

python3 - "$work/scripts.txt" "$work/rows" <<'PY' || fail "a row starts inside a character"
import os, sys, unicodedata
line = open(sys.argv[1], encoding="utf-8").read()
names = sorted(os.listdir(sys.argv[2]))
rows = [open(os.path.join(sys.argv[2], n), encoding="utf-8").read() for n in names]
if "".join(rows) != line:
    sys.exit("the rows together are not the line")
if len(rows) < 8:
    sys.exit(f"only {len(rows)} rows: the line did not wrap as it should")

def continues(c):
    # What never begins a character a user sees.
    o = ord(c)
    return (unicodedata.category(c) in ("Mn", "Mc", "Me") or o == 0x200D or 0x1F3FB <= o <= 0x1F3FF
            or 0x1160 <= o <= 0x11FF or 0xFE00 <= o <= 0xFE0F)

bad = 0
at = 0
for k, row in enumerate(rows):
    if k > 0:
        before = line[:at]
        flags = 0
        for c in reversed(before):
            if 0x1F1E6 <= ord(c) <= 0x1F1FF:
                flags += 1
            else:
                break
        cut = continues(row[0]) or before.endswith("\u200D") or (flags % 2 == 1 and 0x1F1E6 <= ord(row[0]) <= 0x1F1FF)
        if cut:
            bad += 1
            print(f"row {k} starts inside a character: {row[:8]!r} after {before[-8:]!r}")
    at += len(row)
sys.exit(1 if bad else 0)
PY
echo "script rows: $(ls "$work/rows" | wc -l) rows, none starts inside a character"
