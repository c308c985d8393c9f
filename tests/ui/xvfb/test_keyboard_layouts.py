"""The program's keys in keyboard layouts whose letters are not Latin (Cyrillic, Greek, Hebrew),
alone and beside a US layout: the single keys, the shortcuts and the menus' letters act by their
place on the keyboard, as a US layout has them, while a field types the layout's own letters."""

from __future__ import annotations

import ctypes
import ctypes.util
import re
import subprocess

import pytest
from Xlib import X, XK, display
from Xlib.ext import xtest

from harness import XSession, holds, wait_until

CLASS = "tolvanic-stopwatch"

# The keys' places as X numbers them (evdev's codes plus 8), whatever the layout puts there.
PLACE = {"a": 38, "h": 43, "r": 27, "s": 39, "x": 53}

# (layouts, the group in use, what the S key types in a field)
LAYOUTS = [
    pytest.param("ru", 0, "ы", id="ru"),
    pytest.param("gr", 0, "σ", id="gr"),
    pytest.param("il", 0, "ד", id="il"),
    pytest.param("us,ru", 0, "s", id="us,ru-on-us"),
    pytest.param("us,ru", 1, "ы", id="us,ru-on-ru"),
]


class Keyboard:
    """The X server's keyboard: its layouts, and presses through XTEST at a key's place."""

    def __init__(self, x: XSession):
        self.x = x
        self.name = x.variables["DISPLAY"]
        self.display: display.Display | None = None

    def close(self) -> None:
        if self.display is not None:
            self.display.close()
            self.display = None

    def use(self, layouts: str, group: int) -> None:
        subprocess.run(["setxkbmap", "-display", self.name, "-layout", layouts, "-option", ""],
                       check=True, timeout=20)
        # A connection of its own to each keymap: it reads the key mapping once, as it opens.
        self.close()
        self.display = display.Display(self.name)
        # Xlib's own call: no X tool locks a group without a key bound to it.
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XkbLockGroup.argtypes = (ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint)
        xlib.XSync.argtypes = (ctypes.c_void_p, ctypes.c_int)
        xlib.XCloseDisplay.argtypes = (ctypes.c_void_p,)
        connection = xlib.XOpenDisplay(self.name.encode())
        assert connection, f"no connection to {self.name}"
        try:
            use_core_keyboard = 0x100
            assert xlib.XkbLockGroup(connection, use_core_keyboard, group)
            xlib.XSync(connection, 0)
        finally:
            xlib.XCloseDisplay(connection)

    def keycode(self, keysym_name: str) -> int:
        code = self.display.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        assert code, f"no key for {keysym_name} in the layout"
        return code

    def press(self, chord: str) -> None:
        """Presses chord, such as "ctrl+s" or "Escape": its letter at the US layout's place,
        a modifier or any other key by its keysym in the layout in use."""
        *modifiers, last = chord.split("+")
        codes = [self.keycode({"ctrl": "Control_L", "alt": "Alt_L"}[name])
                 for name in modifiers]
        codes.append(PLACE.get(last) or self.keycode(last))
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()


@pytest.fixture
def keyboard(x_session: XSession):
    keys = Keyboard(x_session)
    yield keys
    keys.use("us", 0)
    keys.close()


def start(x: XSession, launch, keyboard: Keyboard, layouts: str, group: int):
    """The program in the layouts given, started once they are in use, its window active."""
    keyboard.use(layouts, group)
    program = launch(x)
    window = x.wait_for_window(CLASS)
    assert window, "no window:\n" + program.output()
    assert x.activate(window), "the window has no keyboard"
    return program, window


def count(x: XSession, window: int) -> str:
    return x.screen.text(window, "_NET_WM_ICON_NAME") or ""


@pytest.mark.parametrize("layouts, group, letter", LAYOUTS)
def test_s_esc_and_r_count_stop_and_clear(x_session: XSession, launch, keyboard: Keyboard,
                                          layouts: str, group: int, letter: str) -> None:
    x = x_session
    _, window = start(x, launch, keyboard, layouts, group)
    keyboard.press("s")
    assert wait_until(lambda: re.match(r"^Elapsed: 00:00:0[1-3]$", count(x, window)), 3), \
        f"S did not start the count: {count(x, window)}"

    keyboard.press("Escape")
    def settled() -> str | None:
        now = count(x, window)
        return now if holds(lambda: count(x, window) == now, 1.2) else None
    stopped = wait_until(settled, 6)
    assert stopped, "Esc did not stop the count"

    keyboard.press("r")
    assert wait_until(lambda: count(x, window) == "Elapsed: 00:00:00", 2), \
        f"R did not clear the count: {count(x, window)}"


# (the keys pressed in the main window, one after another; the title of the window they open)
OPENINGS = [
    pytest.param(["ctrl+s"], r"^Save Options$", id="ctrl+s"),
    pytest.param(["ctrl+x"], r"^Save Log$", id="ctrl+x"),
    pytest.param(["F1"], r"^About Tolvanic Stopwatch$", id="F1"),
    pytest.param(["alt+s", "x"], r"^Save Log$", id="alt+s-then-x"),
    pytest.param(["alt+h", "a"], r"^About Tolvanic Stopwatch$", id="alt+h-then-a"),
]


@pytest.mark.parametrize("layouts, group, letter", LAYOUTS)
@pytest.mark.parametrize("chords, title", OPENINGS)
def test_shortcuts_and_menu_letters_open_their_windows(x_session: XSession, launch,
                                                       keyboard: Keyboard, layouts: str,
                                                       group: int, letter: str,
                                                       chords: list[str], title: str) -> None:
    x = x_session
    start(x, launch, keyboard, layouts, group)
    for chord in chords:
        keyboard.press(chord)
    assert x.wait_for_title(title, 5), f"{' then '.join(chords)} opened no {title}:\n" + \
        x.describe()


@pytest.mark.parametrize("layouts, group, letter", LAYOUTS)
def test_a_field_types_the_layouts_letter(x_session: XSession, launch, keyboard: Keyboard,
                                          layouts: str, group: int, letter: str) -> None:
    # The log's name is selected as Save Options opens: the S key replaces it with what the
    # layout has there, and Enter saves under that name.
    x = x_session
    start(x, launch, keyboard, layouts, group)
    keyboard.press("ctrl+s")
    dialog = x.wait_for_title(r"^Save Options$", 5)
    assert dialog, "Ctrl+S opened no Save Options"
    assert x.activate(dialog), "the dialog has no keyboard"
    keyboard.press("s")
    keyboard.press("Return")
    assert wait_until(lambda: not x.screen.viewable(dialog), 3), "the dialog stayed open"
    assert wait_until(lambda: launch.files(), 3) == [letter]
