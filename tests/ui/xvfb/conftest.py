"""The real program in real sessions: fixtures for the checks in tests/ui/xvfb/test_*.py.

CTest runs each file as one test (real_window_main is test_main_window.py, and so on, see
tests/ui/CMakeLists.txt). One check alone, from the clone, on the build in build/:

    /usr/bin/python3 -B -m pytest tests/ui/xvfb/test_main_window.py -k test_about_box

Debian's own python3 has pyatspi, python3-xlib and python3-pil whatever else is first on the
PATH; -B, and the pytest.ini here, keep byte code and pytest's cache out of the source tree.
--program, --desktop-entry and --iconify-ignoring-wm name the files of another build.

The sessions come from the harness (tests/harness, its plugin holds the fixtures both suites
share: scratch, home, x_session and failed()); here are this suite's own. Each check starts the
program afresh, in an empty working folder of its own.
"""

from __future__ import annotations

import os
import shutil
import tempfile
from pathlib import Path
from typing import Iterator, Optional

import pytest

# The harness's own asserts tell what they saw, as the checks' do; this conftest imports it
# before pytest loads its plugin.
pytest.register_assert_rewrite("harness")

from harness import Bus, Process, Session, Weston, XSession, environment, short_folder
from harness.plugin import failed

pytest_plugins = ["harness.plugin"]

SOURCE = Path(__file__).resolve().parents[3]


def pytest_addoption(parser: pytest.Parser) -> None:
    build = SOURCE / "build"
    parser.addoption("--program", default=str(build / "ui" / "tolvanic-stopwatch"),
                     help="the program to check")
    parser.addoption("--desktop-entry",
                     default=str(build / "resources" / "example.tolvanic.Stopwatch.desktop"),
                     help="the program's desktop entry, as built")
    parser.addoption("--session-manager",
                     default=str(build / "tests" / "ui" / "session_manager"),
                     help="the X session manager that the logout check runs")
    parser.addoption("--iconify-ignoring-wm",
                     default=str(build / "tests" / "ui" / "iconify_ignoring_wm"),
                     help="the window manager that ignores iconify requests")


def _option_path(request: pytest.FixtureRequest, name: str) -> Path:
    path = Path(request.config.getoption(name)).resolve()
    if not path.is_file():
        raise pytest.UsageError(f"--{name.lstrip('-')}: no file {path}")
    return path


@pytest.fixture(scope="session")
def program_path(request: pytest.FixtureRequest) -> Path:
    return _option_path(request, "--program")


@pytest.fixture(scope="session")
def desktop_entry(request: pytest.FixtureRequest) -> Path:
    return _option_path(request, "--desktop-entry")


@pytest.fixture(scope="session")
def session_manager(request: pytest.FixtureRequest) -> Path:
    return _option_path(request, "--session-manager")


@pytest.fixture(scope="session")
def iconify_ignoring_wm(request: pytest.FixtureRequest) -> Path:
    return _option_path(request, "--iconify-ignoring-wm")


@pytest.fixture(scope="session")
def runtime() -> Iterator[Path]:
    folder = short_folder()
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


def _session_folder(scratch: Path, name: str) -> Path:
    return Path(tempfile.mkdtemp(prefix=name + ".", dir=scratch))


@pytest.fixture(scope="module")
def bare_x(scratch: Path, home: Path) -> Iterator[XSession]:
    """Xvfb with no window manager, for a check that brings its own."""
    session = XSession(_session_folder(scratch, "bare-x"), home, window_manager=False)
    yield session
    session.stop()


@pytest.fixture(scope="module")
def weston(scratch: Path, home: Path) -> Iterator[Weston]:
    """weston's headless backend; beside an X display when the check asks for one too."""
    session = Weston(_session_folder(scratch, "weston"), home)
    yield session
    session.stop()


@pytest.fixture(scope="session")
def bus(scratch: Path, home: Path) -> Iterator[Bus]:
    """A D-Bus session of the checks' own, in this process's environment too: there the
    accessibility library finds it."""
    session = Bus(_session_folder(scratch, "bus"), home)
    saved = {name: os.environ.get(name)
             for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ.update(session.variables)
    yield session
    for name, value in saved.items():
        if value is None:
            os.environ.pop(name, None)
        else:
            os.environ[name] = value
    session.stop()


@pytest.fixture(scope="session")
def accessibility(bus: Bus):
    """The atspi module, imported once the bus is there."""
    import atspi

    yield atspi
    atspi.stop()


@pytest.fixture
def workdir(scratch: Path) -> Iterator[Path]:
    """The program's working folder, empty: a saved log lands there, and nothing else may."""
    folder = Path(tempfile.mkdtemp(prefix="check.", dir=scratch))
    (folder / "cwd").mkdir()
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


class Launcher:
    """Starts the program in sessions; stops every run of it when the check ends."""

    def __init__(self, path: Path, home: Path, runtime: Path, folder: Path):
        self.path = path
        self.home = home
        self.runtime = runtime
        self.folder = folder
        self.cwd = folder / "cwd"
        self.runs: list[Process] = []
        self.sessions: list[Session] = []

    def __call__(self, *sessions: Session, locale: Optional[dict[str, str]] = None,
                 log: str = "program", under: tuple[str, ...] = (),
                 **variables: Optional[str]) -> Process:
        """The program in sessions, with locale (US English by default) and variables set
        (None unsets one), run by the command under if one is given (a tracer); its output
        goes to a log of the given name."""
        env = environment(self.home, self.runtime, *sessions, locale=locale, **variables)
        run = Process([*under, self.path], env, self.folder / f"{log}.log", cwd=self.cwd)
        self.runs.append(run)
        self.sessions.extend(session for session in sessions if session not in self.sessions)
        return run

    def files(self) -> list[str]:
        """What the program wrote into its working folder."""
        return sorted(os.listdir(self.cwd))

    def explain(self) -> None:
        for session in self.sessions:
            if isinstance(session, XSession) and session.screen is not None:
                print("--- the windows:\n" + session.describe())
                if session.openbox is not None:
                    print("--- openbox's log:\n" + session.openbox.output())
        for run in self.runs:
            # The end of it: a Wayland log holds every request.
            print(f"--- {run.log.name}, its last lines:\n" +
                  "\n".join(run.output().splitlines()[-40:]))

    def stop(self) -> None:
        for run in self.runs:
            run.stop()


@pytest.fixture
def launch(request: pytest.FixtureRequest, program_path: Path, home: Path, runtime: Path,
           workdir: Path) -> Iterator[Launcher]:
    launcher = Launcher(program_path, home, runtime, workdir)
    yield launcher
    if failed(request):
        launcher.explain()
    launcher.stop()
