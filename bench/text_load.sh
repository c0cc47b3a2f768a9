#!/usr/bin/env bash
# Times the whole-text and the reversed load from the menu command to the text
# painted in the pane, with peak memory, against `cat` and `tac | rev` on the
# same generated files in the same run.
#   bench/text_load.sh [build-dir]     (default build/release)
# Each load runs six times per file; report the spread.
set -euo pipefail
build=${1:-build/release}
timer=$build/bench/velmora_command_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
secs() { echo "$2 - $1" | bc; }

for mb in 1 10 100; do
  file=$work/text_$mb.txt
  # About 50 bytes a line, LF-only ASCII.
  python3 - "$file" "$mb" <<'PY'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
line = b"the quick brown fox jumps over the lazy dog 0123\n"
with open(path, "wb") as f:
    n = mb * 1024 * 1024 // len(line)
    f.write(line * n)
PY
  t0=$(now); cat "$file" >/dev/null; t1=$(now)
  t2=$(now); tac "$file" | rev >/dev/null; t3=$(now)
  echo "== ${mb} MB ($(wc -l <"$file") lines)"
  echo "cat            $(secs "$t0" "$t1") s"
  echo "tac | rev      $(secs "$t2" "$t3") s"
  # Three rounds, the two loads in turn: a shared machine's noise shows as the
  # spread, and neither load always follows the other.
  for round in 1 2 3; do
    "$timer" text "$file"
    "$timer" reversed "$file"
    "$timer" reversed "$file"
    "$timer" text "$file"
  done 2>/dev/null
done
