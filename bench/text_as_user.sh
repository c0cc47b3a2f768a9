#!/usr/bin/env bash
# What an ordinary user meets, timed against peers in the same run, all as the
# unprivileged test user (scripts/test-user.sh; run this as root):
# 1. the reversed load of a 100 MB file of 2.1 M lines that the user can read
#    but does not own (root's, mode 644), against `tac` on it and against the
#    reversed load of the same file owned by the user; then that load again
#    while a writer opens the file every 50 ms, and the longest the writer
#    waited to get in;
# 2. Ctrl+A, Ctrl+C of that file's text in the pane and `xclip -o` pasting it
#    under Xvfb (velmora_copy_timer), against `xclip -o` pasting the same file
#    that `xclip -i` holds; and how much the copy grew the peak memory.
#   bench/text_as_user.sh [build-dir] [rounds]     (default build/release, 5)
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "run as root: it makes the test user and a file of root's"; exit 1; }
command -v xclip >/dev/null && command -v Xvfb >/dev/null || { echo "needs xclip and Xvfb"; exit 1; }
source "$here/timing.sh"
export LC_ALL=C

user=$("$here/../scripts/test-user.sh")
# The user may not reach the build folder: the timers and the files go to a
# folder of its own that it can read.
work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$build/bench/velmora_command_timer" "$build/bench/velmora_copy_timer" "$work/"
make_text_file "$work/foreign.txt" 100
chmod 644 "$work/foreign.txt"
cp "$work/foreign.txt" "$work/own.txt"
chown "$user:" "$work/own.txt"
as_user() { (cd "$work" && runuser -u "$user" -- env HOME="$work" DISPLAY="${DISPLAY:-}" "$@"); }

echo "machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo); as $user"
bytes=$(stat -c %s "$work/foreign.txt")
echo "== reversed load: $bytes bytes, $(wc -l <"$work/foreign.txt") lines; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/vs_tac" >"$work/vs_own"
for round in $(seq "$rounds"); do
  tac_s=$(seconds as_user tac "$work/foreign.txt")
  foreign=$(as_user "$work/velmora_command_timer" reversed "$work/foreign.txt" 2>/dev/null)
  own=$(as_user "$work/velmora_command_timer" reversed "$work/own.txt" 2>/dev/null)
  written=$(as_user python3 - "$work/velmora_command_timer" "$work/own.txt" <<'PY'
import os, subprocess, sys, time
load = subprocess.Popen([sys.argv[1], "reversed", sys.argv[2]], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
waits = []
while load.poll() is None:
    start = time.monotonic()
    os.close(os.open(sys.argv[2], os.O_WRONLY | os.O_APPEND))
    waits.append(time.monotonic() - start)
    time.sleep(0.05)
print(f"{load.communicate()[0].decode().strip()}; {len(waits)} writers, longest wait {max(waits, default=0):.3f} s")
PY
)
  foreign_s=$(awk '{ print $2 }' <<<"$foreign")
  own_s=$(awk '{ print $2 }' <<<"$own")
  ratio "$foreign_s" "$tac_s" >>"$work/vs_tac"
  ratio "$foreign_s" "$own_s" >>"$work/vs_own"
  printf "round %d: tac %.3f s | not the user's: %s | the user's own: %s\n" "$round" "$tac_s" "$foreign" "$own"
  printf "         the user's own, a writer every 50 ms: %s\n" "$written"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "not the user's / tac          $(spread <"$work/vs_tac")"
echo "not the user's / the user's   $(spread <"$work/vs_own")"

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
echo "== copy and paste of the whole text; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/vs_xclip" >"$work/growth"
for round in $(seq "$rounds"); do
  # The peer: xclip holds the file and serves it to the xclip that pastes.
  as_user xclip -i -selection clipboard "$work/foreign.txt"
  peer_s=$(seconds as_user xclip -o -selection clipboard)
  copy=$(as_user "$work/velmora_copy_timer" "$work/foreign.txt" 2>/dev/null)
  pasted_s=$(sed -E 's/.*pasted by xclip ([0-9.]+) s.*/\1/' <<<"$copy")
  growth=$(sed -E 's/.*peak growth ([0-9.]+) MB.*/\1/' <<<"$copy")
  ratio "$pasted_s" "$peer_s" >>"$work/vs_xclip"
  ratio "$growth * 1048576" "$bytes" >>"$work/growth"
  printf "round %d: xclip to xclip %.3f s | %s\n" "$round" "$peer_s" "$copy"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Ctrl+C to pasted / xclip to xclip   $(spread <"$work/vs_xclip")"
echo "peak growth / selection             $(spread <"$work/growth")"
echo "goals: not the user's within 1.25 x the user's own; pasted within about 1 s; peak growth at most 1.5 x"
