"""The fixtures both suites of real-window checks share, as a pytest plugin: each suite's
conftest.py loads it (pytest_plugins) and holds only what is its own. The suite's pytest.ini
names its scratch folder (harness_scratch) and puts tests/ on the import path.

Each session is a fixture that ends every process it started and removes its folders however
its checks end; a fixture's teardown can tell, through failed(), whether its check failed, to
show what the check saw.
"""

from __future__ import annotations

import shutil
import tempfile
from pathlib import Path
from typing import Iterator

import pytest

from .sessions import XSession, make_home


def pytest_addoption(parser: pytest.Parser) -> None:
    parser.addini("harness_scratch", "the start of the name of the checks' scratch folder",
                  default="checks")


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_makereport(item: pytest.Item, call: pytest.CallInfo):
    # The fixtures' teardown tells what a failed check saw.
    outcome = yield
    report = outcome.get_result()
    setattr(item, "report_" + report.when, report)


def failed(request: pytest.FixtureRequest) -> bool:
    """Whether the check of request failed in its setup or its body."""
    node = request.node
    return any(getattr(getattr(node, "report_" + when, None), "failed", False)
               for when in ("setup", "call"))


@pytest.fixture(scope="session")
def scratch(request: pytest.FixtureRequest) -> Iterator[Path]:
    """The checks' files, in the temporary folder (the test's own, under CTest)."""
    prefix = request.config.getini("harness_scratch") + "."
    folder = Path(tempfile.mkdtemp(prefix=prefix, dir=tempfile.gettempdir()))
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture(scope="session")
def home(scratch: Path) -> Path:
    return make_home(scratch)


@pytest.fixture(scope="module")
def x_session(scratch: Path, home: Path) -> Iterator[XSession]:
    """Xvfb with openbox."""
    session = XSession(Path(tempfile.mkdtemp(prefix="x.", dir=scratch)), home)
    yield session
    session.stop()
