#!/usr/bin/python3
"""Asks a KWin session what is on screen, over its D-Bus interfaces, as the
tests' user:

    kwin.py windows LOG     one line a window: active attention minimizable
                            maximizable width height "caption" desktop-file
                            (width and height: the client, without KWin's frame)
    kwin.py screenshot FILE the screen as a PNG

KWin tells its windows to a script it runs: the script prints them into
KWin's log (LOG, KWin's standard error, with the scripts' debug output on),
between two lines that name this request.
"""
import os
import struct
import sys
import time
import uuid
import zlib

from gi.repository import Gio, GLib

KWIN = "org.kde.KWin"
SCRIPT = """
const mark = "%(mark)s";
print(mark, "begin");
for (const w of workspace.clientList()) {
  const b = w.bufferGeometry;
  print(mark, w.active, w.demandsAttention, w.minimizable, w.maximizable, b.width, b.height,
        JSON.stringify(w.caption), w.desktopFileName);
}
print(mark, "end");
"""


def call(bus, path, interface, method, arguments=None, reply=None, fds=None):
    result = bus.call_with_unix_fd_list_sync(KWIN, path, interface, method, arguments,
                                             reply and GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000,
                                             fds, None)
    return result[0]


def windows(bus, log):
    mark = "velmora-" + uuid.uuid4().hex
    path = os.path.join(os.environ["XDG_RUNTIME_DIR"], mark + ".js")
    with open(path, "w") as script:
        script.write(SCRIPT % {"mark": mark})
    try:
        ident = call(bus, "/Scripting", "org.kde.kwin.Scripting", "loadScript", GLib.Variant("(ss)", (path, mark)),
                     "(i)").unpack()[0]
        call(bus, f"/{ident}", "org.kde.kwin.Script", "run")
        for _ in range(100):
            with open(log, errors="replace") as lines:
                told = [line.split(mark, 1)[1].strip() for line in lines if mark in line]
            if "end" in told:
                for line in told[told.index("begin") + 1:told.index("end")]:
                    print(line)
                return
            time.sleep(0.05)
        raise SystemExit("KWin's script told nothing")
    finally:
        call(bus, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", GLib.Variant("(s)", (mark,)), "(b)")
        os.unlink(path)


def png(path, width, height, rows):
    """Writes rows of RGB bytes as a PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows))))
        out.write(chunk(b"IEND", b""))


def screenshot(bus, path):
    read, write = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write)
    os.close(write)
    facts = call(bus, "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureActiveScreen",
                 GLib.Variant("(a{sv}h)", ({}, index)), "(a{sv})", fds).unpack()[0]
    fds = None  # the pipe's writing end closes with it: KWin holds its own
    data = bytearray()
    with os.fdopen(read, "rb") as pipe:
        while chunk := pipe.read(1 << 20):
            data += chunk
    width, height, stride = facts["width"], facts["height"], facts["stride"]
    if facts.get("type") != "raw" or len(data) < stride * height or stride < width * 4:
        raise SystemExit(f"KWin's screenshot is not as described: {facts}, {len(data)} bytes")
    # QImage::Format_RGB32 and its kin: blue, green, red, alpha in memory.
    rows = []
    for y in range(height):
        line = data[y * stride:y * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(rgb))
    png(path, width, height, rows)


def main(arguments):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if len(arguments) == 2 and arguments[0] == "windows":
        windows(bus, arguments[1])
    elif len(arguments) == 2 and arguments[0] == "screenshot":
        screenshot(bus, arguments[1])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
