"""Checks the README's layout table against the tree: every folder at the top of the clone has a
row; every file and folder directly in a row's folder is named in that row, or has a row of its
own; and every name a row gives is there.

A row is `| \\`folder/\\` | text |`; its names are the words in backticks that are names, not
prose (`_posix`, a suffix, is prose). A file is named by its name, by its stem (`Unit1` for
Unit1.h and Unit1.cpp) or by its service's stem (`TextSize` for TextSize_posix.cpp), or by a
glob (`stopwatch-*.xpm`); a folder by its name and a slash. A name may also be written from the
top (`tests/support/` in the row of `tests/`), and one further down than the row's folder
(`ui/xvfb/` in the row of `tests/`) needs only to be there. Each folder's CMakeLists.txt goes without saying.
What .gitignore keeps out of the clone (the builds) is no part of it.

Usage: check_layout_table.py [SOURCE]   (the clone; default: the one this file is in)
"""

from __future__ import annotations

import fnmatch
import re
import sys
from pathlib import Path

NAME = re.compile(r"[A-Za-z0-9.][A-Za-z0-9_.*\-/]*")
ROW = re.compile(r"^\| `([^`]+/)` \| (.*) \|$")
SYSTEMS = ("_posix", "_linux", "_win")
GOES_WITHOUT_SAYING = {"CMakeLists.txt"}


def rows(readme: str) -> dict[str, list[str]]:
    """The layout table's rows: each folder, as written, with the names its row gives."""
    section = readme.split("\n## Layout\n", 1)[1].split("\n## ", 1)[0]
    found = {}
    for line in section.splitlines():
        match = ROW.match(line)
        if match:
            found[match.group(1)] = [word for word in re.findall(r"`([^`]+)`", match.group(2))
                                     if NAME.fullmatch(word)]
    return found


def ignored(source: Path) -> list[str]:
    patterns = []
    for line in (source / ".gitignore").read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            patterns.append(line.strip("/"))
    return patterns + [".git"]


def entries(folder: Path, skip: list[str]) -> list[str]:
    """What folder holds, folders with a slash."""
    return sorted(entry.name + ("/" if entry.is_dir() else "") for entry in folder.iterdir()
                  if entry.name not in GOES_WITHOUT_SAYING and
                  not any(fnmatch.fnmatch(entry.name, pattern) for pattern in skip))


def stems(name: str) -> set[str]:
    """The names that name a file: its own, its stem and its service's stem."""
    stem = name.split(".", 1)[0]
    found = {name, stem}
    for system in SYSTEMS:
        if stem.endswith(system):
            found.add(stem[:-len(system)])
    return found


def names_entry(word: str, entry: str) -> bool:
    if entry.endswith("/"):
        return word == entry
    return word in stems(entry) or ("*" in word and fnmatch.fnmatch(entry, word))


def faults(source: Path) -> list[str]:
    table = rows((source / "README.md").read_text())
    skip = ignored(source)
    found = []
    for entry in entries(source, skip):
        if entry.endswith("/") and entry not in table:
            found.append(f"{entry}: a folder with no row")
    for folder, words in table.items():
        path = source / folder
        if not path.is_dir():
            found.append(f"{folder}: a row for no folder")
            continue
        # A name written from the top is the row folder's own.
        words = [word[len(folder):] if word.startswith(folder) else word for word in words]
        held = entries(path, skip)
        for entry in held:
            if folder + entry in table:
                continue
            if not any(names_entry(word, entry) for word in words):
                found.append(f"{folder}{entry}: not in the row of {folder}")
        for word in words:
            # A name further down (`ui/xvfb/`) need only be there.
            deeper = "/" in word.rstrip("/") and (path / word).exists()
            if not deeper and not any(names_entry(word, entry) for entry in held):
                found.append(f"{folder}: names `{word}`, which is not there")
    return found


def main(argv: list[str]) -> int:
    source = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parents[1]
    found = faults(source)
    for fault in found:
        print(f"README.md, the layout table: {fault}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
