#!/usr/bin/env python3
"""Writes the licences of what the Windows folder ships beside our program into OUT:
licenses/ (the texts, from this machine's Debian packages, and the patches made to Qt),
THIRD-PARTY-NOTICES.txt (what each DLL is, its licence, its version and where its source is)
and installer-license.txt (the setup's licence page: ours, then the notice).

Usage: notices.py OUT OUR_LICENSE QT_VERSION QT_DLLS HOME DLL=PATH... -- PATCH...
QT_DLLS is the folder's Qt files, comma-separated; HOME the program's web address; each DLL=PATH is a compiler DLL and the
file it is copied from, whose Debian package gives its licence."""

from __future__ import annotations

import re
import shutil
import subprocess
import sys
from pathlib import Path

COMMON = Path("/usr/share/common-licenses")


def fail(message: str) -> None:
    sys.exit(f"notices.py: {message}")


def query(package: str, field: str) -> str:
    return subprocess.run(["dpkg-query", "-W", f"-f=${{{field}}}", package], check=True,
                          capture_output=True, text=True).stdout.strip()


def owner(path: str) -> str:
    """The Debian package that installed path (dpkg knows the path without ../)."""
    real = str(Path(path).resolve())
    result = subprocess.run(["dpkg-query", "-S", real], capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"no Debian package holds {real}")
    return result.stdout.split(":")[0].strip()


def copyright_of(package: str) -> str:
    path = Path("/usr/share/doc") / package / "copyright"
    if not path.is_file():
        fail(f"{package} has no {path}")
    return path.read_text(encoding="utf-8")


def between(text: str, first: str, last: str, where: str) -> str:
    """The text from the line that starts with first to the end of the line holding last."""
    start = text.find(first)
    end = text.find(last, start)
    if start < 0 or end < 0:
        fail(f"no '{first}' ... '{last}' in {where}")
    return text[start:text.index("\n", end) + 1]


def stanzas(text: str) -> list[dict[str, str]]:
    """A machine-readable copyright file's paragraphs, each field with its continuation lines."""
    found = []
    for block in re.split(r"\n\s*\n", text):
        fields: dict[str, str] = {}
        name = None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
        if fields:
            fields["_text"] = block.strip("\n")
            found.append(fields)
    return found


def winpthreads_notice(text: str, where: str) -> str:
    """The paragraphs of winpthreads' library (not of its tests) and of the licences they name."""
    paragraphs = stanzas(text)
    own = [p for p in paragraphs if re.search(r"mingw-w64-libraries/winpthreads/(?!tests)",
                                                p.get("Files", ""))]
    if not own:
        fail(f"no winpthreads paragraph in {where}")
    def name(paragraph: dict[str, str]) -> str:
        return paragraph.get("License", "").split("\n")[0].strip()
    names = {name(p) for p in own} - {""}
    licences = [p for p in paragraphs if "Files" not in p and name(p) in names]
    return ("\n\n".join(p["_text"] for p in own + licences) + "\n")


