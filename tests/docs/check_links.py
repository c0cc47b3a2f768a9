#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md.

Every relative Markdown link, inline (`[text](target)`, `![alt](target)`) or
by reference (`[name]: target`), must name a file or folder that exists inside
the repository, and a `#fragment` must name a heading of the Markdown file it
points into (or of the same file, for a bare `#fragment`) as GitHub makes its
anchor: the heading's text in lower case, every character other than a letter,
a digit, `_`, `-` or a space dropped, spaces made hyphens, and the second and
later headings of the same anchor suffixed -1, -2, ... Links with a scheme
(https:, mailto:) are not checked; nor are fragments into files that are not
Markdown. Code spans and fenced code blocks hold no links.

    check_links.py [ROOT]      check ROOT/README.md and ROOT/docs/*.md
                               (default: the repository holding this script)
    check_links.py --self-test

Prints one line per broken link (file:line: target: what is wrong) and exits 1
if there is any.
"""
import glob
import os
import re
import sys
import tempfile
import urllib.parse

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
ATX = re.compile(r"^ {0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
# [text](target) or ![alt](target); the target may sit in <...> and carry a title.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^\s()]*(?:\([^\s()]*\)[^\s()]*)*)"
                         r"(?:\s+(?:\"[^\"]*\"|'[^']*'|\([^)]*\)))?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
HTML_ANCHOR = re.compile(r"<a\s+[^>]*(?:name|id)\s*=\s*[\"']([^\"']+)[\"']", re.IGNORECASE)


def anchor_of(text):
    """The anchor GitHub gives a heading of this text (before duplicates are numbered)."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link reads as its text
    text = re.sub(r"(?<!\w)_(.+?)_(?!\w)", r"\1", text)  # emphasis by underscores
    text = re.sub(r"<[^>]+>", "", text)  # inline HTML
    return re.sub(r"[^\w\- ]", "", text.strip().lower()).replace(" ", "-")


def lines_outside_code(text):
    """(line number, line) of every line outside fenced code blocks, code spans blanked."""
    fence = None
    for number, line in enumerate(text.split("\n"), 1):
        opened = FENCE.match(line)
        if fence:
            if opened and opened.group(1)[0] == fence[0] and len(opened.group(1)) >= len(fence):
                fence = None
            continue
        if opened:
            fence = opened.group(1)
            continue
        yield number, CODE_SPAN.sub(lambda m: " " * len(m.group(0)), line)


def anchors(text):
    """Every anchor a Markdown file offers: its headings, numbered as GitHub numbers them."""
    found, seen = set(), {}
    previous = ""
    for _, line in lines_outside_code(text):
        heading = None
        atx = ATX.match(line)
        if atx:
            heading = atx.group(2) or ""
        elif SETEXT.match(line) and previous.strip() and not previous.lstrip().startswith(("-", "*", "|", ">")) \
                and not ATX.match(previous):
            heading = previous.strip()
        if heading is not None:
            base = anchor_of(heading)
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(HTML_ANCHOR.findall(line))
        previous = line
    return found


def links(text):
    """(line number, target) of every link in a Markdown text."""
    for number, line in lines_outside_code(text):
        reference = REFERENCE.match(line)
        if reference:
            yield number, reference.group(1)
            continue
        for match in INLINE_LINK.finditer(line):
            yield number, match.group(1)


def check(root):
    root = os.path.abspath(root)
    files = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    problems = []
    anchor_cache = {}

    def anchors_of(path):
        if path not in anchor_cache:
            with open(path, encoding="utf-8") as f:
                anchor_cache[path] = anchors(f.read())
        return anchor_cache[path]

    for source in files:
        if not os.path.isfile(source):
            continue
        shown = os.path.relpath(source, root)
        with open(source, encoding="utf-8") as f:
            text = f.read()
        for number, target in links(text):
            if target.startswith("<") and target.endswith(">"):
                target = target[1:-1]
            if not target or SCHEME.match(target) or target.startswith("//"):
                continue

            def report(what):
                problems.append(f"{shown}:{number}: {target}: {what}")

            path_part, _, fragment = target.partition("#")
            path_part = urllib.parse.unquote(path_part)
            if path_part.startswith("/"):
                report("an absolute path; links here are relative to the file")
                continue
            resolved = os.path.normpath(os.path.join(os.path.dirname(source), path_part)) if path_part else source
            if os.path.commonpath([root, resolved]) != root:
                report("points outside the repository")
                continue
            if not os.path.exists(resolved):
                report(f"no file {os.path.relpath(resolved, root)}")
                continue
            if not fragment or not resolved.endswith(".md") or not os.path.isfile(resolved):
                continue
            fragment = urllib.parse.unquote(fragment)
            if fragment not in anchors_of(resolved):
                report(f"no heading with the anchor #{fragment} in {os.path.relpath(resolved, root)}")
    return problems


def self_test():
    """The anchor rule from a table, then small trees with one broken link each."""
    failures = []
    anchor_cases = [
        ("Install (Debian 12, as root)", "install-debian-12-as-root"),
        ("Which MIME types, and what the desktop already serves",
         "which-mime-types-and-what-the-desktop-already-serves"),
        ("`fuzz/campaign` and its seeds", "fuzzcampaign-and-its-seeds"),
        ("C++ & Qt 6", "c--qt-6"),
        ("snake_case and hy-phen", "snake_case-and-hy-phen"),
        ("Wyjście", "wyjście"),
        ("See [the sandbox](thumbnails.md#the-sandbox) first", "see-the-sandbox-first"),
        ("**Bold** and _emphasis_", "bold-and-emphasis"),
        ("  Spaces around  ", "spaces-around"),
    ]
    for heading, expected in anchor_cases:
        got = anchor_of(heading)
        if got != expected:
            failures.append(f"anchor of {heading!r}: expected {expected!r}, got {got!r}")

    numbered = anchors("# Notes\n\n## Notes\n\nNotes\n-----\n\n### Other ###\n\n```\n# Not a heading\n```\n")
    if numbered != {"notes", "notes-1", "notes-2", "other"}:
        failures.append(f"duplicate headings: expected notes, notes-1, notes-2, other; got {sorted(numbered)}")

    clean = {
        "README.md": (
            "# Project\n\n![shot](docs/shot.png)\n\n"
            "See [the speed](docs/speed.md#current-figures), [the second notes](docs/speed.md#notes-1),\n"
            "[the folder](docs/), [same file](#project), [again](./docs/speed.md) and "
            "[the web](https://example.invalid/x#y), [mail](mailto:a@b.invalid).\n\n"
            "`[not a link](missing.md)` and\n\n```\n[not a link either](gone.md)\n```\n\n"
            "[ref]: docs/speed.md#how-measured\n"
        ),
        "docs/speed.md": (
            "# Speed\n\n## Current figures\n\n### Notes\n\n### Notes\n\n## How measured\n\n"
            "Back to the [README](../README.md#project), to [notes](#notes) and "
            "[a file with a space](my%20file.txt).\n"
        ),
        "docs/shot.png": "",
        "docs/my file.txt": "",
    }
    broken = [
        # (what the case shows, file, text appended to it, a word the report must hold)
        ("a file that is not there", "README.md", "[gone](docs/gone.md)\n", "no file docs/gone.md"),
        ("a heading that is not there", "README.md", "[x](docs/speed.md#history)\n", "#history"),
        ("a duplicate beyond the last", "README.md", "[x](docs/speed.md#notes-2)\n", "#notes-2"),
        ("an anchor in the wrong case", "README.md", "[x](docs/speed.md#Current-figures)\n", "#Current-figures"),
        ("a fragment into the same file", "docs/speed.md", "[x](#speed-and-memory)\n", "#speed-and-memory"),
        ("a path taken from the root, not the file", "docs/speed.md", "[x](docs/speed.md)\n",
         "no file docs/docs/speed.md"),
        ("a link out of the repository", "README.md", "[x](../elsewhere.md)\n", "outside the repository"),
        ("an absolute path", "README.md", "[x](/docs/speed.md)\n", "absolute path"),
        ("a reference definition", "docs/speed.md", "\n[r]: ../LICENSE\n", "no file LICENSE"),
        ("an image", "README.md", "![x](docs/missing.png \"title\")\n", "no file docs/missing.png"),
    ]

    def make(tree, files):
        for rel, text in files.items():
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "clean")
        make(tree, clean)
        found = check(tree)
        if found:
            failures.append("the clean tree was refused: " + "; ".join(found))
        for index, (what, rel, text, word) in enumerate(broken):
            tree = os.path.join(top, f"case{index}")
            make(tree, {**clean, rel: clean[rel] + text})
            found = check(tree)
            if len(found) != 1 or not found[0].startswith(f"{rel}:") or word not in found[0]:
                failures.append(f"{what}: expected one report on {rel} with '{word}', got {found}")
    for line in failures:
        print("self-test:", line)
    total = len(anchor_cases) + 1 + 1 + len(broken)
    print(f"self-test: {total - len(failures)} of {total} cases judged right")
    return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(os.path.normpath(root))
    for line in problems:
        print(line)
    if problems:
        print(f"{len(problems)} broken link(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
