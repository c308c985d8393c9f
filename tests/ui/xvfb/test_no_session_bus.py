"""Started on an X display with no session bus given (a bare X session, ssh -X): the program,
and Qt's parts of it (the accessibility bridge, the theme), use no bus and start none. No
dbus-launch or dbus-daemon outlives it, and it leaves nothing in the home folder."""

from __future__ import annotations

import ctypes
import os
import signal
from pathlib import Path
from typing import Iterator

import pytest

from harness import XSession, live_processes, make_home, wait_until
from windows_up import CLASS, WINDOWS

PR_SET_CHILD_SUBREAPER = 36


def orphans_of_ours() -> list[tuple[int, str]]:
    """The live processes whose parent is this one: with it their subreaper, what the program
    left running when it ended comes here instead of to init."""
    return [(pid, name) for pid, name, fields in live_processes() if int(fields[1]) == os.getpid()]


@pytest.fixture
def subreaper() -> Iterator[None]:
    libc = ctypes.CDLL(None, use_errno=True)
    assert libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, os.strerror(ctypes.get_errno())
    yield
    libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)
    for pid, _ in orphans_of_ours():
        if pid not in before_the_check:
            os.kill(pid, signal.SIGKILL)


before_the_check: set[int] = set()


def tree(folder: Path) -> set[str]:
    return {str(path.relative_to(folder)) for path in folder.rglob("*")}


def test_no_bus_used_or_started(x_session: XSession, launch, workdir: Path,
                                subreaper: None) -> None:
    x = x_session
    before_the_check.update(pid for pid, _ in orphans_of_ours())
    home = make_home(workdir)
    home_before = tree(home)
    program = launch(x, DBUS_SESSION_BUS_ADDRESS=None, AT_SPI_BUS_ADDRESS=None,
                     HOME=str(home / "home"), XDG_CONFIG_HOME=str(home / "config"),
                     XDG_CACHE_HOME=str(home / "cache"), XDG_DATA_HOME=str(home / "data"),
                     XDG_STATE_HOME=str(home / "state"))
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    # The windows opened and closed as a user would, so that every part has had its chance.
    def close(window: int, chord: str) -> None:
        x.activate(window)
        x.keys(chord)
        assert wait_until(lambda: not x.screen.viewable(window), 5), x.describe()
    close(WINDOWS["the About box"](x, main), "Escape")
    close(WINDOWS["the file chooser"](x, main), "Escape")
    close(x.wait_for_title(r"^Save Options$"), "alt+F4")
    x.activate(main)
    x.keys("alt+F4")
    assert wait_until(program.ended, 10), "Alt+F4 left the program running"
    assert program.status == 0, program.output()

    left = [(pid, name) for pid, name in orphans_of_ours()
            if pid not in before_the_check and pid != program.pid]
    assert left == [], "left running after the program ended"
    assert tree(home) - home_before == set()
