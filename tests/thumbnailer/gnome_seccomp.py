#!/usr/bin/python3
"""Writes, as BPF to the file named, the system-call filter that GNOME's
thumbnail factory (gnome-desktop 43, Debian 12) gives bubblewrap for every
thumbnailer: everything allowed but the calls below, which fail with EPERM,
and sockets of families other than Unix, IPv4, IPv6 and netlink, which fail
with EAFNOSUPPORT. (Debian's python3-seccomp, hence /usr/bin/python3.)"""
import errno
import socket
import sys
import termios

import seccomp

DENIED = [
    "syslog", "uselib", "personality", "acct", "modify_ldt", "quotactl",
    "add_key", "keyctl", "request_key",
    "move_pages", "mbind", "get_mempolicy", "set_mempolicy", "migrate_pages",
    "unshare", "mount", "pivot_root",
    "perf_event_open", "ptrace",
]
CLONE_NEWUSER = 0x10000000
DENIED_SOCKETS = [3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15]  # AX25 ... KEY
FIRST_FAMILY_AFTER_NETLINK = socket.AF_NETLINK + 1


def main(path):
    rules = seccomp.SyscallFilter(seccomp.ALLOW)
    for call in DENIED:
        rules.add_rule(seccomp.ERRNO(errno.EPERM), call)
    rules.add_rule(seccomp.ERRNO(errno.EPERM), "clone", seccomp.Arg(0, seccomp.MASKED_EQ, CLONE_NEWUSER, CLONE_NEWUSER))
    rules.add_rule(seccomp.ERRNO(errno.EPERM), "ioctl",
                   seccomp.Arg(1, seccomp.MASKED_EQ, 0xFFFFFFFF, termios.TIOCSTI))
    for family in DENIED_SOCKETS:
        rules.add_rule_exactly(seccomp.ERRNO(errno.EAFNOSUPPORT), "socket", seccomp.Arg(0, seccomp.EQ, family))
    rules.add_rule_exactly(seccomp.ERRNO(errno.EAFNOSUPPORT), "socket",
                           seccomp.Arg(0, seccomp.GE, FIRST_FAMILY_AFTER_NETLINK))
    with open(path, "wb") as out:
        rules.export_bpf(out)


if __name__ == "__main__":
    main(sys.argv[1])
