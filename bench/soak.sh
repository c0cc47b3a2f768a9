#!/usr/bin/env bash
# Soak runs through the window on the offscreen platform.
# 1. 2,000 loads of mixed good and broken files: resident memory every 100
#    loads must stay flat, and no descriptor or thread may stay behind.
# 2. 200 loads of one 100 MB text file, whole-text and reversed in turn:
#    resident memory after the last load within 10 % of that after the first,
#    no thread and no descriptor left behind.
#   bench/soak.sh [build-dir] [loads]
set -euo pipefail
build=${1:-build/release}
loads=${2:-2000}
here=$(cd "$(dirname "$0")/.." && pwd)
files=()
for kind in bitmap jpeg icon emf wmf; do
  for f in "$here"/fuzz/corpus/$kind/*; do
    case $kind in jpeg) ext=jpg ;; bitmap) ext=bmp ;; icon) ext=ico ;; *) ext=$kind ;; esac
    copy=$(mktemp --suffix=".$ext"); cp "$f" "$copy"; files+=("$copy")
  done
done
for f in "$here"/fuzz/corpus/text/* "$here"/fuzz/corpus/reversed/*; do
  copy=$(mktemp --suffix=.txt); cp "$f" "$copy"; files+=("$copy")
done
big=$(mktemp --suffix=.txt)
trap 'rm -f "${files[@]}" "$big"' EXIT
echo "== $loads loads of ${#files[@]} mixed files"
"$build/bench/velmora_soak" "$loads" "${files[@]}"

# About 50 bytes a line, LF-only ASCII, 100 MB.
python3 - "$big" <<'PY'
import sys
line = b"the quick brown fox jumps over the lazy dog 0123\n"
open(sys.argv[1], "wb").write(line * (100 * 1024 * 1024 // len(line)))
PY
echo "== 200 loads of a 100 MB text file, whole-text and reversed in turn; load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/velmora_soak" --resident-within 10 200 "$big"
