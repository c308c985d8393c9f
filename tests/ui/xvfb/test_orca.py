"""The real screen reader, Orca, on the program's main path: what it speaks, from its debug log.
Orca runs headless under Xvfb with openbox, on the checks' own D-Bus session, speaking through a
speech-dispatcher of its own into ALSA's null device. Where Orca cannot run, the check fails and
says why."""

from __future__ import annotations

import re
import tempfile
from pathlib import Path
from typing import Iterator

import pytest

from harness import Bus, Orca, XSession, wait_until

CLASS = "tolvanic-stopwatch"
# Orca answers a key within a second; a loaded machine may take longer, never this long.
HEARD_SECONDS = 15


class Listener:
    """What Orca speaks, heard in order: each hear() waits for a line after the last one heard."""

    def __init__(self, orca: Orca):
        self.orca = orca
        self.heard_to = len(orca.spoken_lines())

    def hear(self, *patterns: str) -> list[str]:
        """Waits for lines matching each pattern (a regular expression, matched whole), in
        order, among what Orca speaks from here on; returns them."""
        heard = []
        for pattern in patterns:
            def find() -> bool:
                lines = self.orca.spoken_lines()
                for index in range(self.heard_to, len(lines)):
                    if re.fullmatch(pattern, lines[index]):
                        heard.append(lines[index])
                        self.heard_to = index + 1
                        return True
                return False
            assert wait_until(find, HEARD_SECONDS), \
                f"Orca did not say {pattern!r}; it said since:\n" + \
                "\n".join(self.orca.spoken_lines()[self.heard_to:])
        return heard


@pytest.fixture
def orca(x_session: XSession, bus: Bus, home: Path, runtime: Path,
         scratch: Path) -> Iterator[Orca]:
    reader = Orca(Path(tempfile.mkdtemp(prefix="orca.", dir=scratch)), home, runtime,
                  x_session, bus)
    yield reader
    reader.stop()


def test_main_path_as_orca_speaks_it(x_session: XSession, bus: Bus, orca: Orca,
                                     launch) -> None:
    listener = Listener(orca)
    hear = listener.hear
    program = launch(x_session, bus)
    main = x_session.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    x_session.activate(main)
    hear(r"Stopwatch frame\.", r"Minimize on Start check box not checked\.")

    # Start, then the count on demand (Orca's status-bar command, Insert+Enter twice), Stop.
    x_session.keys("s")
    hear(r"notification Counting, 00:00:00\.")
    assert wait_until(lambda: (x_session.screen.text(main, "_NET_WM_ICON_NAME") or "") >=
                      "Elapsed: 00:00:01", 5)
    x_session.xdotool("key", "--delay", 150, "KP_Insert+KP_Enter", "KP_Insert+KP_Enter")
    hear(r"Elapsed: 00:00:[0-9]{2} statusbar\.")
    x_session.keys("Escape")
    hear(r"notification Stopped, 00:00:[0-9]{2}\.")

    # Save Options: each field with its label and its whole text, and why Save does nothing.
    x_session.keys("ctrl+s")
    unavailable = r"Save is unavailable until a log file name is typed or chosen\."
    hear(r"Save Options dialog Started: Date: .* Ended: Date: .*\.", r"Log File Name: text\.",
         r"mytimelog\.txt selected\.", unavailable)
    x_session.keys("Tab")
    hear(r"Browse push button\.")
    x_session.keys("Tab")
    hear(r"Project Name: text\.", r"My Contract Project selected\.", unavailable)
    x_session.keys("Tab")
    hear(r"Comment: text\.", r"ei\.: working on the weekend \.\.\. selected\.", unavailable)
    for field in (r"Project Name: text\.", r"Browse push button\.", r"Log File Name: text\."):
        x_session.keys("shift+Tab")
        hear(field)
    hear(r"mytimelog\.txt selected\.")

    # A name that cannot be saved: the error box, its message whole; then a save.
    x_session.type("missing/log.txt")
    x_session.keys("Return")
    hear(r"alert Elapsed: 00:00:[0-9]{2}\.", r"Cannot create file missing/log\.txt\.",
         r"OK push button\.")
    x_session.keys("Return")
    hear(r"Log File Name: text\.", r"missing/log\.txt\.")
    x_session.keys("ctrl+a")
    x_session.type("orca.txt")
    x_session.keys("Return")
    hear(r".* frame\.", r"Minimize on Start check box not checked\.")
    assert wait_until(lambda: launch.files() == ["orca.txt"], 5), launch.files()

    # About, and every menu item with the shortcut it shows.
    x_session.keys("F1")
    hear(r"About Tolvanic Stopwatch dialog .*", r"OK push button\.")
    x_session.keys("Escape")
    hear(r"Minimize on Start check box not checked\.")
    x_session.keys("F10")
    hear(r"Stopwatch\.")
    for item in (r"Start S\.", r"Stop escape\.", r"Reset R\.", r"Save Log Ctrl\+S\.",
                 r"Exit Ctrl\+X\."):
        x_session.keys("Down")
        hear(item)
    x_session.keys("Right")
    hear(r"About F1\.")
    # Each key once the last is told: a second Esc while the menu closes may be lost.
    x_session.keys("Escape")
    hear(r"Help\.")
    x_session.keys("Escape")
    hear(r"Minimize on Start check box not checked\.")

    # Ctrl+X: the question with its buttons; No ends the program.
    x_session.keys("ctrl+x")
    hear(r"alert Save Log\.", r"Would you like to save a log file before you exit\?",
         r"Yes push button\.")
    x_session.keys("n")
    assert wait_until(program.ended, 10), "No left the program running"
    print("--- Orca said:\n" + "\n".join(orca.spoken_lines()))
