"""Windows' end of session (Wine's `wineboot --end-session`, which sends every top-level window
WM_QUERYENDSESSION and WM_ENDSESSION) with each of the program's windows up: the program never
refuses it and ends at once with status 0, having saved nothing. And the file chooser, which Qt
gives a history of folders to keep in the user's settings, leaves no registry key and no file
in the user's folders once it has been used, cancelled and the program closed."""

from __future__ import annotations

import subprocess
from pathlib import Path
from typing import Callable, Iterator, Optional

import pytest

from conftest import PROGRAM_CLASS as CLASS, new_prefix, zip_program
from harness import Process, WinePrefix, XSession, holds, wait_until

SAVE_OPTIONS = r"^Save Options$"
CHOOSER = r"^Choose New TimeLog File$"
QT_SETTINGS_KEY = r"HKCU\Software\QtProject"


@pytest.fixture(scope="module")
def prefix(home: Path, x_session: XSession) -> Iterator[WinePrefix]:
    prefix = new_prefix(home, x_session)
    yield prefix
    prefix.stop()


class Running:
    def __init__(self, x: XSession, program: Process, main: int):
        self.x = x
        self.program = program
        self.main = main

    def open(self, over: int, chord: str, title: str) -> Optional[int]:
        if not self.x.activate(over):
            return None
        self.x.keys(chord)
        return self.x.wait_for_title(title)


@pytest.fixture
def running(request: pytest.FixtureRequest, x_session: XSession, prefix: WinePrefix,
            stage: Path, workdir: Path) -> Iterator[Running]:
    with zip_program(request, x_session, prefix, stage, workdir) as (program, main):
        yield Running(x_session, program, main)


def _save_options(run: Running) -> Optional[int]:
    # Counted and stopped first, so that there is a log to save.
    if not run.x.activate(run.main):
        return None
    run.x.keys("s", "Escape")
    dialog = run.open(run.main, "ctrl+s", SAVE_OPTIONS)
    if dialog and not run.x.activate(dialog):
        return None
    return dialog


def _error_box(run: Running) -> Optional[int]:
    dialog = _save_options(run)
    if not dialog:
        return None
    # The name is selected when the dialog opens: typing replaces it.
    run.x.type("missing\\log.txt")
    run.x.keys("Return")
    return wait_until(lambda: next((window for window in run.x.screen.windows_of_class(CLASS)
                                    if window not in (run.main, dialog)), None), 10)


def _file_chooser(run: Running) -> Optional[int]:
    dialog = _save_options(run)
    if not dialog:
        return None
    # The name's field has the focus; the "..." button is next.
    run.x.keys("Tab", "space")
    return run.x.wait_for_title(CHOOSER)


# Each brings its window up over the main window and returns it, or None when it did not come.
WINDOWS: dict[str, Callable[[Running], Optional[int]]] = {
    "the main window alone": lambda run: run.main,
    "the Exit question": lambda run: run.open(run.main, "ctrl+x", r"^Save Log$"),
    "Save Options": _save_options,
    "the About box": lambda run: run.open(run.main, "F1", r"^About Tolvanic Stopwatch$"),
    "an error box": _error_box,
    "the file chooser": _file_chooser,
}


def qt_settings_left(prefix: WinePrefix) -> list[str]:
    """What Qt's own parts kept of the user's settings: its key in the registry and any file
    of its settings in the prefix's drive."""
    left = [path.relative_to(prefix.drive).as_posix() for path in prefix.drive.rglob("*")
            if path.name.lower().startswith("qtproject")]
    query = prefix.run(["reg", "query", QT_SETTINGS_KEY, "/s"], timeout=60)
    if query.returncode == 0:
        left.append(query.stdout.decode(errors="replace").strip())
    return left


@pytest.mark.parametrize("up", list(WINDOWS))
def test_end_of_session_ends_the_program(running: Running, prefix: WinePrefix, workdir: Path,
                                         up: str) -> None:
    assert WINDOWS[up](running), f"{up} did not come up:\n" + running.x.describe()
    try:
        prefix.run(["wineboot", "--end-session"], timeout=60)
    except subprocess.TimeoutExpired:
        pytest.fail(f"the end of session did not end, {up} up")
    assert wait_until(running.program.ended, 10), f"the program outlived the session, {up} up"
    assert running.program.status == 0, running.program.output()
    assert list(workdir.iterdir()) == []
    assert qt_settings_left(prefix) == []


def profile_files(prefix: WinePrefix) -> set[str]:
    """The files in the prefix's user folders, less those Wine itself keeps changing: its
    temporary files and the fonts' cache."""
    users = prefix.drive / "users"
    return {path.relative_to(users).as_posix() for path in users.rglob("*")
            if path.is_file() and not any(part.lower() == "temp" for part in path.parts)
            and not path.name.lower().startswith("fontcache")}


@pytest.fixture
def profile_before(prefix: WinePrefix) -> set[str]:
    """The user folders' files before the program starts: what the checks compare with."""
    return profile_files(prefix)


def test_file_chooser_leaves_no_settings(profile_before: set[str], running: Running,
                                         prefix: WinePrefix, workdir: Path) -> None:
    # The chooser used as a user uses it: once to go to another folder and cancelled, once to
    # choose a file; Qt keeps the folders visited and the names chosen when it goes.
    x = running.x
    chooser = _file_chooser(running)
    assert chooser, "the file chooser did not come up:\n" + x.describe()
    x.type("C:\\windows")
    x.keys("Return")  # a folder's name goes into the folder
    assert holds(lambda: x.screen.viewable(chooser), 1), "a folder's name closed the chooser"
    x.keys("Escape", "Escape")  # the first closes the list of names that the folder offers
    assert wait_until(lambda: not x.screen.viewable(chooser), 5), "Esc left the file chooser"
    dialog = x.wait_for_title(SAVE_OPTIONS)
    assert dialog and x.activate(dialog), "Save Options went with the file chooser"
    x.keys("space")  # the focus is back on "..."
    chooser = x.wait_for_title(CHOOSER)
    assert chooser, "the file chooser did not come up again:\n" + x.describe()
    x.type("chosen.txt")
    x.keys("Return")
    assert wait_until(lambda: not x.screen.viewable(chooser), 5), "no file was chosen"
    assert x.activate(dialog), "Save Options went with the file chooser"
    x.keys("alt+F4")  # Esc cancels nothing in Save Options
    assert wait_until(lambda: not x.screen.viewable(dialog), 5), "Alt+F4 left Save Options"
    x.activate(running.main)
    x.keys("alt+F4")
    assert wait_until(running.program.ended, 10), "Alt+F4 left the program running"
    assert running.program.status == 0, running.program.output()
    assert list(workdir.iterdir()) == []
    assert qt_settings_left(prefix) == []
    prefix.wait()
    assert sorted(profile_files(prefix) - profile_before) == []
