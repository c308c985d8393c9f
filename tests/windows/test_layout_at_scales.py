"""A Qt Test case of the cross build under Wine at each of Windows' display scales, 100 %,
125 %, 150 % and 200 % (LogPixels 96, 120, 144, 192), one after the other in the module's
prefix on an X server of its own: Qt takes the screen's scale from LogPixels, as on Windows,
and Wine loads the "MS Sans Serif" bitmap face made for that resolution."""

from __future__ import annotations

from pathlib import Path
from typing import Iterator

import pytest

from harness import WinePrefix, XSession, windows_path


@pytest.fixture(scope="module")
def prefix(home: Path, x_session: XSession, dll_folders: list[Path]) -> Iterator[WinePrefix]:
    prefix = WinePrefix(home, x_session, dll_folders)
    yield prefix
    prefix.stop()


@pytest.mark.parametrize("logpixels", [96, 120, 144, 192])
def test_qt_test_passes_at_scale(prefix: WinePrefix, qt_test: Path, logpixels: int) -> None:
    prefix.set_dpi(logpixels)
    # Wine hands a console program's output to nobody here: the report goes through a file.
    report = prefix.folder / f"report-{logpixels}.txt"
    log = prefix.folder / f"wine-{logpixels}.log"
    status = prefix.run([qt_test, "-o", windows_path(report) + ",txt"], log=log,
                        timeout=120).returncode
    text = report.read_text(errors="replace") if report.is_file() else "no report"
    print(text)
    assert status == 0 and report.is_file(), f"status {status}:\n{text}\n" + \
        log.read_text(errors="replace")
    # At the scale asked for: a setting that did not reach Qt would pass at 100 % four times.
    assert f"scale {logpixels / 96:g}," in text, f"not at {logpixels} dpi:\n{text}"
