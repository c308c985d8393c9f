"""Logging off under an X session manager (XSMP, which desktops' session managers speak to X11
programs), whatever window is up: the program answers the save request needing no interaction,
cancels nothing, and on Die ends at once with status 0, having written nothing."""

from __future__ import annotations

import re
import subprocess
from pathlib import Path
from typing import Iterator, Optional

import pytest

from harness import XSession, wait_until
from windows_up import CLASS, WINDOWS


class SessionManager:
    """The test tool session_manager: one client at a time, its steps read from its output."""

    def __init__(self, path: Path, log: Path):
        self.log = log
        with open(log, "wb") as out:
            self.popen = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=out,
                                          stderr=subprocess.STDOUT)
        address = wait_until(lambda: re.search(r"^SESSION_MANAGER=(.+)$", self.output(),
                                               re.MULTILINE), 10)
        assert address, "the session manager did not start:\n" + self.output()
        self.address = address.group(1)

    def output(self) -> str:
        return self.log.read_text(errors="replace")

    def steps(self) -> list[str]:
        return self.output().splitlines()[1:]

    def saw(self, step: str, seconds: float = 10) -> bool:
        return bool(wait_until(lambda: step in self.steps(), seconds))

    def logout(self) -> None:
        assert self.popen.stdin is not None
        self.popen.stdin.write(b"logout\n")
        self.popen.stdin.flush()

    def stop(self) -> None:
        if self.popen.stdin is not None:
            self.popen.stdin.close()
        try:
            self.popen.wait(10)
        except subprocess.TimeoutExpired:
            self.popen.kill()
            self.popen.wait()


@pytest.fixture
def manager(session_manager: Path, workdir: Path) -> Iterator[SessionManager]:
    running = SessionManager(session_manager, workdir / "session-manager.log")
    yield running
    print("--- the session manager's steps:\n" + running.output())
    running.stop()


@pytest.mark.parametrize("up", list(WINDOWS))
def test_logout_ends_the_program(x_session: XSession, launch, manager: SessionManager,
                                 up: str) -> None:
    x = x_session
    program = launch(x, SESSION_MANAGER=manager.address)
    main: Optional[int] = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    assert manager.saw("registered"), "the program did not register with the session manager"
    assert WINDOWS[up](x, main), f"{up} did not come up:\n" + x.describe()

    manager.logout()
    assert manager.saw("save-done 1"), "the program did not answer the save request"
    assert wait_until(program.ended, 10), f"the program outlived the session, {up} up"
    assert program.status == 0, program.output()
    steps = manager.steps()
    assert "interact-request" not in steps
    assert "shutdown-cancelled" not in steps
    assert launch.files() == []
