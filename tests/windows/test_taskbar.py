"""The program's taskbar button under Wine, as Windows' taskbar gives buttons: to a visible
top-level window that is unowned or WS_EX_APPWINDOW, and not WS_EX_TOOLWINDOW. Exactly one
window of the program has one, the application window, which owns the main window; its text is
"Elapsed: " and the count, counting while the program is shown, minimized and restored, and the
main window's title is the clock. Minimize, restore and Close come as the taskbar sends them,
the show commands 3 and 7 as a shortcut gives them. The windows are read by a probe in the
program's prefix (taskbar_probe_win.cpp)."""

from __future__ import annotations

import re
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
    def __init__(self, prefix: WinePrefix, probe: Path):
        self.prefix = prefix
        self.probe = probe
        self.seen: list[str] = []

    def windows(self) -> list[Window]:
        result = self.prefix.run([self.probe, "list", PROGRAM_CLASS], timeout=60)
        assert result.returncode == 0, result
        listing = result.stdout.decode("utf-8", errors="replace")
        self.seen.append(listing)
        found = []
        for line in listing.splitlines():
            handle, visible, owner, app, tool, minimized, rect, text = line.split("\t", 7)
            found.append(Window(int(handle, 16), visible == "1", int(owner, 16), app == "1",
                                tool == "1", minimized == "1",
                                tuple(int(n) for n in rect.split()), text))
        return found

    def send(self, command: str) -> None:
        result = self.prefix.run([self.probe, command, PROGRAM_CLASS], timeout=60)
        assert result.returncode == 0, f"{command}: {result}"

    def start(self, show: int, program: Path) -> None:
        # Its output into a file: the program holds on to what it inherits.
        result = self.prefix.run([self.probe, "start", str(show), windows_path(program)],
                                 log=self.prefix.folder / "started.log", timeout=30)
        assert result.returncode == 0, result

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


@pytest.fixture
def taskbar(request: pytest.FixtureRequest, prefix: WinePrefix) -> Iterator[Taskbar]:
    taskbar = Taskbar(prefix, Path(request.config.getoption("--taskbar-probe")).resolve())
    yield taskbar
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
        workdir: Path, taskbar: Taskbar, minimize: str) -> None:
    with zip_program(request, x_session, prefix, stage, workdir) as (program, main):
        x_session.activate(main)
        x_session.keys("s")
        check_shown(taskbar, "shown")
        MINIMIZE[minimize](x_session, main, taskbar)
        check_minimized(taskbar, "minimized")
        taskbar.send("restore")
        check_shown(taskbar, "restored")
        assert program.running, program.output()


def test_the_taskbars_close_closes_the_main_window(
        request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix, stage: Path,
        workdir: Path, taskbar: Taskbar) -> None:
    with zip_program(request, x_session, prefix, stage, workdir) as (program, _):
        assert settled(taskbar, minimized=False), taskbar.last()
        taskbar.send("close")
        assert wait_until(program.ended, 5), "the taskbar's Close left the program running"
        assert program.status == 0, program.output()


# The show commands of a shortcut: 3 maximized, 7 minimized without activation.
@pytest.mark.parametrize("show, minimized", [(3, False), (7, True)])
def test_show_command(x_session: XSession, prefix: WinePrefix, stage: Path, taskbar: Taskbar,
                      show: int, minimized: bool) -> None:
    taskbar.start(show, stage / "tolvanic-stopwatch.exe")
    try:
        found = settled(taskbar, minimized, 30)
        assert found, f"show command {show}:\n" + taskbar.last()
        _, main = found
        if show == 3:
            screen = x_session.screen
            width = screen.geometry(screen.root.id)[2]
            assert wait_until(lambda: taskbar.view()[1] and
                              taskbar.view()[1].rect[2] - taskbar.view()[1].rect[0] >= width, 5), \
                "not maximized:\n" + taskbar.last()
        else:
            taskbar.send("restore")
            check_shown(taskbar, "restored", counting=False)
    finally:
        if any(window.has_button for window in taskbar.windows()):
            taskbar.send("close")
        prefix.wait()
