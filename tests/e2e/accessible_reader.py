#!/usr/bin/python3
"""The text pane as a screen reader reads it over AT-SPI.

accessible_reader.py listen APP_NAME SECONDS
    Prints, in the order a screen reader is told them, the text pane's text
    changes ("insert"/"delete" with the text's length and its start) and the
    objects of APP_NAME that take the focus ("focused ROLE<TAB>NAME"), for
    SECONDS; "listening" first, once it listens.
accessible_reader.py rows APP_NAME
    Reads the pane's longest line a line at a time, as a screen reader reads
    it with GetTextAtOffset and the line boundary, from every place of it, and
    prints each line read as "START END TEXT"; fails unless each place reads
    the line holding it, the lines follow each other without a gap and
    together make the text's line.
accessible_reader.py caret APP_NAME
    Prints the caret's offset and the line GetTextAtOffset reads there, as
    "CARET START END TEXT": what a screen reader reads after a caret move.
The pane is the application's text object without a name (the open dialog's
name box is named after its label)."""
import sys
import time

from gi.repository import GLib
import pyatspi


def find_pane(app_name):
    def walk(node, depth=0):
        if node is None or depth > 60:
            return None
        try:
            if node.getRoleName() == "text" and not node.name:
                return node
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        except Exception:  # an object gone while it was read
            return None
        for child in children:
            found = walk(child, depth + 1)
            if found is not None:
                return found
        return None

    # A program just started, or just changed, may take a moment to show
    # its objects on the bus.
    for _ in range(40):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == app_name:
                pane = walk(app)
                if pane is not None:
                    return pane
        time.sleep(0.25)
    return None


def listen(app_name, seconds):
    def on_event(event):
        try:
            source = event.source
            if source.getApplication().name != app_name:
                return
            if event.type.startswith("object:text-changed:"):
                if source.getRoleName() != "text" or source.name:
                    return
                kind = event.type.rsplit(":", 1)[1]
                text = event.any_data if isinstance(event.any_data, str) else ""
                print(f"{kind} {len(text)} {text[:40]!r}", flush=True)
            elif event.detail1:
                print(f"focused {source.getRoleName()}\t{source.name}", flush=True)
        except Exception:  # an object gone while it was read
            pass

    pyatspi.Registry.registerEventListener(on_event, "object:text-changed:insert", "object:text-changed:delete",
                                           "object:state-changed:focused")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    print("listening", flush=True)
    pyatspi.Registry.start()


def line_at(text, offset):
    got, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
    return start, end, got


def rows(app_name):
    pane = find_pane(app_name)
    if pane is None:
        sys.exit("no text pane")
    text = pane.queryText()
    whole = text.getText(0, -1)
    # The longest line of the text, by character offsets.
    start = 0
    longest = (0, 0)
    for line in whole.split("\r\n"):
        if len(line) > longest[1] - longest[0]:
            longest = (start, start + len(line))
        start += len(line) + 2
    first, last = longest
    read = []
    for offset in range(first, last):
        row = line_at(text, offset)
        if not row[0] <= offset < row[1]:
            sys.exit(f"at {offset} the line read is {row}")
        if row[2] != whole[row[0]:row[1]]:
            sys.exit(f"at {offset} the line read is {row[2]!r}, the text there {whole[row[0]:row[1]]!r}")
        if not read or read[-1] != row:
            read.append(row)
    for row in read:
        print(row[0], row[1], row[2])
    if read[0][0] != first or read[-1][1] != last or any(a[1] != b[0] for a, b in zip(read, read[1:])):
        sys.exit("the lines read do not follow each other over the text's line")
    if len(read) < 3:
        sys.exit(f"the text's line of {last - first} characters was read as {len(read)} lines")


def caret(app_name):
    pane = find_pane(app_name)
    if pane is None:
        sys.exit("no text pane")
    text = pane.queryText()
    offset = text.caretOffset
    start, end, got = line_at(text, offset)
    print(offset, start, end, got)


def main():
    command, app_name = sys.argv[1], sys.argv[2]
    if command == "listen":
        listen(app_name, float(sys.argv[3]))
    elif command == "rows":
        rows(app_name)
    elif command == "caret":
        caret(app_name)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
