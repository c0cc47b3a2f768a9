#!/usr/bin/env python3
"""Presses Return (through XTEST, as a user's key) and follows the program's
CPU time, read every 2 ms from its threads and from the picture decoders it
starts, until it has gone still: grown by
less than IDLE_NS in the last second. An idle program is not quite still (the
caret blinks, a millisecond or two a second); that last second's pace is taken
as the idle one, and the load ended at the first reading that the idle pace,
drawn back from the end, reaches within SLACK_NS.

Prints the seconds from the key to that moment, how much the program's peak
resident memory grew (kB), and the CPU seconds it spent until then.

usage: press_and_wait.py PID
The program's peak is reset before the key (needs the right to write
/proc/PID/clear_refs: the same user, or root).
"""
import glob
import subprocess
import sys
import time

IDLE_NS = 10_000_000
SLACK_NS = 2_000_000
STILL_S = 1.0


def own_cpu_ns(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between the listing and the read
    return total


# The picture decoders the program starts work for it: their time counts as
# its own. A decoder lives for one job; the last reading of each is kept.
decoders_ns = {}


def children(pid):
    found = []
    for path in glob.glob(f"/proc/{pid}/task/*/children"):
        try:
            with open(path) as f:
                found += [int(c) for c in f.read().split()]
        except (OSError, ValueError):
            pass
    return found


def cpu_ns(pid):
    for child in children(pid):
        used = own_cpu_ns(child)
        if used:
            decoders_ns[child] = max(used, decoders_ns.get(child, 0))
    return own_cpu_ns(pid) + sum(decoders_ns.values())


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def main():
    pid = int(sys.argv[1])
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")  # the peak starts again from what is resident now
    before_kb = status_kb(pid, "VmHWM")
    first = cpu_ns(pid)
    start = time.monotonic()
    subprocess.run(["xdotool", "key", "Return"], check=True)
    samples = [(start, first)]
    while True:
        time.sleep(0.002)
        samples.append((time.monotonic(), cpu_ns(pid)))
        now, used = samples[-1]
        if now - start < STILL_S:
            continue
        # The reading a second ago: the newest one that old.
        back = next(s for s in reversed(samples) if now - s[0] >= STILL_S)
        if used - back[1] < IDLE_NS:
            pace = (used - back[1]) / (now - back[0])
            break
    last, final = samples[-1]
    end, at_end = next(s for s in samples if s[1] >= final - pace * (last - s[0]) - SLACK_NS)
    print(f"{end - start:.3f} {status_kb(pid, 'VmHWM') - before_kb} {(at_end - first) / 1e9:.3f}")


main()
