#!/usr/bin/python3
"""Prints how a screen reader finds the editable texts of a running
application over AT-SPI: "role<TAB>first line" a line for each, in tree order.
Usage: accessible_text.py APP_NAME"""
import sys

import pyatspi


def walk(node, depth=0):
    # A tree deeper than any window of the program is one that loops.
    if node is None or depth > 60:
        return
    try:
        role, count = node.getRoleName(), node.childCount
        editable = node.queryEditableText()
    except NotImplementedError:
        editable = None
    except Exception:  # an object gone while it was read
        return
    if editable is not None:
        text = editable.getText(0, -1)
        print(f"{role}\t{text.splitlines()[0] if text else ''}")
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        walk(child, depth + 1)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == sys.argv[1]:
            walk(app)


if __name__ == "__main__":
    main()
