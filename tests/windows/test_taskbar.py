"""The program's taskbar button under Wine, as Windows' taskbar gives buttons: to a visible
top-level window that is unowned or WS_EX_APPWINDOW, and not WS_EX_TOOLWINDOW. Exactly one
window of the program has one, the application window, which owns the main window; its text is
"Elapsed: " and the count, counting while the program is shown, minimized and restored, and the
main window's title is the clock. Minimize, restore, Close and activation come as the taskbar
sends them, the show commands 3 and 7 as a shortcut gives them. The windows are read by a probe
in the program's prefix (taskbar_probe_win.cpp)."""

from __future__ import annotations

import re
import select
import subprocess
import time
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Iterator, Optional

import pytest

from conftest import PROGRAM_CLASS, new_prefix, zip_program
from harness import WinePrefix, XSession, wait_until, windows_path

CLOCK = r"^[A-Z][a-z]+day: "
COUNT = re.compile(r"^Elapsed: [0-9]{2}:[0-9]{2}:[0-9]{2}$")


@dataclass
class Window:
    handle: int
    visible: bool
    owner: int
    app_window: bool
    tool_window: bool
    minimized: bool
    rect: tuple[int, int, int, int]
    text: str

    @property
    def has_button(self) -> bool:
        return self.visible and (not self.owner or self.app_window) and not self.tool_window


class Taskbar:
    """The probe, serving one check: a command a line, each answered and ended by "= STATUS"."""

    def __init__(self, prefix: WinePrefix, probe: Path):
        self.seen: list[str] = []
        self.process = subprocess.Popen([str(WinePrefix.WINE), str(probe), "serve", PROGRAM_CLASS],
                                        env=prefix.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        # unbuffered: a line read takes no more than the line,
                                        # so that select() sees what is left
                                        bufsize=0)

    def ask(self, command: str) -> tuple[int, str]:
        """The command's status and what it printed."""
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()
        answer = []
        deadline = time.monotonic() + 30
        while True:
            ready, _, _ = select.select([self.process.stdout], [], [],
                                        max(0, deadline - time.monotonic()))
            assert ready, f"the probe did not answer {command!r}: {answer}"
            line = self.process.stdout.readline().decode("utf-8", errors="replace").rstrip("\r\n")
            assert line, f"the probe ended at {command!r}"
            if line.startswith("= "):
                return int(line[2:]), "".join(answer)
            answer.append(line + "\n")

    def close(self) -> None:
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def windows(self) -> list[Window]:
        status, listing = self.ask("list")
        assert status == 0, listing
        self.seen.append(listing)
        found = []
        for line in listing.splitlines():
            handle, visible, owner, app, tool, minimized, rect, text = line.split("\t", 7)
            found.append(Window(int(handle, 16), visible == "1", int(owner, 16), app == "1",
                                tool == "1", minimized == "1",
                                tuple(int(n) for n in rect.split()), text))
        return found

    def send(self, command: str) -> None:
        status, _ = self.ask(command)
        assert status == 0, f"{command}: {status}"

    def foreground(self) -> int:
        status, answer = self.ask("foreground")
        assert status == 0, answer
        return int(answer.strip(), 16)

    def start(self, show: int, program: Path) -> None:
        status, _ = self.ask(f"start {show} {windows_path(program)}")
        assert status == 0, status

    def view(self) -> tuple[Optional[Window], Optional[Window], list[Window]]:
        """The one window with a button, the main window (owned by it, titled by the clock),
        and every window with a button."""
        windows = self.windows()
        buttons = [window for window in windows if window.has_button]
        button = buttons[0] if len(buttons) == 1 else None
        main = next((window for window in windows
                     if button and window.owner == button.handle and re.search(CLOCK, window.text)),
                    None)
        return button, main, buttons

    def last(self) -> str:
        return self.seen[-1] if self.seen else ""


@pytest.fixture(scope="module")
def prefix(home: Path, x_session: XSession) -> Iterator[WinePrefix]:
    prefix = new_prefix(home, x_session)
    yield prefix
    prefix.stop()


@contextmanager
def serving(request: pytest.FixtureRequest, prefix: WinePrefix) -> Iterator[Taskbar]:
    """The probe for one check; it ends before the prefix is waited for."""
    taskbar = Taskbar(prefix, Path(request.config.getoption("--taskbar-probe")).resolve())
    try:
        yield taskbar
    finally:
        taskbar.close()
        print("--- the taskbar's view, oldest first:\n" + "\n".join(taskbar.seen))


def settled(taskbar: Taskbar, minimized: bool, seconds: float = 5):
    """The button window and the main window once they are as a shown or a minimized program
    has them, or None."""
    def check():
        button, main, _ = taskbar.view()
        if not button or not main or not COUNT.match(button.text):
            return None
        if button.minimized != minimized or main.visible == minimized:
            return None
        return button, main
    return wait_until(check, seconds)