def main() -> None:
    args = sys.argv[1:]
    if "--" not in args or args.index("--") < 5:
        fail(__doc__.split("\n\n")[1])
    split = args.index("--")
    out, our_license, qt_version, qt_dlls, home = args[:5]
    dlls = dict(entry.split("=", 1) for entry in args[5:split])
    patches = [Path(p) for p in args[split + 1:]]
    out = Path(out)
    licenses = out / "licenses"
    shutil.rmtree(licenses, ignore_errors=True)
    (licenses / "qt-patches").mkdir(parents=True)

    # Qt is the host's: the Windows build is made from the source of the Qt installed here.
    qt_package = query("qt6-base-dev", "Version")
    if qt_package.split("+")[0].split("-")[0] != qt_version:
        fail(f"Qt {qt_version} is not the host's qt6-base {qt_package}")
    qt_source = query("qt6-base-dev", "source:Package")
    shutil.copyfile(COMMON / "LGPL-3", licenses / "LGPL-3.txt")
    shutil.copyfile(COMMON / "GPL-3", licenses / "GPL-3.txt")
    (licenses / "qt6-base-copyright.txt").write_text(copyright_of("qt6-base-dev"),
                                                     encoding="utf-8")
    patch_lines = []
    for patch in patches:
        shutil.copyfile(patch, licenses / "qt-patches" / patch.name)
        header = patch.read_text(encoding="utf-8")
        match = re.search(r"^Description: *(.+)$", header, re.MULTILINE)
        if not match:
            fail(f"{patch} has no Description")
        patch_lines.append(f"  licenses\\qt-patches\\{patch.name}: {match.group(1)}")

    gcc, winpthreads = [], []
    for dll, path in dlls.items():
        package = owner(path)
        text = copyright_of(package)
        version = query(package, "Version")
        source = query(package, "source:Package")
        if "pthread" in dll:
            winpthreads.append((dll, package, version, source))
            (licenses / "winpthreads.txt").write_text(
                winpthreads_notice(text, package), encoding="utf-8")
        else:
            gcc.append((dll, package, version, source))
            (licenses / "GCC-RUNTIME-LIBRARY-EXCEPTION.txt").write_text(
                between(text, "GCC RUNTIME LIBRARY EXCEPTION",
                        "requirements of the license of GCC.", package), encoding="utf-8")
    if not gcc or not winpthreads:
        fail("the compiler's DLLs are one of GCC's and winpthreads at least")

    def listed(entries) -> str:
        return "\n".join(f"  {dll}: Debian's {package} {version}, built from its source "
                         f"package {source}" for dll, package, version, source in entries)

    notice = f"""THIRD-PARTY NOTICES

The program, tolvanic-stopwatch.exe, is under the MIT licence in LICENSE.txt. The other
files in this folder are other people's work under their own licences, as follows.

Qt {qt_version}
  {", ".join(qt_dlls.split(","))}
  The Qt Company Ltd. and other contributors. Used under the GNU Lesser General Public
  License version 3 (licenses\\LGPL-3.txt), which adds its permissions to the GNU General
  Public License version 3 (licenses\\GPL-3.txt). licenses\\qt6-base-copyright.txt holds the
  copyright and licence of every part of Qt's source, the libraries Qt carries within
  these DLLs among them.
  Source: built from Debian's {qt_source} source package, version {qt_package}
  (https://snapshot.debian.org/package/{qt_source}/{qt_package}/, or
  "apt-get source {qt_source}={qt_package}" on Debian 12), with the following changes of
  ours applied, each with a header saying what it changes and why:
{chr(10).join(patch_lines)}
  The program's own source, whose scripts/windows.sh makes these DLLs from that source, is
  at {home}. The program loads the DLLs from this folder: a build of Qt
  {qt_version.rsplit(".", 1)[0]} of your own put in their place runs with it.

GCC runtime libraries
{listed(gcc)}
  Free Software Foundation, Inc. Under the GNU General Public License version 3
  (licenses\\GPL-3.txt) with the GCC Runtime Library Exception version 3.1
  (licenses\\GCC-RUNTIME-LIBRARY-EXCEPTION.txt).

winpthreads, of the mingw-w64 project
{listed(winpthreads)}
  The mingw-w64 project and others. Under the licences in licenses\\winpthreads.txt.
"""
    (out / "THIRD-PARTY-NOTICES.txt").write_text(notice, encoding="utf-8")
    ours = Path(our_license).read_text(encoding="utf-8")
    (out / "installer-license.txt").write_text(
        "The program is under the MIT licence first below; the Qt, GCC and winpthreads DLLs "
        "it comes with are under their own licences, which the notice after it names. All "
        "of them are installed in the program's folder.\n\n" + ours + "\n\n" + notice,
        encoding="utf-8")


if __name__ == "__main__":
    main()
