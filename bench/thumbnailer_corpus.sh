#!/usr/bin/env bash
# The thumbnailer over the fuzzers' seed pictures, as a file manager runs it
# (one process a file, 256 pixels), beside another build of it in the same
# run, in turns: the median time of a file and the sum over the corpus.
#   bench/thumbnailer_corpus.sh [thumbnailer] [other thumbnailer] [rounds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
one=$(realpath "${1:-build/release/velmora-thumbnailer}")
other=$(realpath "${2:?usage: thumbnailer_corpus.sh THIS OTHER [ROUNDS]}")
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=("$here"/../fuzz/corpus/{bitmap,icon,jpeg,emf,wmf}/*)
# Prints each file's seconds, one a line.
time_all() {
  for f in "${files[@]}"; do
    start=$(date +%s%N)
    "$1" 256 "$f" "$work/out.png" 2>/dev/null || true
    end=$(date +%s%N)
    echo $((end - start))
  done
}
median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.1f ms", a[int((NR + 1) / 2)] / 1e6 }'; }
sum() { awk '{ s += $1 } END { printf "%.2f s", s / 1e9 }'; }
for round in $(seq "$rounds"); do
  time_all "$one" >"$work/one.$round"
  time_all "$other" >"$work/other.$round"
  this_median=$(median <"$work/one.$round")
  this_all=$(sum <"$work/one.$round")
  other_median=$(median <"$work/other.$round")
  other_all=$(sum <"$work/other.$round")
  echo "round $round, ${#files[@]} files: this build median $this_median, all $this_all;" \
    "the other median $other_median, all $other_all"
done
