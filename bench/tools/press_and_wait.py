#!/usr/bin/env python3
"""Presses Return (through XTEST, as a user's key) and waits until the program
has gone still: its threads' CPU time, read every 2 ms, has not grown by more
than half of a reading's interval for `still` seconds (a caret that blinks
takes a fraction of a millisecond now and then; that is not work the user
waits for). Prints the seconds from the key to the last busy reading, how
much its peak resident memory grew (kB), and the CPU seconds it spent until
then.

usage: press_and_wait.py PID [still seconds, default 0.5]
The program's peak is reset before the key (needs the right to write
/proc/PID/clear_refs: the same user, or root).
"""
import glob
import subprocess
import sys
import time


def cpu_ns(pid):
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass  # a thread that ended between the listing and the read
    return total


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def main():
    pid = int(sys.argv[1])
    still = float(sys.argv[2]) if len(sys.argv) > 2 else 0.5
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")  # the peak starts again from what is resident now
    before_kb = status_kb(pid, "VmHWM")
    first = last = cpu_ns(pid)
    start = time.monotonic()
    subprocess.run(["xdotool", "key", "Return"], check=True)
    last_change, previous, busy = start, start, first
    while True:
        time.sleep(0.002)
        now, used = time.monotonic(), cpu_ns(pid)
        if used - last > (now - previous) * 1e9 / 2:
            last_change, busy = now, used
        last, previous = used, now
        if now - last_change >= still:
            break
    print(f"{last_change - start:.3f} {status_kb(pid, 'VmHWM') - before_kb} {(busy - first) / 1e9:.3f}")


main()
