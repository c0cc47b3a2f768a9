#!/usr/bin/env bash
# The two text loads as a user waits for the first big load of a session: the
# real program in its real window (Xvfb with openbox), a tiny text loaded first
# and a pause let pass (so the program holds little, and the memory of the last
# big text has gone back to the system), the big file named in the open dialog,
# Return pressed through XTEST, and the clock stopped when the program's CPU
# time goes idle (bench/tools/press_and_wait.py). Just before each load, in the
# same round and on the same processors: `tac FILE > /dev/null`, and the floor
# (velmora_fresh_read: the file read into fresh memory and its lines counted).
# Then the same file is loaded again over itself (the replacing case, where the
# old text's pages serve the new one).
#   bench/text_first_load.sh [build-dir] [rounds] [sizes in MB] [processor sets] [pause seconds]
#       (build/release, 3, "100 1024", "0 0,1", 3)
#   AS_USER=1 bench/text_first_load.sh ...   (as root: the program runs as the
#       ordinary test user, on files of root's that it does not own)
#   VELMORA_READIER=off bench/text_first_load.sh ...   (the program without
#       the memory backed ahead on the other processor, to see what that brings)
# A processor set of one (taskset -c 0) is the one-core machine: the program,
# tac and the floor all run on it. The files are made in a folder under /tmp
# and deleted at the end.
set -euo pipefail
build=$(realpath "${1:-build/release}")
rounds=${2:-3}
sizes=${3:-100 1024}
cpu_sets=${4:-0 0,1}
pause=${5:-3}
binary=${VELMORA:-$build/velmora}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/velmora-first-load-XXXXXX)
trap 'kill "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C
source "$here/timing.sh"
source "$here/../tests/e2e/common.sh"
chmod 755 "$work"

if [ -n "${AS_USER:-}" ]; then
  [ "$(id -u)" -eq 0 ] || fail "AS_USER needs root: it makes the test user"
  user=$("$here/../scripts/test-user.sh")
  # setpriv runs the program in place (no process in between), so its id is
  # the one the clock follows.
  cat >"$work/as-user.sh" <<EOF
#!/bin/sh
exec setpriv --reuid="$user" --regid="$user" --init-groups env HOME="$work/home" VELMORA_READIER="${VELMORA_READIER:-}" "$binary" "\$@"
EOF
  chmod 755 "$work/as-user.sh"
  mkdir -p "$work/home" && chown "$user:" "$work/home"
  binary=$work/as-user.sh
  runner="as $user, on root's files (mode 644)"
else
  runner="as $(id -un)"
fi

printf 'tiny\n' >"$work/tiny.txt"
for mb in $sizes; do make_text_file "$work/text$mb.txt" "$mb"; chmod 644 "$work/text$mb.txt"; done

start_display 1280x1024
start_openbox
start_velmora HOME="$work/home" VELMORA_READIER="${VELMORA_READIER:-}"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)," \
  "transparent huge pages $(cat /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null || echo unknown); $runner;" \
  "readier ${VELMORA_READIER:-on};" \
  "pause ${pause} s; $(date -u '+%F %H:%M UTC'); load before: $(cut -d' ' -f1-3 /proc/loadavg)"

: >"$work/results"
for round in $(seq "$rounds"); do
  for mb in $sizes; do
    file=$work/text$mb.txt
    for cpus in $cpu_sets; do
      taskset -a -p -c "$cpus" "$app_pid" >/dev/null
      for kind in whole reversed; do
        key=$([ $kind = whole ] && echo Return || echo z)
        # The program holds little: a tiny text replaces the last big one.
        load Return "$work/tiny.txt" 0 >/dev/null
        tac_s=$(seconds taskset -c "$cpus" tac "$file")
        floor_s=$(seconds taskset -c "$cpus" "$build/bench/velmora_fresh_read" "$file")
        read -r first_s first_kb first_cpu <<<"$(load "$key" "$file" "$pause")"
        # The same file again over itself: the replacing case.
        read -r again_s again_kb again_cpu <<<"$(load "$key" "$file" "$pause")"
        printf "round %d %5d MB cpus %-3s %-8s first %.3f s (CPU %.3f s, peak growth %d MB), again %.3f s," \
          "$round" "$mb" "$cpus" "$kind" "$first_s" "$first_cpu" "$((first_kb / 1024))" "$again_s"
        printf " tac %.3f s, floor %.3f s\n" "$tac_s" "$floor_s"
        echo "$mb $cpus $kind $first_s $again_s $tac_s $floor_s $first_kb" >>"$work/results"
      done
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

for mb in $sizes; do
  size_kb=$(($(stat -c %s "$work/text$mb.txt") / 1024))
  for cpus in $cpu_sets; do
    for kind in whole reversed; do
      pick() { awk -v m="$mb" -v c="$cpus" -v k="$kind" "\$1 == m && \$2 == c && \$3 == k { print $1 }" "$work/results"; }
      echo "$mb MB, cpus $cpus, $kind: first $(pick '$4' | spread) s, / tac $(pick '$4 / $6' | spread)," \
        "/ floor $(pick '$4 / $7' | spread); again / tac $(pick '$5 / $6' | spread);" \
        "tac $(pick '$6' | spread) s; peak growth / file $(pick "\$8 / $size_kb" | spread)"
    done
  done
done
