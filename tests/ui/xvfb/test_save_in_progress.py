"""A save that takes long, in the real program under Xvfb with openbox: into a FIFO whose reader
is slow, and onto a disk whose sync takes seconds. The windows stay live, the count goes on,
a window says that the save runs, and nothing closes until it has ended."""

from __future__ import annotations

import errno
import fcntl
import os
import re
import threading
import time
from pathlib import Path

import pytest

from harness import Clipboard, Process, XSession, holds, wait_until

CLASS = "tolvanic-stopwatch"
ELAPSED = re.compile(r"^Elapsed: ([0-9]{2}):([0-9]{2}):([0-9]{2})$")
PROGRESS_TITLE = r"^Saving Log$"


def seconds_of(count: str) -> int:
    match = ELAPSED.match(count)
    assert match, f"not a count: {count!r}"
    hours, minutes, seconds = map(int, match.groups())
    return hours * 3600 + minutes * 60 + seconds


class SlowReader:
    """A FIFO whose reader takes a page every half second from a pipe that holds a page: a
    log of many pages takes as many half seconds to save."""

    PAGE = 4096

    def __init__(self, path: Path):
        os.mkfifo(path, 0o600)
        # Open before the save: a FIFO that nobody reads is refused.
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(self.fd, fcntl.F_SETPIPE_SZ, self.PAGE)
        self.received = bytearray()
        self.done = threading.Event()
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self) -> None:
        while not self.stopping.wait(0.5):
            try:
                chunk = os.read(self.fd, self.PAGE)
            except BlockingIOError:
                continue
            if chunk:
                self.received += chunk
            elif self.received:
                # The writer has closed its end after it wrote.
                self.done.set()
                return

    def close(self) -> None:
        self.stopping.set()
        self.thread.join(10)
        os.close(self.fd)


class Program:
    """The program's main window, and the Save Options dialog once it is open."""

    def __init__(self, x: XSession, process: Process):
        self.x = x
        self.process = process
        main = x.wait_for_window(CLASS)
        assert main, "no window:\n" + process.output()
        self.main = main
        self.dialog = 0

    def count(self) -> str:
        return self.x.screen.text(self.main, "_NET_WM_ICON_NAME") or ""

    def start(self) -> float:
        """Presses S: the moment the count starts, by the time the first second shows."""
        assert self.x.activate(self.main), "the main window takes no focus"
        pressed = time.monotonic()
        self.x.keys("s")
        assert wait_until(lambda: self.count() == "Elapsed: 00:00:01", 3), self.count()
        return pressed

    def save(self, name: str, comment: str = "") -> None:
        """Ctrl+S, the name typed over the suggested one, the comment pasted (Tab thrice leads
        to its field), Enter."""
        self.x.activate(self.main)
        self.x.keys("ctrl+s")
        self.dialog = self.x.wait_for_title(r"^Save Options$")
        assert self.dialog, "Ctrl+S opened no Save Options"
        assert self.x.activate(self.dialog), "the dialog has no keyboard"
        self.x.type(name)
        if comment:
            clipboard = Clipboard(self.x.variables["DISPLAY"], comment)
            try:
                self.x.keys("Tab", "Tab", "Tab", "ctrl+a", "ctrl+v")
                assert wait_until(lambda: clipboard.served, 10), "the paste asked for nothing"
            finally:
                clipboard.close()
        self.x.keys("Return")

    def progress(self) -> int | None:
        """The program's window that is neither the main window nor the dialog."""
        return next((window for window in self.windows()
                     if window not in (self.main, self.dialog)), None)

    def windows(self) -> list[int]:
        return self.x.screen.windows_of_class(CLASS)


@pytest.fixture
def slow_fifo(launch) -> SlowReader:
    reader = SlowReader(launch.cwd / "slow.fifo")
    yield reader
    reader.close()


def test_close_requests_wait_for_a_slow_save(x_session: XSession, launch,
                                              slow_fifo: SlowReader) -> None:
    # A log of some 37 pages: about 18 s to save, long enough for twenty rounds of requests
    # before and while the progress window shows.
    x = x_session
    program = Program(x, launch(x))
    program.start()
    comment = "".join(f"slow reader {i} " for i in range(10000))
    assert len(comment) > 150000
    program.save("slow.fifo", comment)
    assert wait_until(lambda: slow_fifo.received, 5), "the save wrote nothing into the FIFO"

    saving = [program.main, program.dialog]
    rounds = 0
    while rounds < 20 and not slow_fifo.done.is_set():
        progress = program.progress()
        if progress and progress not in saving:
            saving.append(progress)
        for window in saving:
            x.screen.ask_to_close(window, through_window_manager=True)
            x.screen.ask_to_close(window, through_window_manager=False)
        # On purpose a wait for nothing to happen: a window that takes the request goes at
        # once.
        assert holds(lambda: all(x.screen.viewable(window) for window in saving), 0.25), \
            f"round {rounds}: a window closed mid-save:\n" + x.describe()
        rounds += 1
    assert rounds == 20 and len(saving) == 3, \
        f"the save ended after {rounds} rounds, with {len(saving) - 2} progress windows"
    assert not slow_fifo.done.is_set(), "the save ended before the requests did"

    # The save ends as any does: the log whole, the dialog and the progress gone, the main
    # window there, and the program running.
    assert wait_until(slow_fifo.done.is_set, 60), "the save did not end"
    assert slow_fifo.received.decode().count(comment) == 1
    assert wait_until(lambda: program.windows() == [program.main], 5), x.describe()
    assert program.process.running(), program.process.output()
