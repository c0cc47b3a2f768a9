#!/usr/bin/env bash
# 2,000 loads of mixed good and broken files through the window on the offscreen
# platform; resident memory every 100 loads must stay flat, and no descriptor
# may stay open.   bench/soak.sh [build-dir] [loads]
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
trap 'rm -f "${files[@]}"' EXIT
"$build/bench/velmora_soak" "$loads" "${files[@]}"
