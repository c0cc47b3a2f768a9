#!/usr/bin/env bash
# Installs what is missing, builds Velmora and runs every test: the release
# build, then the whole suite again under AddressSanitizer and UBSan (which also
# replays every fuzz seed and kept finding).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Leaks that system libraries under Qt hold until exit are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
for preset in release asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests"
  (cd "build/$preset" && ctest --output-on-failure -j "$jobs" --timeout 900)
done
