"""The Save Options dialog destroyed from outside, as another X client may: its modal loop ends
with it, the main window takes input again, and the dialog comes back when it is next needed."""

from __future__ import annotations

import re

from harness import XSession, wait_until

CLASS = "tolvanic-stopwatch"
COUNTING = re.compile(r"^Elapsed: (?!00:00:00$)[0-9]{2}:[0-9]{2}:[0-9]{2}$")


def destroy_save_options(x: XSession, launch) -> tuple[object, int]:
    """The program with its Save Options destroyed, once the main window takes keys again."""
    program = launch(x)
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    x.activate(main)
    x.keys("ctrl+s")
    dialog = x.wait_for_title(r"^Save Options$")
    assert dialog, "Save Log showed no dialog"
    x.screen.destroy(dialog)
    assert wait_until(lambda: not x.screen.viewable(dialog), 10), "the dialog is still there"

    # The loop ends once the program has heard of the destroy, which no check can see: the main
    # window takes the focus only then, and S is pressed until the count starts.
    def start_counting() -> bool:
        if not x.activate(main):
            return False
        x.keys("s")
        return bool(wait_until(lambda: COUNTING.match(x.screen.text(main, "_NET_WM_ICON_NAME")
                                                      or ""), 2))
    assert wait_until(start_counting, 20), "the main window takes no keys: S starts no count"
    return program, main


def test_main_window_takes_keys_again(x_session: XSession, launch) -> None:
    destroy_save_options(x_session, launch)


def test_exit_brings_the_destroyed_dialog_back(x_session: XSession, launch) -> None:
    x = x_session
    program, main = destroy_save_options(x, launch)
    x.activate(main)
    x.keys("ctrl+x")
    question = x.wait_for_title(r"^Save Log$")
    assert question, "Exit asked nothing"
    x.activate(question)
    x.keys("Return")
    # Exit reuses the dialog that was destroyed: it must come up again, in a window of its own.
    again = x.wait_for_title(r"^Save Options$")
    assert again, "Yes showed no Save Options"
    x.activate(again)
    x.keys("alt+F4")  # the window manager's Close
    assert wait_until(program.ended, 10), "closing Save Options left the program running"
    assert program.status == 0
