#!/usr/bin/env bash
# Runs tests again as an ordinary user, the one scripts/test-user.sh makes, so
# that the program meets what users meet: no read lease on a file of another
# owner (the system keeps leases for the owner and root), no reading past
# permissions.
#   tests/user/run.sh unit path/to/velmora_unit   the file-access and line-reader
#       tests, with a file of root's the user may read and one that root holds
#       open for writing meanwhile
#   tests/user/run.sh e2e path/to/velmora          the end-to-end test
# The user may not reach the build or source folder (a clone under /root is
# closed to others), so what it runs is copied to a folder of its own.
# Needs root to become the user; anyone else already is an ordinary user, and
# the test is skipped (exit 77).
set -euo pipefail
kind=${1:?usage: run.sh unit|e2e BINARY}
binary=$(realpath "${2:?usage: run.sh unit|e2e BINARY}")
tests=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the suite already runs as an ordinary user"
  exit 77
fi
user=$("$tests/../scripts/test-user.sh")

work=$(mktemp -d /tmp/velmora-as-user.XXXXXX)
trap 'exec 7>&- 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$binary" "$work/"
# The picture decoder the program finds beside itself.
decoder=$(dirname "$binary")/velmora-decoder
if [ -x "$decoder" ]; then cp "$decoder" "$work/"; fi
# A sanitizer build reads its leak suppressions from a file in the source tree.
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]*) ]]; then
  cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}
fi
as_user() {
  (cd "$work" && runuser -u "$user" -- env PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" \
    LSAN_OPTIONS="${LSAN_OPTIONS:-}" ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@")
}

case $kind in
  unit)
    # Root's files, readable by all: one spans several of the line reader's
    # requests, the other root holds open for writing while the tests run.
    for i in $(seq 0 19999); do printf 'line %d\r\n' "$i"; done >"$work/foreign.txt"
    cp "$work/foreign.txt" "$work/foreign-held.txt"
    chmod 644 "$work/foreign.txt" "$work/foreign-held.txt"
    exec 7>>"$work/foreign-held.txt"
    as_user env QT_QPA_PLATFORM=offscreen VELMORA_FOREIGN_FILE="$work/foreign.txt" \
      VELMORA_FOREIGN_HELD_FILE="$work/foreign-held.txt" "$work/$(basename "$binary")" \
      --gtest_filter='FileAccess*:SystemErrors*:ForeignFile*:LineReader*:*/LineReader*:*ChangingFile*' | tee "$work/log"
    # As the user nothing may be skipped: that is what this run is for.
    if grep -q '^\[  SKIPPED \]' "$work/log"; then
      echo "FAIL: tests skipped as $user" >&2
      exit 1
    fi
    ;;
  e2e)
    cp -r "$tests/e2e" "$work/e2e"
    # A session bus of the user's own, as their desktop session has.
    as_user dbus-run-session -- "$work/e2e/run.sh" "$work/$(basename "$binary")"
    ;;
  *)
    echo "unknown kind $kind" >&2
    exit 2
    ;;
esac
