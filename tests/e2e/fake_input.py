#!/usr/bin/python3
"""Types keys into a KWin session as a user would, through KWin's fake-input
protocol (org_kde_kwin_fake_input), which KWin grants to clients it trusts
(the tests start it with its permission checks off).

    fake_input.py key alt+p Return ctrl+a ...
    fake_input.py type TEXT

Speaks the Wayland wire protocol itself, so that no binding library is
needed; the request numbers are read from the protocol's description as
plasma-wayland-protocols installs it. Keys are Linux input key codes under
KWin's default US layout. Each key is answered by a round trip, so the
compositor has taken it before the next.
"""
import os
import socket
import struct
import sys
import time
import xml.etree.ElementTree as ElementTree

PROTOCOL = "/usr/share/plasma-wayland-protocols/fake-input.xml"
INTERFACE = "org_kde_kwin_fake_input"

KEYS = {
    "esc": 1, "escape": 1, "minus": 12, "equal": 13, "backspace": 14, "tab": 15,
    "return": 28, "enter": 28, "ctrl": 29, "shift": 42, "alt": 56, "space": 57,
    "home": 102, "up": 103, "pageup": 104, "left": 105, "right": 106, "end": 107,
    "down": 108, "pagedown": 109, "delete": 111, "super": 125, "f4": 62,
}
for row, first in (("1234567890", 2), ("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    for i, letter in enumerate(row):
        KEYS[letter] = first + i
# Characters of a typed text: key and whether Shift is held.
CHARACTERS = {c: (KEYS[c], False) for c in "1234567890abcdefghijklmnopqrstuvwxyz"}
CHARACTERS.update({c.upper(): (KEYS[c], True) for c in "abcdefghijklmnopqrstuvwxyz"})
CHARACTERS.update({
    " ": (57, False), "-": (12, False), "_": (12, True), "=": (13, False), "+": (13, True),
    ".": (52, False), ",": (51, False), "/": (53, False), ";": (39, False), ":": (39, True),
    "'": (40, False), '"': (40, True), "~": (41, True), "!": (2, True), "@": (3, True),
    "#": (4, True), "<": (51, True), ">": (52, True), "?": (53, True),
})


def requests(interface):
    """The request numbers of an interface, by name, from its description."""
    for node in ElementTree.parse(PROTOCOL).getroot().iter("interface"):
        if node.get("name") == interface:
            return {r.get("name"): n for n, r in enumerate(node.iter("request"))}
    raise SystemExit(f"{interface} is not described in {PROTOCOL}")


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ.get("WAYLAND_DISPLAY", "wayland-0"))
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(10)
        self.socket.connect(path)
        self.next_id = 2  # 1 is the display
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload=b""):
        self.socket.sendall(struct.pack("<II", target, (8 + len(payload)) << 16 | opcode) + payload)

    def events(self):
        """Yields (object, opcode, payload) as they come."""
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from("<I", self.buffer, 4)[0] >> 16:
                chunk = self.socket.recv(65536)
                if not chunk:
                    raise SystemExit("the compositor closed the connection")
                self.buffer += chunk
            target, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if size < 8:
                raise SystemExit("malformed message from the compositor")
            payload, self.buffer = self.buffer[8:size], self.buffer[size:]
            if target == 1 and word & 0xFFFF == 0:  # wl_display.error
                message = payload[12:].split(b"\0")[0].decode(errors="replace")
                raise SystemExit(f"protocol error: {message}")
            yield target, word & 0xFFFF, payload

    def round_trip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        for target, _, _ in self.events():
            if target == callback:
                return


def bind_fake_input(connection):
    registry = connection.new_id()
    connection.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    callback = connection.new_id()
    connection.send(1, 0, struct.pack("<I", callback))
    found = None
    for target, opcode, payload in connection.events():
        if target == callback:
            break
        if target == registry and opcode == 0:  # wl_registry.global
            name, length = struct.unpack_from("<II", payload)
            interface = payload[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", payload, 8 + length + (-length % 4))[0]
            if interface == INTERFACE:
                found = (name, version)
    if not found:
        raise SystemExit(f"the compositor offers no {INTERFACE}")
    name, version = found
    if version < 4:
        raise SystemExit(f"{INTERFACE} version {version} has no keyboard")
    fake = connection.new_id()
    connection.send(registry, 0, struct.pack("<I", name) + string(INTERFACE) + struct.pack("<II", 4, fake))
    return fake


def main(arguments):
    if len(arguments) < 2 or arguments[0] not in ("key", "type"):
        raise SystemExit(__doc__)
    numbers = requests(INTERFACE)
    connection = Connection()
    fake = bind_fake_input(connection)
    connection.send(fake, numbers["authenticate"], string("Velmora's tests") + string("typing as a user"))

    def press(code, pressed):
        connection.send(fake, numbers["keyboard_key"], struct.pack("<II", code, 1 if pressed else 0))
        connection.round_trip()

    def chord(codes):
        for code in codes:
            press(code, True)
        for code in reversed(codes):
            press(code, False)
        time.sleep(0.02)

    if arguments[0] == "key":
        for name in arguments[1:]:
            try:
                chord([KEYS[part.lower()] for part in name.split("+")])
            except KeyError as unknown:
                raise SystemExit(f"no key named {unknown}")
    else:
        for character in " ".join(arguments[1:]):
            if character not in CHARACTERS:
                raise SystemExit(f"cannot type {character!r}")
            code, shifted = CHARACTERS[character]
            chord([KEYS["shift"], code] if shifted else [code])


if __name__ == "__main__":
    main(sys.argv[1:])
