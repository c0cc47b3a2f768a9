#!/usr/bin/env bash
# The two text loads against `tac` on the same file in the same run: the
# whole-text load and the reversed load, each timed from Enter in the file
# dialog to the program idle with the text painted, and the growth of the
# process's peak memory (VmHWM) during the whole-text load against the file.
#   bench/text_load.sh [build-dir] [rounds]     (default build/release, 5)
# Every round times tac and both loads one after another on each file; the
# ratios are taken inside a round, and their spread over the rounds is printed
# for the 100 MB file with the goals they are held to.
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
timer=$build/bench/velmora_command_timer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C

source "$(dirname "$0")/timing.sh"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)," \
  "transparent huge pages $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown)"
for mb in 1 10 100; do
  file=$work/text_$mb.txt
  make_text_file "$file" "$mb"
  bytes=$(stat -c %s "$file")
  echo "== $mb MB: $bytes bytes, $(wc -l <"$file") lines; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  : >"$work/whole" >"$work/reversed" >"$work/memory"
  for round in $(seq "$rounds"); do
    tac_s=$(seconds tac "$file")
    whole=$("$timer" text "$file" 2>/dev/null)
    reversed=$("$timer" reversed "$file" 2>/dev/null)
    whole_s=$(awk '{ print $2 }' <<<"$whole")
    growth=$(sed -E 's/.*peak growth ([0-9.]+) MB.*/\1/' <<<"$whole")
    reversed_s=$(awk '{ print $2 }' <<<"$reversed")
    ratio "$whole_s" "$tac_s" >>"$work/whole"
    ratio "$reversed_s" "$tac_s" >>"$work/reversed"
    ratio "$growth * 1048576" "$bytes" >>"$work/memory"
    printf "round %d: tac %.3f s | %s | %s\n" "$round" "$tac_s" "$whole" "$reversed"
  done
  echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "whole-text load / tac      $(spread <"$work/whole")"
  echo "reversed load / tac        $(spread <"$work/reversed")"
  echo "peak growth (whole) / file $(spread <"$work/memory")"
done
echo "goals for 100 MB: whole-text load at most 1.0 x tac, reversed load at most 2.5 x tac," \
  "peak growth at most 1.5 x the file"
