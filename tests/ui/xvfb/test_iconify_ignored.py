"""The real program under a window manager that ignores every request to iconify, as some tiling
desktops do: after Start with "Minimize on Start" the window stays on screen, in WM_STATE
Normal and focused, and its title stays the clock while the taskbar text counts."""

from __future__ import annotations

import re
from pathlib import Path
from typing import Iterator

import pytest

from harness import Process, XSession, wait_until

CLASS = "tolvanic-stopwatch"
CLIENT_HEIGHT = 164
CLOCK = re.compile(r"^[A-Z][a-z]+day: ")


@pytest.fixture(scope="module")
def ignoring_wm(bare_x: XSession, iconify_ignoring_wm: Path) -> Iterator[Process]:
    """In place of openbox: the test tool that ignores iconify requests."""
    manager = bare_x.start([iconify_ignoring_wm], "iconify-ignoring-wm")
    assert wait_until(lambda: "ready\n" in manager.output() or manager.ended(), 10) and \
        manager.running(), "it does not manage the screen: " + manager.output()
    yield manager


def started(x: XSession, launch) -> int:
    program = launch(x)
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    return main


def test_window_comes_up_focused_with_the_clock(bare_x: XSession, ignoring_wm: Process,
                                                launch) -> None:
    x = bare_x
    main = started(x, launch)
    assert wait_until(lambda: CLOCK.match(x.screen.text(main, "WM_NAME") or ""), 3), \
        x.screen.text(main, "WM_NAME")
    assert wait_until(lambda: x.screen.focus() == main, 3), f"focus {x.screen.focus():#x}"


def test_ignored_minimize_leaves_the_clock_in_the_title(bare_x: XSession, ignoring_wm: Process,
                                                        launch) -> None:
    x = bare_x
    main = started(x, launch)
    assert wait_until(lambda: x.screen.focus() == main, 3), f"focus {x.screen.focus():#x}"
    # Check "Minimize on Start", then click the Start ellipse. The menu bar takes the first
    # rows above the client area.
    left, top, _, height = x.screen.geometry(main)
    top += height - CLIENT_HEIGHT
    ignored_before = ignoring_wm.output().count("ignored iconify\n")
    x.click(left + 12, top + 150)
    x.click(left + 20, top + 41)
    assert wait_until(lambda: ignoring_wm.output().count("ignored iconify\n") > ignored_before,
                      3), "Start asked for no iconify: " + ignoring_wm.output()

    def count(name: str) -> str:
        return x.screen.text(main, name) or ""
    for name in ("_NET_WM_ICON_NAME", "WM_ICON_NAME"):
        assert wait_until(lambda: re.match(r"^Elapsed: 00:00:0[1-3]$", count(name)), 3), \
            f"{name} {count(name)!r}"
    assert x.screen.state(main) == "Normal"
    assert wait_until(lambda: x.screen.focus() == main, 1), f"focus {x.screen.focus():#x}"
    # Over the next ticks of the count, the title stays the clock.
    for second in (2, 3, 4):
        wait_until(lambda: re.match(rf"^Elapsed: 00:00:0[{second}-9]$",
                                    count("_NET_WM_ICON_NAME")), 3)
        assert CLOCK.match(count("WM_NAME")), \
            f"at {count('_NET_WM_ICON_NAME')!r} the title is {count('WM_NAME')!r}"
