"""The Windows program under Wine in a real X window: fixtures for the checks in
tests/windows/test_*.py.

CTest runs each file as one test (windows_real_window is test_main_window.py at 96 dpi, its
_120dpi, _144dpi and _192dpi variants the same with --dpi; windows_installer_round_trip is
test_installer.py, layout_at_scales test_layout_at_scales.py; see
tests/windows/CMakeLists.txt). One check alone, from the clone, on the packages in
build-windows/package/:

    /usr/bin/python3 -B -m pytest tests/windows/test_main_window.py -k test_about_box --dpi=144

--stage, --installer, --qt-test and --screenshots name the files of another build, --dll-folder
the folders of Qt's and the compiler's DLLs for --qt-test; --product, --product-version,
--publisher and --app-id what the installer is to register. python3 -B and the pytest.ini here
keep byte code and pytest's cache out of the source tree; the pytest.ini puts tests/, with
the harness (tests/harness), on the import path.

The harness's plugin holds the fixtures both suites share (scratch, home, x_session and
failed()); here are this suite's own. Each Wine prefix ends every process it started and
removes its folder however the checks end.
"""

from __future__ import annotations

import os
import re
import shutil
import tempfile
from pathlib import Path
from contextlib import contextmanager
from typing import Iterator

import pytest

# The harness's own asserts tell what they saw, as the checks' do; this conftest imports it
# before pytest loads its plugin.
pytest.register_assert_rewrite("harness")

from harness import Process, WinePrefix, XSession, holds, wait_until
from harness.plugin import failed

pytest_plugins = ["harness.plugin"]

SOURCE = Path(__file__).resolve().parents[2]
PACKAGE = SOURCE / "build-windows" / "package"


def _newest(pattern: str) -> str:
    found = sorted(PACKAGE.glob(pattern))
    return str(found[-1]) if found else str(PACKAGE / pattern)


def pytest_addoption(parser: pytest.Parser) -> None:
    parser.addoption("--stage", default=_newest("tolvanic-stopwatch-*-win64"),
                     help="the folder of the program and its DLLs, as the zip holds them")
    parser.addoption("--installer", default=_newest("tolvanic-stopwatch-*-win64-setup.exe"),
                     help="the installer to check")
    parser.addoption("--screenshots", default=None,
                     help="a folder for the screenshots of the windows, as PNG")
    parser.addoption("--dpi", type=int, default=96, choices=(96, 120, 144, 192),
                     help="the screen's LogPixels: 96 (100 %%), 120, 144 or 192 (200 %%)")
    parser.addoption("--qt-test", default=str(SOURCE / "build-windows/tests/ui/windows/tst_layout.exe"),
                     help="the Qt Test case that test_layout_at_scales.py runs")
    parser.addoption("--taskbar-probe",
                     default=str(SOURCE / "build-windows/tests/windows/taskbar_probe_win.exe"),
                     help="the probe that test_taskbar.py reads the taskbar's view with")
    parser.addoption("--dll-folder", action="append", default=[],
                     help="a folder for the programs' DLL search path (Qt's, the compiler's)")
    parser.addoption("--product", default="Tolvanic Stopwatch")
    parser.addoption("--product-version", default=None,
                     help="the version the installer registers (default: from its name)")
    parser.addoption("--publisher", default="Tolvanic")
    parser.addoption("--app-id", default="example.tolvanic.Stopwatch")


@pytest.fixture(scope="session")
def stage(request: pytest.FixtureRequest) -> Path:
    path = Path(request.config.getoption("--stage")).resolve()
    if not (path / "tolvanic-stopwatch.exe").is_file():
        raise pytest.UsageError(f"--stage: no tolvanic-stopwatch.exe in {path}")
    return path


@pytest.fixture(scope="session")
def installer(request: pytest.FixtureRequest) -> Path:
    path = Path(request.config.getoption("--installer")).resolve()
    if not path.is_file():
        raise pytest.UsageError(f"--installer: no file {path}")
    return path


