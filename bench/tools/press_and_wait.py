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


# The picture decoders work for the program: their time counts as its own.
# They are children of the decoder server, not of the program, so they are
# found by name (every 50 ms); a decoder lives for one job, and the last
# reading of each is kept.
decoders_ns = {}
decoders = []
looked_for_decoders = 0.0


def find_decoders():
    found = []
    for path in glob.glob("/proc/[0-9]*/comm"):
        try:
            with open(path) as f:
                if f.read().strip() == "velmora-decoder":
                    found.append(int(path.split("/")[2]))
        except OSError:
            pass
    return found


def cpu_ns(pid):
    global decoders, looked_for_decoders
    if time.monotonic() - looked_for_decoders >= 0.05:
        decoders, looked_for_decoders = find_decoders(), time.monotonic()
    for decoder in decoders:
        used = own_cpu_ns(decoder)
        if used:
            decoders_ns[decoder] = max(used, decoders_ns.get(decoder, 0))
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
