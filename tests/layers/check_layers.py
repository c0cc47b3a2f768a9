#!/usr/bin/env python3
"""Checks that the includes of src/ run one way.

The folders of src/platform/ stand on floors: a folder includes its own headers
and those of lower floors, never a higher floor nor another folder of its own
floor. Qt's headers are included only in the folders that put the layer on Qt.
The program's code (everything in src/ outside platform/) sees the layer's faces
and never the Qt implementation behind them, and the layer never includes the
program's code.

    check_layers.py [SRC]      check the tree (default: the src/ beside tests/)
    check_layers.py --self-test

Prints one line per include against the grain (file:line, the include, the rule
it breaks) and exits 1 if there is any.
"""
import os
import re
import sys
import tempfile

# Floor of each folder of src/platform/ (its path below src/platform/).
FLOORS = {
    "memory": 0,  # big buffers and their spare pages
    "encoding": 1,  # code page, line breaks, UTF-8, byte scans
    "system": 2,  # errors, files, streams, system error codes, time limit
    "vcl": 3,  # the faces the program's code sees
    "confine": 3,  # confining a process: seccomp, Landlock, limits
    "dib": 4,  # device-independent bitmaps, stretching, palettes
    "icon": 5,  # icons made for the window system
    "metafile": 5,  # metafile records and their walk
    "apart": 5,  # the window's side of the picture decoders: processes, sealed memory
    "textpane": 6,  # the text pane widget
    "metafile/qt": 6,  # the metafile record players
    "qt": 7,  # the Qt implementation of the faces
}

# The folders that may include Qt's headers.
QT_FOLDERS = {"icon", "textpane", "metafile/qt", "qt"}

# Folders of the layer that the program's code never includes: what lies behind
# the faces. (icon/ also uses Qt, but only in its sources; its header is a face.)
HIDDEN_FROM_PROGRAM = {"qt", "textpane", "metafile/qt"}

# Program files allowed to include a hidden folder or Qt, each with the reason.
# None today: the entries and the thumbnailer reach Qt only through vcl/Startup.h.
PROGRAM_ALLOWANCES = {}  # "src/path/File.cpp": "why"

QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")


def is_qt_header(name):
    return name.startswith("Q") or name.startswith("qt")


def folder_of(rel):
    """('platform', 'metafile/qt') or ('program', None) for a path below src/."""
    parts = rel.split("/")
    if parts[0] == "platform":
        return "platform", "/".join(parts[1:-1])
    return "program", None


def check(src):
    problems = []

    def report(path, line, include, rule):
        problems.append(f"src/{path}:{line}: {include}: {rule}")

    files = []
    for here, dirs, names in os.walk(src):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                files.append(os.path.relpath(os.path.join(here, name), src).replace(os.sep, "/"))

    for rel in files:
        side, folder = folder_of(rel)
        if side == "platform":
            if folder == "":
                report(rel, 1, "(the file itself)", "a file of platform/ belongs in one of its folders")
                continue
            if folder not in FLOORS:
                report(rel, 1, "(the file itself)", f"platform/{folder}/ has no floor in FLOORS")
                continue
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for number, text in enumerate(lines, 1):
            angled = ANGLED.match(text)
            if angled:
                name = angled.group(1)
                if not is_qt_header(name):
                    continue
                if side == "platform" and folder not in QT_FOLDERS:
                    report(rel, number, f"<{name}>",
                           f"Qt is included only in {', '.join(sorted(QT_FOLDERS))}, not in platform/{folder}/")
                elif side == "program" and rel not in PROGRAM_ALLOWANCES:
                    report(rel, number, f"<{name}>", "the program's code includes no Qt header")
                continue
            quoted = QUOTED.match(text)
            if not quoted:
                continue
            name = quoted.group(1)
            # As the compiler looks: beside the including file first, then from src/.
            candidates = [os.path.normpath(os.path.join(os.path.dirname(rel), name)).replace(os.sep, "/"), name]
            target = next((c for c in candidates if os.path.isfile(os.path.join(src, c))), None)
            if target is None:
                report(rel, number, f'"{name}"', "names no file under src/")
                continue
            target_side, target_folder = folder_of(target)
            if side == "platform":
                if target_side == "program":
                    report(rel, number, f'"{name}"', "the layer includes none of the program's code")
                    continue
                if target_folder == folder:
                    continue
                if target_folder not in FLOORS:
                    continue  # reported at the file itself
                mine, theirs = FLOORS[folder], FLOORS[target_folder]
                if theirs > mine:
                    report(rel, number, f'"{name}"',
                           f"platform/{folder}/ (floor {mine}) includes a higher floor: "
                           f"platform/{target_folder}/ (floor {theirs})")
                elif theirs == mine:
                    report(rel, number, f'"{name}"',
                           f"platform/{folder}/ includes platform/{target_folder}/, another folder "
                           f"of its own floor ({mine})")
            elif target_side == "platform" and target_folder in HIDDEN_FROM_PROGRAM \
                    and rel not in PROGRAM_ALLOWANCES:
                report(rel, number, f'"{name}"',
                       f"the program's code sees the faces in platform/vcl/, not platform/{target_folder}/")
    return problems


