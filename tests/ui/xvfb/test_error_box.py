"""The real program under Xvfb with openbox: the error box for a pasted name of 30,000
characters lies whole in the work area, its frame and its OK button too, on a small screen and
a large one."""

from __future__ import annotations

import os
import select
import threading
from pathlib import Path
from typing import Iterator

import pytest
from Xlib import X, Xatom
from Xlib.display import Display
from Xlib.protocol import event as xevent

from harness import XSession, make_home, wait_until

CLASS = "tolvanic-stopwatch"
SCREENSHOTS = os.environ.get("TOLVANIC_SCREENSHOTS")  # a folder to keep the box's picture in


@pytest.fixture(scope="module", params=[(1024, 768), (1920, 1080)], ids=["1024x768", "1920x1080"])
def sized_x(request: pytest.FixtureRequest, scratch: Path) -> Iterator[XSession]:
    width, height = request.param
    folder = Path(scratch, f"x-{width}x{height}")
    folder.mkdir()
    session = XSession(folder, make_home(scratch), size=(width, height))
    yield session
    session.stop()


class Clipboard:
    """Owns the clipboard with text and gives it to whoever asks, as a program that copied it
    would, until the end of the with block: Qt reads the clipboard again after a paste."""

    def __init__(self, x: XSession, text: str):
        self.display = Display(x.variables["DISPLAY"])
        self.data = text.encode("utf-8")
        self.asked = threading.Event()
        self.done = threading.Event()
        display = self.display
        self.owner = display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.targets = display.intern_atom("TARGETS")
        self.texts = [display.intern_atom(name)
                      for name in ("UTF8_STRING", "text/plain;charset=utf-8")] + [Xatom.STRING]
        clipboard = display.intern_atom("CLIPBOARD")
        self.owner.set_selection_owner(clipboard, X.CurrentTime)
        display.sync()
        assert display.get_selection_owner(clipboard) == self.owner, "the clipboard was not ours"
        self.thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self) -> "Clipboard":
        self.thread.start()
        return self

    def __exit__(self, *_: object) -> None:
        self.done.set()
        self.thread.join()
        self.display.close()

    def _serve(self) -> None:
        display = self.display
        while not self.done.is_set():
            if not display.pending_events():
                select.select([display.fileno()], [], [], 0.05)
                continue
            request = display.next_event()
            if request.type != X.SelectionRequest:
                continue
            answered = request.property or request.target
            if request.target == self.targets:
                request.requestor.change_property(answered, Xatom.ATOM, 32,
                                                  [self.targets, *self.texts])
            elif request.target in self.texts:
                request.requestor.change_property(answered, request.target, 8, self.data)
                self.asked.set()
            else:
                answered = X.NONE
            request.requestor.send_event(xevent.SelectionNotify(
                time=request.time, requestor=request.requestor, selection=request.selection,
                target=request.target, property=answered))
            display.flush()


def long_name(length: int) -> str:
    """A path of folders that are not there, as long as given, relative to the working folder."""
    name = "missing/"
    end = "/the-file-name.txt"
    while len(name) + len("verylongfoldername/") + len(end) <= length:
        name += "verylongfoldername/"
    return name + "x" * (length - len(name) - len(end)) + end


def test_box_for_a_name_of_30000_characters_fits_the_screen(sized_x: XSession, launch) -> None:
    x = sized_x
    program = launch(x)
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    # Counted and stopped: Save Options saves once both stamps are there.
    x.activate(main)
    x.keys("s")
    assert wait_until(lambda: x.screen.text(main, "_NET_WM_ICON_NAME") == "Elapsed: 00:00:01",
                      5), "the count did not start"
    x.keys("Escape", "ctrl+s")
    dialog = x.wait_for_title(r"^Save Options$")
    assert dialog, "Ctrl+S opened no Save Options"
    assert x.activate(dialog), "the dialog has no keyboard"

    def box() -> int | None:
        return next((window for window in x.screen.windows_of_class(CLASS)
                     if window not in (main, dialog) and x.screen.transient_for(window)), None)

    # The name is selected when the dialog opens: the pasted one replaces it.
    with Clipboard(x, long_name(30000)) as clipboard:
        x.keys("ctrl+v")
        assert clipboard.asked.wait(10), "the program never asked for the pasted text"
        x.keys("Return")
        error = wait_until(box, 10)
    assert error, "no error box:\n" + x.describe()
    screen = x.screen
    area_x, area_y, area_width, area_height = screen.work_area()

    def inside() -> bool:
        # Framed first: openbox frames a window after it is mapped.
        if not screen.numbers(error, "_NET_FRAME_EXTENTS"):
            return False
        frame_x, frame_y, frame_width, frame_height = screen.frame(error)
        return (area_x <= frame_x and frame_x + frame_width <= area_x + area_width and
                area_y <= frame_y and frame_y + frame_height <= area_y + area_height)

    fits = wait_until(inside, 5)
    if SCREENSHOTS:
        screen.image(screen.root.id, (0, 0, *x.size)).save(
            Path(SCREENSHOTS, f"error-box-{x.size[0]}x{x.size[1]}.png"))
    frame_x, frame_y, frame_width, frame_height = screen.frame(error)
    assert fits, f"frame {frame_width}x{frame_height} at ({frame_x},{frame_y}), client " \
                 f"{screen.geometry(error)}, extents {screen.numbers(error, '_NET_FRAME_EXTENTS')}" \
                 f", in a work area {area_width}x{area_height} at ({area_x},{area_y})"
    # OK is the box's default button: Return answers it, so that the box was whole to answer.
    x.activate(error)
    x.keys("Return")
    assert wait_until(lambda: not screen.viewable(error), 5), "Return left the box up"
