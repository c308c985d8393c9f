"""The harness of the real-window checks, on Linux and under Wine: the sessions the program
runs in (an X server with openbox, weston, a D-Bus session bus, a Wine prefix, the screen
reader), the waits, and what the checks read there. Both suites load its pytest plugin
(harness.plugin); `python3 -m harness.session` runs a command in an X session of its own.

Every wait is wait_until(predicate, seconds): it polls under a deadline of wall-clock time, so a
loaded machine makes a check slower, never wrong. A check that something does NOT happen is
holds(predicate, seconds), which no event can end sooner: it takes the whole stated time.
Checks assert on what these return, with plain `assert`.
"""

from .logs import report_faults
from .orca import Orca
from .processes import Process, live_processes, process_ended, process_name, process_stat
from .sessions import (CHOSEN_PER_SESSION, LOCALE_VARIABLES, US_ENGLISH, Bus, Clipboard,
                       Session, WaylandLog, Weston, XScreen, XSession, environment, make_home,
                       short_folder)
from .waits import POLL_SECONDS, holds, wait_until
from .wine import WINE_FONTS, WINE_SETTINGS, WinePrefix, windows_path

__all__ = [
    "CHOSEN_PER_SESSION", "LOCALE_VARIABLES", "POLL_SECONDS", "US_ENGLISH", "WINE_FONTS",
    "WINE_SETTINGS", "Bus", "Clipboard", "Orca", "Process", "Session", "WaylandLog", "Weston",
    "WinePrefix", "XScreen", "XSession", "environment", "holds", "live_processes", "make_home",
    "process_ended", "process_name", "process_stat", "report_faults", "short_folder",
    "wait_until", "windows_path",
]