def counts_on(taskbar: Taskbar, button: Window) -> bool:
    """Whether the button's text goes on with the count, the button staying the only one."""
    def moved():
        now, _, _ = taskbar.view()
        return now and now.handle == button.handle and COUNT.match(now.text) and \
            now.text != button.text
    return bool(wait_until(moved, 4))


def check_shown(taskbar: Taskbar, what: str, counting: bool = True) -> Window:
    found = settled(taskbar, minimized=False)
    assert found, f"{what}, not one button over the shown main window:\n" + taskbar.last()
    button, main = found
    assert button.rect[0] == button.rect[2] and button.rect[1] == button.rect[3], \
        f"{what}, the button's window takes room: {button.rect}"
    assert not button.minimized and main.visible and not main.minimized
    if counting:
        assert counts_on(taskbar, button), \
            f"{what}, the button stopped counting:\n" + taskbar.last()
    return main


def check_minimized(taskbar: Taskbar, what: str) -> None:
    found = settled(taskbar, minimized=True)
    assert found, f"{what}, the program is not minimized to its button:\n" + taskbar.last()
    button, _ = found
    assert counts_on(taskbar, button), f"{what}, the button stopped counting:\n" + taskbar.last()


def by_the_main_windows_minimize(x: XSession, main: int, taskbar: Taskbar) -> None:
    # Its title bar's button, through the window manager, which Wine passes on as Minimize.
    x.xdotool("windowminimize", main)


def by_the_taskbar(x: XSession, main: int, taskbar: Taskbar) -> None:
    taskbar.send("minimize")


MINIMIZE: dict[str, Callable[[XSession, int, Taskbar], None]] = {
    "the main window's Minimize": by_the_main_windows_minimize,
    "the taskbar button": by_the_taskbar,
}


@pytest.mark.parametrize("minimize", list(MINIMIZE))
def test_the_button_reads_the_count_shown_minimized_and_restored(
        request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix, stage: Path,
        workdir: Path, minimize: str) -> None:
    with zip_program(request, x_session, prefix, stage, workdir) as (program, main), \
            serving(request, prefix) as taskbar:
        x_session.activate(main)
        x_session.keys("s")
        check_shown(taskbar, "shown")
        MINIMIZE[minimize](x_session, main, taskbar)
        check_minimized(taskbar, "minimized")
        taskbar.send("restore")
        check_shown(taskbar, "restored")
        assert program.running, program.output()


def test_activating_the_button_activates_the_main_window(
        request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix, stage: Path,
        workdir: Path) -> None:
    # The button's window takes no keys: it hands the activation on, and S, sent as the
    # keyboard sends it, reaches the main window and starts the count.
    with zip_program(request, x_session, prefix, stage, workdir) as (program, _), \
            serving(request, prefix) as taskbar:
        found = settled(taskbar, minimized=False)
        assert found, taskbar.last()
        button, main = found
        taskbar.send("activate")
        assert wait_until(lambda: taskbar.foreground() == main.handle, 5), \
            f"the foreground stayed at {taskbar.foreground():x}, not the main window\n" + \
            taskbar.last()
        x_session.keys("s")
        assert counts_on(taskbar, button), "S did not start the count:\n" + taskbar.last()
        assert program.running, program.output()


def test_the_taskbars_close_closes_the_main_window(
        request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix, stage: Path,
        workdir: Path) -> None:
    with zip_program(request, x_session, prefix, stage, workdir) as (program, _), \
            serving(request, prefix) as taskbar:
        assert settled(taskbar, minimized=False), taskbar.last()
        taskbar.send("close")
        assert wait_until(program.ended, 5), "the taskbar's Close left the program running"
        assert program.status == 0, program.output()


# The show commands of a shortcut: 3 maximized, 7 minimized without activation.
@pytest.mark.parametrize("show, minimized", [(3, False), (7, True)])
def test_show_command(request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix,
                      stage: Path, show: int, minimized: bool) -> None:
    with serving(request, prefix) as taskbar:
        taskbar.start(show, stage / "tolvanic-stopwatch.exe")
        try:
            found = settled(taskbar, minimized, 30)
            assert found, f"show command {show}:\n" + taskbar.last()
            if show == 3:
                screen = x_session.screen
                width = screen.geometry(screen.root.id)[2]

                def maximized() -> bool:
                    main = taskbar.view()[1]
                    return bool(main and main.rect[2] - main.rect[0] >= width)
                assert wait_until(maximized, 5), "not maximized:\n" + taskbar.last()
            else:
                taskbar.send("restore")
                check_shown(taskbar, "restored", counting=False)
        finally:
            if any(window.has_button for window in taskbar.windows()):
                taskbar.send("close")
            assert wait_until(lambda: not taskbar.windows(), 10), taskbar.last()
    prefix.wait()