@pytest.fixture(scope="session")
def product(request: pytest.FixtureRequest, installer: Path) -> dict[str, str]:
    """What the installer is to register: name, version, publisher and id."""
    version = request.config.getoption("--product-version")
    if version is None:
        version = re.search(r"-([0-9.]+)-win64-setup\.exe$", installer.name).group(1)
    return {"name": request.config.getoption("--product"), "version": version,
            "publisher": request.config.getoption("--publisher"),
            "app_id": request.config.getoption("--app-id")}


@pytest.fixture(scope="session")
def qt_test(request: pytest.FixtureRequest) -> Path:
    path = Path(request.config.getoption("--qt-test")).resolve()
    if not path.is_file():
        raise pytest.UsageError(f"--qt-test: no file {path}")
    return path


@pytest.fixture(scope="session")
def dll_folders(request: pytest.FixtureRequest) -> list[Path]:
    return [Path(folder).resolve() for folder in request.config.getoption("--dll-folder")]


@pytest.fixture(scope="session")
def dpi(request: pytest.FixtureRequest) -> int:
    return request.config.getoption("--dpi")


@pytest.fixture(scope="session")
def shoot(request: pytest.FixtureRequest):
    """Saves a screenshot under a name, when a folder for them was given."""
    folder = request.config.getoption("--screenshots")
    if folder is not None:
        Path(folder).mkdir(parents=True, exist_ok=True)

    def save(image, name: str) -> None:
        if folder is not None:
            image.save(Path(folder) / f"{name}.png")

    return save


def new_prefix(home: Path, x: XSession, dpi: int = 96) -> WinePrefix:
    """A fresh prefix at the given scale; a QT_SCALE_FACTOR of the caller's reaches the
    program through it, as Wine drops it."""
    prefix = WinePrefix(home, x)
    try:
        if dpi != 96:
            prefix.set_dpi(dpi)
        if os.environ.get("QT_SCALE_FACTOR"):
            prefix.set_environment("QT_SCALE_FACTOR", os.environ["QT_SCALE_FACTOR"])
    except BaseException:
        prefix.stop()
        raise
    return prefix


def painted(x: XSession, window: int):
    """What window shows once it is painted: Wine maps a window before it paints it, and what
    was beneath shows through until then. The image that stays the same for a quarter of a
    second, less than a blink of the caret in Save Options (half a second each way)."""
    def steady():
        image = x.screen.image(window)
        return image if holds(lambda: x.screen.image(window) == image, 0.25) else None
    image = wait_until(steady, 5)
    assert image, "the window did not settle"
    return image


def explain(x: XSession, prefix: WinePrefix) -> None:
    if x.screen is not None:
        print("--- the windows:\n" + x.describe())
    print(prefix.logs())


# The program's window class: Wine's name of the program.
PROGRAM_CLASS = "tolvanic-stopwatch.exe"


@contextmanager
def zip_program(request: pytest.FixtureRequest, x: XSession, prefix: WinePrefix, stage: Path,
                workdir: Path) -> Iterator[tuple[Process, int]]:
    """The zip's program started in `workdir`, and its main window found by its class; stopped
    at the end, and what it and Wine said shown when the check failed."""
    program = prefix.start([stage / "tolvanic-stopwatch.exe"], workdir.parent / "program.log",
                           cwd=workdir, LANG="en_US.UTF-8")
    try:
        window = x.wait_for_window(PROGRAM_CLASS, 30)
        assert window, "no window:\n" + program.output()
        yield program, window
    finally:
        if failed(request):
            explain(x, prefix)
            print("--- the program's output:\n" + program.output())
        program.stop()
        # The next check's program finds no window of this one's.
        prefix.wait()


@pytest.fixture
def workdir(scratch: Path) -> Iterator[Path]:
    """The program's working folder, empty: a saved log lands there, and nothing else may."""
    folder = Path(tempfile.mkdtemp(prefix="cwd.", dir=scratch))
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


def prefix_fixture(request: pytest.FixtureRequest, home: Path, x: XSession,
                   dpi: int) -> Iterator[WinePrefix]:
    prefix = new_prefix(home, x, dpi)
    yield prefix
    if failed(request):
        explain(x, prefix)
    prefix.stop()
