#!/usr/bin/python3
"""Prints, for SECONDS, every object of APP_NAME that a screen reader is told
has taken the focus: "role<TAB>name" a line, as it is told. Popup menus are
not in an application's tree; a screen reader reads their entries this way,
as the keyboard moves through them. Usage: accessible_focus.py APP_NAME SECONDS"""
import sys

from gi.repository import GLib
import pyatspi


def main():
    app_name, seconds = sys.argv[1], float(sys.argv[2])

    def on_focus(event):
        if not event.detail1:
            return
        try:
            source = event.source
            if source.getApplication().name != app_name:
                return
            print(f"{source.getRoleName()}\t{source.name}", flush=True)
        except Exception:  # an object gone while it was read
            pass

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
