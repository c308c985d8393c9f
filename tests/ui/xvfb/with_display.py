"""Runs a Qt program on the X11 platform of a private X server with openbox: the real-window
checks' session (harness.XSession), for the Qt Test cases that need a window system. The
program's exit status is this one's.

Usage: with_display.py PROGRAM [ARG...]
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import LOCALE_VARIABLES, XSession, environment, make_home, short_folder


def main(argv: list[str]) -> int:
    if not argv:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    scratch = Path(tempfile.mkdtemp(prefix="with-display."))
    runtime = short_folder()
    session = None
    try:
        home = make_home(scratch)
        session = XSession(Path(tempfile.mkdtemp(prefix="x.", dir=scratch)), home)
        # The caller's locale, and a test's own after it on its command line, through env.
        locale = {name: value for name, value in os.environ.items() if name in LOCALE_VARIABLES}
        env = environment(home, runtime, session, locale=locale, QT_QPA_PLATFORM="xcb")
        return subprocess.run(argv, env=env, stdin=subprocess.DEVNULL).returncode
    finally:
        if session is not None:
            session.stop()
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
