#!/usr/bin/python3
"""Drives a GNOME Shell session over its D-Bus interfaces, as the tests'
user: the keyboard through mutter's remote desktop interface, the windows and
screenshots through the shell's own.

    gnome_shell.py windows           one line a window: id focused width height
                                     "title" app-id (width and height: the frame)
    gnome_shell.py keyboard IN OUT   a keyboard that stays: reads lines from
                                     the pipe IN, "key KEY..." (keys by name,
                                     chords with "+": key alt+p Return) or
                                     "type TEXT", presses them and answers
                                     "done" on the pipe OUT
    gnome_shell.py screenshot FILE   the screen as a PNG

The shell answers window and screenshot requests only to the desktop's own
portal; the tests' private session bus has none, so this takes the portal's
name there while it asks.
"""
import json
import sys
import time

from gi.repository import Gio, GLib

SHELL = "org.gnome.Shell"
PORTAL = "org.freedesktop.impl.portal.desktop.gnome"
KEYSYMS = {
    "return": 0xFF0D, "enter": 0xFF0D, "escape": 0xFF1B, "esc": 0xFF1B, "tab": 0xFF09,
    "backspace": 0xFF08, "delete": 0xFFFF, "down": 0xFF54, "up": 0xFF52, "left": 0xFF51,
    "right": 0xFF53, "home": 0xFF50, "end": 0xFF57, "alt": 0xFFE9, "ctrl": 0xFFE3,
    "shift": 0xFFE1, "super": 0xFFEB, "space": 0x20,
}


def call(bus, name, path, interface, method, arguments=None, reply=None, timeout=10000):
    return bus.call_sync(name, path, interface, method, arguments, reply and GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, timeout, None)


def as_portal(bus, ask):
    """Asks with the portal's name held; the shell learns of the owner a moment later."""
    owned = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                 GLib.Variant("(su)", (PORTAL, 4)), "(u)").unpack()[0]
    if owned not in (1, 4):
        raise SystemExit(f"could not take {PORTAL}")
    for attempt in range(50):
        try:
            return ask()
        except GLib.Error as error:
            if "is not allowed" not in error.message or attempt == 49:
                raise SystemExit(error.message)
            time.sleep(0.1)


def windows(bus):
    found = as_portal(bus, lambda: call(bus, SHELL, "/org/gnome/Shell/Introspect", "org.gnome.Shell.Introspect",
                                        "GetWindows", None, "(a{ta{sv}})")).unpack()[0]
    for ident, facts in sorted(found.items()):
        print(ident, facts.get("has-focus", False), facts.get("width", 0), facts.get("height", 0),
              json.dumps(facts.get("title", "")), facts.get("app-id", ""))


def screenshot(bus, path):
    success, _ = as_portal(bus, lambda: call(bus, SHELL, "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                                             "Screenshot", GLib.Variant("(bbs)", (False, False, path)),
                                             "(bs)")).unpack()
    if not success:
        raise SystemExit("the shell took no screenshot")


class Keyboard:
    """A remote desktop session of mutter's, whose keyboard is a new device.
    The shell loses the keys that come while it takes the device up, so the
    keyboard is made once, and made sure of before it is used."""

    INTERFACE = "org.gnome.Mutter.RemoteDesktop.Session"

    def __init__(self, bus):
        self.bus = bus
        self.path = call(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)").unpack()[0]
        self.request("Start")
        for _ in range(3):
            self.press([[KEYSYMS["shift"]]])
            time.sleep(0.2)

    def request(self, method, arguments=None):
        call(self.bus, "org.gnome.Mutter.RemoteDesktop", self.path, self.INTERFACE, method, arguments)

    def press(self, chords):
        """Presses each chord (a list of keysyms) in turn."""
        for chord in chords:
            for keysym in chord:
                self.request("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
            for keysym in reversed(chord):
                self.request("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))
            time.sleep(0.02)


def chords(line):
    command, _, rest = line.partition(" ")
    if command == "key":
        return [[keysym(part) for part in name.split("+")] for name in rest.split()]
    if command == "type":
        return [[keysym(character)] for character in rest]
    raise SystemExit(f"no such keyboard command: {line}")


def keyboard(bus, commands, answers):
    keys = Keyboard(bus)
    with open(commands) as lines, open(answers, "w") as out:
        for line in lines:
            keys.press(chords(line.rstrip("\n")))
            print("done", file=out, flush=True)


def keysym(name):
    if name.lower() in KEYSYMS:
        return KEYSYMS[name.lower()]
    if len(name) == 1 and 0x20 <= ord(name) < 0x7F:
        return ord(name)
    raise SystemExit(f"no key named {name}")


def main(arguments):
    if not arguments or arguments[0] not in ("windows", "keyboard", "screenshot"):
        raise SystemExit(__doc__)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    command, rest = arguments[0], arguments[1:]
    if command == "windows":
        windows(bus)
    elif command == "screenshot" and len(rest) == 1:
        screenshot(bus, rest[0])
    elif command == "keyboard" and len(rest) == 2:
        keyboard(bus, rest[0], rest[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
