"""A save that takes long, in the real program under Xvfb with openbox: into a FIFO whose reader
is slow, and onto a disk whose sync takes seconds. The windows stay live, the count goes on,
a window says that the save runs, and nothing closes until it has ended."""

from __future__ import annotations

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
# A folder for a look at the progress window, when set.
SCREENSHOTS = os.environ.get("TOLVANIC_SCREENSHOTS")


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
            assert x.screen.text(progress, "WM_NAME") == "Saving Log"
            if SCREENSHOTS:
                x.screen.image(x.screen.root.id).save(Path(SCREENSHOTS) / "progress.png")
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


# Every data sync of the program's takes six seconds, as a USB stick's, a network share's or a
# busy disk's may: strace holds each one before it runs.
SLOW_SYNC = ("strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync",
             "-e", "inject=fdatasync:delay_enter=6000000")


def test_slow_sync_keeps_the_windows_live(x_session: XSession, launch) -> None:
    x = x_session
    program = Program(x, launch(x, under=SLOW_SYNC))
    pressed = program.start()
    assert wait_until(lambda: program.count() == "Elapsed: 00:00:04", 6), program.count()
    program.save("synced.txt")
    saved_at = time.monotonic()

    # While the sync waits: the count goes on in the icon name, the progress window shows, and
    # its busy bar is drawn anew.
    counts = set()
    def progress_shown() -> int | None:
        counts.add(program.count())
        return program.progress()
    progress = wait_until(progress_shown, 6)
    assert progress, "no progress window:\n" + x.describe()
    assert x.screen.text(progress, "WM_NAME") == "Saving Log"
    shown_at = time.monotonic() - saved_at
    assert shown_at >= 2.9, f"the progress window showed {shown_at:.1f} s in"
    first = x.screen.image(progress).tobytes()
    assert wait_until(lambda: x.screen.image(progress).tobytes() != first, 2), \
        "the progress window was not drawn again"
    def saved() -> bool:
        counts.add(program.count())
        return not x.screen.viewable(program.dialog)
    assert wait_until(saved, 20), "the save did not end:\n" + x.describe()
    took = time.monotonic() - saved_at
    assert took >= 5.5, f"the save took {took:.1f} s: the sync was not slowed"
    assert len(counts) >= 5, sorted(counts)
    assert (Path(launch.cwd) / "synced.txt").read_bytes().count(b"Total Time") == 1

    # The count lost none of those seconds: it reads the time since Start, to the second.
    def behind() -> float:
        return time.monotonic() - pressed - seconds_of(program.count())
    assert 0 <= behind() < 1.2, f"{program.count()} after {time.monotonic() - pressed:.1f} s"
