"""The program's windows brought up over its main window, one at a time, with the keyboard and
the mouse as a user would: for the checks of how the program ends whatever is up."""

from __future__ import annotations

import re
from typing import Callable, Optional

from harness import XSession, wait_until

CLASS = "tolvanic-stopwatch"
COUNTING = re.compile(r"^Elapsed: 00:00:0[1-3]$")


def _open(x: XSession, over: int, chord: str, title: str) -> Optional[int]:
    x.activate(over)
    x.keys(chord)
    return x.wait_for_title(title)


def _save_options(x: XSession, main: int) -> Optional[int]:
    # Counted and stopped first, so that there is a log to save.
    x.activate(main)
    x.keys("s")
    if not wait_until(lambda: COUNTING.match(x.screen.text(main, "_NET_WM_ICON_NAME") or ""), 5):
        return None
    x.keys("Escape")
    dialog = _open(x, main, "ctrl+s", r"^Save Options$")
    if dialog and not x.activate(dialog):
        return None
    return dialog


def _error_box(x: XSession, main: int) -> Optional[int]:
    dialog = _save_options(x, main)
    if not dialog:
        return None
    # The name is selected when the dialog opens: typing replaces it.
    x.type("/no such folder/time.log")
    x.keys("Return")
    return wait_until(lambda: next((window for window in x.screen.windows_of_class(CLASS)
                                    if window not in (main, dialog)
                                    and x.screen.transient_for(window)), None), 10)


def _file_chooser(x: XSession, main: int) -> Optional[int]:
    dialog = _save_options(x, main)
    if not dialog:
        return None
    left, top = x.screen.geometry(dialog)[:2]
    x.click(left + 269, top + 33)  # "..."
    return x.wait_for_title(r"^Choose New TimeLog File$")


# Each brings its window up over the main window and returns it, or None when it did not come.
WINDOWS: dict[str, Callable[[XSession, int], Optional[int]]] = {
    "the main window alone": lambda x, main: main,
    "the Exit question": lambda x, main: _open(x, main, "ctrl+x", r"^Save Log$"),
    "Save Options": _save_options,
    "the About box": lambda x, main: _open(x, main, "F1", r"^About Tolvanic Stopwatch$"),
    "an error box": _error_box,
    "the file chooser": _file_chooser,
}