def self_test():
    """Small trees with one include against the grain each, and a clean one."""
    clean = {
        "platform/memory/Buffer.h": "#pragma once\n#include <cstddef>\n",
        "platform/system/Streams.h": '#include "platform/memory/Buffer.h"\n',
        "platform/vcl/Forms.h": '#include "platform/system/Streams.h"\n',
        "platform/vcl/Forms.cpp": '#include "Forms.h"\n',
        "platform/metafile/Walk.h": '#include "platform/vcl/Forms.h"\n',
        "platform/metafile/qt/Player.cpp": '#include <QPainter>\n#include "platform/metafile/Walk.h"\n',
        "platform/qt/Form.cpp": '#include <QWidget>\n#include "platform/metafile/qt/Player.cpp"\n',
        "picture/Picture.cpp": '#include "platform/vcl/Forms.h"\n#include "platform/metafile/Walk.h"\n',
    }
    cases = [
        # (what the case shows, file, its text, a word the report must hold)
        ("a lower floor includes a higher one", "platform/memory/Bad.h",
         '#include "platform/system/Streams.h"\n', "higher floor"),
        ("a Qt-free folder includes Qt", "platform/dib/Dib.cpp",
         '#include <QImage>\n', "Qt is included only"),
        ("a Qt-free folder includes Qt by module path", "platform/encoding/Text.cpp",
         '#include <qtextcodec.h>\n', "Qt is included only"),
        ("the program includes Qt", "app/main.cpp", '#include <QApplication>\n', "no Qt header"),
        ("the program includes the Qt implementation", "picture/Metafile.cpp",
         '#include "platform/metafile/qt/Player.cpp"\n', "not platform/metafile/qt/"),
        ("the program includes the text pane", "text/Memo.cpp",
         '#include "platform/textpane/Pane.h"\n', "not platform/textpane/"),
        ("a folder includes another of its floor", "platform/icon/Icon.cpp",
         '#include "platform/metafile/Walk.h"\n', "of its own floor"),
        ("the layer includes the program", "platform/vcl/Forms2.cpp",
         '#include "picture/Picture.cpp"\n', "none of the program's code"),
        ("a relative include against the grain", "platform/metafile/Bad.h",
         '#include "qt/Player.cpp"\n', "higher floor"),
        ("a file loose at the top of platform/", "platform/Loose.h", "#pragma once\n", "belongs in one of"),
        ("a folder without a floor", "platform/extra/Thing.h", "#pragma once\n", "has no floor"),
        ("an include of a file that is not there", "platform/vcl/Menus.h",
         '#include "platform/vcl/Gone.h"\n', "names no file"),
    ]
    extra = {"platform/textpane/Pane.h": "#include <QWidget>\n"}

    def make(tree, files):
        for rel, text in files.items():
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    failures = []
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "clean")
        make(tree, {**clean, **extra})
        found = check(tree)
        if found:
            failures.append("the clean tree was refused: " + "; ".join(found))
        for index, (what, rel, text, word) in enumerate(cases):
            tree = os.path.join(top, f"case{index}")
            make(tree, {**clean, **extra, rel: text})
            found = check(tree)
            hits = [p for p in found if p.startswith(f"src/{rel}:") and word in p]
            if len(found) != 1 or not hits:
                failures.append(f"{what}: expected one report on src/{rel} with '{word}', got {found}")
    for line in failures:
        print("self-test:", line)
    print(f"self-test: {len(cases) + 1 - len(failures)} of {len(cases) + 1} trees judged right")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    src = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src")
    problems = check(os.path.normpath(src))
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} include(s) against the grain; the floors are in {os.path.abspath(__file__)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
