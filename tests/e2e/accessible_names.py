#!/usr/bin/python3
"""Prints what a screen reader finds in a running application, as AT-SPI
gives it: "role<TAB>name" a line for every object of the given roles that has
a name, in tree order. Usage: accessible_names.py APP_NAME ROLE..."""
import sys

import pyatspi


def walk(node, roles, depth=0):
    # A tree deeper than any window of the program is one that loops.
    if node is None or depth > 60:
        return
    try:
        role, name, count = node.getRoleName(), node.name, node.childCount
    except Exception:  # an object gone while it was read
        return
    if role in roles and name:
        print(f"{role}\t{name}")
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, roles, depth + 1)


def main():
    app_name, roles = sys.argv[1], set(sys.argv[2:])
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == app_name:
            walk(app, roles)


if __name__ == "__main__":
    main()
