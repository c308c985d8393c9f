"""Runs a command in a private X server with openbox: the real-window checks' X session, for
the Qt Test cases that need a window system and for the scripts that show the program
(scripts/screenshot.sh, the benchmarks). The command's programs find the display through
DISPLAY, the caller's locale, Qt's X11 platform, and home, config, cache and data folders of
the session's own. The command's exit status is this one's; the session ends with it.

Usage: PYTHONPATH=tests python3 -B -m harness.session COMMAND [ARG...]   (from the clone)
"""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from .sessions import LOCALE_VARIABLES, XSession, environment, make_home, short_folder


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
        status = subprocess.run(argv, env=env, stdin=subprocess.DEVNULL).returncode
        # Nothing else explains a window that never came as the window manager's log does.
        if status != 0 and session.openbox is not None and session.openbox.output().strip():
            print("--- openbox's log:\n" + session.openbox.output(), file=sys.stderr)
        return status
    finally:
        if session is not None:
            session.stop()
        shutil.rmtree(runtime, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
