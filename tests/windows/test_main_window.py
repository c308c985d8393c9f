"""The Windows program from the zip's folder in a real window under Wine: the clock caption,
Start, the clock kept while minimized (the count is the taskbar button's, test_taskbar.py), a
saved log, the About box, the Stopwatch menu and Alt+F4; with screenshots of the three windows
and the menu, named by the scale (main-96.png). Every check starts the program afresh in the
module's prefix, at --dpi."""

from __future__ import annotations

import re
from pathlib import Path
from typing import Iterator

import pytest

from conftest import PROGRAM_CLASS, new_prefix, painted, zip_program
from harness import Process, WinePrefix, XSession, report_faults, wait_until

# Windows' own US date has a four-digit year.
CLOCK = (r"^(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{4} "
         r"[0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)$")


@pytest.fixture(scope="module")
def prefix(home: Path, x_session: XSession, dpi: int) -> Iterator[WinePrefix]:
    """One prefix at the scale the checks are run at, as a user has one Windows."""
    prefix = new_prefix(home, x_session, dpi)
    yield prefix
    prefix.stop()


class MainWindow:
    def __init__(self, x: XSession, program: Process, window: int):
        self.x = x
        self.program = program
        self.id = window

    def title(self) -> str:
        return self.x.screen.text(self.id, "WM_NAME") or ""

    def wait_for_title(self, pattern: str, seconds: float) -> bool:
        return bool(wait_until(lambda: re.search(pattern, self.title()), seconds))

    def open(self, chord: str, title: str) -> int | None:
        """Presses chord in the main window: the window titled /title/ that it opens."""
        self.x.activate(self.id)
        self.x.keys(chord)
        return self.x.wait_for_title(title)


@pytest.fixture
def main(request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix, stage: Path,
         workdir: Path) -> Iterator[MainWindow]:
    # By its class: the title is what the first check reads.
    with zip_program(request, x_session, prefix, stage, workdir) as (program, window):
        yield MainWindow(x_session, program, window)


def test_caption_is_the_clock(main: MainWindow, dpi: int, shoot) -> None:
    # In the user's US date; the screenshot once it has the focus.
    assert main.wait_for_title(CLOCK, 3), main.title()
    main.x.activate(main.id)
    shoot(painted(main.x, main.id), f"main-{dpi}")


def test_minimized_the_main_window_keeps_the_clock(main: MainWindow) -> None:
    # The count is on the taskbar button, which the application window carries
    # (test_taskbar.py); the main window goes with the application, its title the clock.
    x = main.x
    x.activate(main.id)
    x.keys("s")
    x.xdotool("windowminimize", main.id)
    assert wait_until(lambda: not x.screen.viewable(main.id), 3), x.screen.state(main.id)
    assert main.wait_for_title(CLOCK, 3), main.title()
    assert not re.search(r"Elapsed", main.title()), main.title()


def test_save_log_writes_the_crlf_report(main: MainWindow, workdir: Path, dpi: int,
                                         shoot) -> None:
    # Started and stopped, so that both stamps are there, then Save Log: the name is selected
    # in the new dialog, so typing replaces it; Enter saves.
    x = main.x
    x.activate(main.id)
    x.keys("s", "Escape")
    dialog = main.open("ctrl+s", r"^Save Options$")
    assert dialog, "Ctrl+S opened no Save Options"
    x.activate(dialog)
    shoot(painted(x, dialog), f"save-options-{dpi}")
    x.type("saved.log")
    x.keys("Return")
    assert wait_until(lambda: not x.screen.viewable(dialog), 3), "the dialog stayed open"
    assert sorted(path.name for path in workdir.iterdir()) == ["saved.log"]

    data = (workdir / "saved.log").read_bytes()
    faults = report_faults(data, 4)  # Windows' own US date, with four-digit years
    assert not faults, faults


def test_about_box(main: MainWindow, dpi: int, shoot) -> None:
    x = main.x
    about = main.open("F1", r"^About")
    assert about, "F1 opened no About box"
    x.activate(about)
    shoot(painted(x, about), f"about-{dpi}")
    x.keys("Escape")
    assert wait_until(lambda: not x.screen.viewable(about), 3), "Esc left the About box"


def ticks_under(main: MainWindow, box: int) -> bool:
    """Whether the clock on the main window's title moves on while `box` stays up: the system's
    box runs a loop of its own, which must keep the program's timers going."""
    first = main.title()
    return bool(wait_until(lambda: main.title() != first, 3)) and main.x.screen.viewable(box)


def test_exit_question(main: MainWindow, dpi: int, shoot) -> None:
    # Counted and stopped, then Exit: Enter is Yes, which brings Save Options up before the end.
    x = main.x
    x.activate(main.id)
    x.keys("s", "Escape")
    question = main.open("ctrl+x", r"^Save Log$")
    assert question, "Ctrl+X asked nothing"
    x.activate(question)
    shoot(painted(x, question), f"exit-question-{dpi}")
    assert ticks_under(main, question), "the clock stood still under the Exit question"
    x.keys("Return")
    dialog = x.wait_for_title(r"^Save Options$")
    assert dialog, "Enter in the Exit question did not say Yes"
    x.activate(dialog)
    x.keys("alt+F4")
    assert wait_until(main.program.ended, 5), "Exit did not end the program"


def test_error_box(main: MainWindow, workdir: Path, dpi: int, shoot) -> None:
    # A name in a folder that is not there; Enter is OK, and Save Options is back.
    x = main.x
    x.activate(main.id)
    x.keys("s", "Escape")
    dialog = main.open("ctrl+s", r"^Save Options$")
    assert dialog and x.activate(dialog), "Ctrl+S opened no Save Options"
    x.type("missing\\log.txt")
    x.keys("Return")
    # The box is captioned with the application title; any other window of the program with
    # that caption takes no room.
    box = wait_until(lambda: next(
        (window for window in x.screen.windows_of_class(PROGRAM_CLASS)
         if window not in (main.id, dialog) and x.screen.geometry(window)[2] > 1
         and (x.screen.text(window, "WM_NAME") or "").startswith("Elapsed: ")), None), 10)
    assert box, "no error box:\n" + x.describe()
    x.activate(box)
    shoot(painted(x, box), f"error-box-{dpi}")
    assert ticks_under(main, box), "the clock stood still under the error box"
    x.keys("Return")
    assert wait_until(lambda: not x.screen.viewable(box), 3), "Enter left the error box up"
    assert x.screen.viewable(dialog), "Save Options went with the error box"
    assert list(workdir.iterdir()) == []


def test_menu_drops_down(main: MainWindow, dpi: int, shoot) -> None:
    # Alt+S drops the Stopwatch menu down: a window of the program's own, beside the main one.
    x = main.x
    x.activate(main.id)
    shown = set(x.screen.windows_of_class(PROGRAM_CLASS))
    x.keys("alt+s")
    menu = wait_until(
        lambda: next(iter(set(x.screen.windows_of_class(PROGRAM_CLASS)) - shown), None), 5)
    assert menu, "Alt+S dropped no menu down"
    shoot(painted(x, menu), f"menu-{dpi}")
    x.keys("Escape")
    assert wait_until(lambda: not x.screen.viewable(menu), 3), "Esc left the menu down"


def test_alt_f4_ends_the_program(main: MainWindow) -> None:
    main.x.activate(main.id)
    main.x.keys("alt+F4")
    assert wait_until(main.program.ended, 5), "Alt+F4 left the program running"
