"""The main window destroyed from outside, as another X client may (xdotool windowclose): the
program ends as closing the window ends it, whatever other window is up, and writes nothing."""

from __future__ import annotations

import pytest

from harness import XSession, wait_until
from windows_up import CLASS, WINDOWS


@pytest.mark.parametrize("up", list(WINDOWS))
def test_program_ends(x_session: XSession, launch, up: str) -> None:
    x = x_session
    program = launch(x)
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    assert WINDOWS[up](x, main), f"{up} did not come up:\n" + x.describe()
    x.screen.destroy(main)
    assert wait_until(program.ended, 10), f"the program outlived its main window, {up} up"
    assert program.status == 0, program.output()
    assert launch.files() == []
