"""The real program in a real X window (Xvfb with openbox): its title and icon name, its colours,
its keys and mouse, minimizing on Start, Save Options, the About box and the ways out."""

from __future__ import annotations

import re
import time
from pathlib import Path

import pytest
from PIL import Image

from harness import Process, XSession, holds, report_faults, wait_until

CLASS = "tolvanic-stopwatch"
CLIENT_HEIGHT = 164  # the client area below the menu bar
CLOCK = (r"^(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} "
         r"[0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)$")


class MainWindow:
    """The program's main window, its points counted from the client area below the menu."""

    def __init__(self, x: XSession, program: Process, window: int):
        # First of all, before the clock's first tick replaces it.
        self.first_title = x.screen.text(window, "WM_NAME")
        self.x = x
        self.program = program
        self.id = window
        self.width, self.height = x.screen.geometry(window)[2:]
        self.top = self.height - CLIENT_HEIGHT

    def text(self, name: str) -> str:
        return self.x.screen.text(self.id, name) or ""

    def count(self) -> str:
        return self.text("_NET_WM_ICON_NAME")

    def wait_for_text(self, name: str, pattern: str, seconds: float) -> bool:
        return bool(wait_until(lambda: re.search(pattern, self.text(name)), seconds))

    def at(self, x: int, y: int) -> tuple[int, int]:
        """A point of the client area on the screen."""
        left, top = self.x.screen.geometry(self.id)[:2]
        return left + x, top + self.top + y

    def image(self, x: int, y: int, width: int, height: int) -> Image.Image:
        return self.x.screen.image(self.id, (x, self.top + y, width, height))

    def open(self, chord: str, title: str) -> int | None:
        """Presses chord in the main window: the window titled /title/ that it opens."""
        self.x.activate(self.id)
        self.x.keys(chord)
        return self.x.wait_for_title(title)


def start_main(x: XSession, launch, **variables: str) -> MainWindow:
    program = launch(x, **variables)
    window = x.wait_for_window(CLASS)
    assert window, "no window:\n" + program.output()
    return MainWindow(x, program, window)


@pytest.fixture
def main(x_session: XSession, launch) -> MainWindow:
    return start_main(x_session, launch)


@pytest.fixture
def late_main(x_session: XSession, launch) -> MainWindow:
    """The program in a zone where it is now 10 or 11 PM: its stamps have their widest,
    two-digit hour. (In POSIX's TZ, "XXX-5" is five hours ahead of UTC.)"""
    ahead = (22 - time.gmtime().tm_hour + 36) % 24 - 12
    return start_main(x_session, launch, TZ=f"XXX{-ahead:+d}")


def ink_right(image: Image.Image, kind: str) -> int:
    """The rightmost column of ink: pixels darker (dark) or lighter (light) than mid grey;
    -1 where there are none."""
    pixels = image.load()
    right = -1
    for y in range(image.height):
        for x in range(right + 1, image.width):
            grey = sum(pixels[x, y]) / 3
            if (grey < 100) if kind == "dark" else (grey > 150):
                right = x
    return right


def first_change_below(column: Image.Image) -> int:
    """The first row of a one-pixel column that differs from its top pixel; -1 if none."""
    top = column.getpixel((0, 0))
    return next((y for y in range(1, column.height) if column.getpixel((0, y)) != top), -1)


def test_sigxfsz_is_ignored(main: MainWindow) -> None:
    # A save past the file size limit must not end the program. SIGXFSZ is signal 25, bit 24
    # of the mask of ignored signals.
    status = Path(f"/proc/{main.program.pid}/status").read_text()
    ignored = int(re.search(r"^SigIgn:\s*([0-9a-f]+)$", status, re.M).group(1), 16)
    assert ignored >> 24 & 1, f"SigIgn {ignored:#x}"


def test_window_class_is_the_entrys_startup_class(x_session: XSession, launch,
                                                  desktop_entry: Path) -> None:
    # The shell finds the entry by the window's class, and its icon with it. The window is found
    # by its process: found by the class, a wrong class would read as no window at all.
    program = launch(x_session)
    screen = x_session.screen
    window = wait_until(lambda: next((window for window in screen.viewable_windows()
                                      if screen.numbers(window, "_NET_WM_PID") == [program.pid]),
                                     None), 10)
    assert window, "no window of the program's process:\n" + program.output()
    startup = re.search(r"^StartupWMClass=(.*)$", desktop_entry.read_text(), re.M).group(1)
    wm_class = screen.wm_class(window)
    assert wm_class[-1] == startup, f"WM_CLASS {wm_class}, StartupWMClass {startup!r}"


def test_window_icon_comes_at_four_sizes(main: MainWindow) -> None:
    # Sharp at every size a shell draws it.
    sizes = main.x.screen.icon_sizes(main.id)
    assert sizes == [(16, 16), (32, 32), (48, 48), (64, 64)]


def test_title_is_stopwatch_until_the_clock_ticks(main: MainWindow) -> None:
    assert main.first_title == "Stopwatch"
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:00$", 1), main.count()
    assert main.wait_for_text("WM_NAME", CLOCK, 3), main.text("WM_NAME")


def test_client_area_is_302_wide_below_the_menu_bar(main: MainWindow) -> None:
    assert main.width == 302
    assert main.top > 10, f"menu bar {main.top} pixels high"


@pytest.mark.parametrize("x, y, colour", [
    pytest.param(150, 82, (0, 0, 0), id="background"),
    pytest.param(8, 41, (255, 255, 0), id="Start outline"),
    pytest.param(108, 41, (255, 0, 0), id="Stop outline"),
    pytest.param(217, 41, (0, 255, 0), id="Reset outline"),
    pytest.param(20, 41, (128, 128, 128), id="Start fill"),
    pytest.param(8, 18, (0, 0, 0), id="outside the ellipse"),
])
def test_control_colours(main: MainWindow, x: int, y: int, colour: tuple[int, int, int]) -> None:
    # Painted once the window is mapped; the first frame may still be blank.
    assert wait_until(lambda: main.image(x, y, 1, 1).getpixel((0, 0)) == colour, 3), \
        main.image(x, y, 1, 1).getpixel((0, 0))


def test_keys_count_stop_and_clear(main: MainWindow) -> None:
    x = main.x
    x.activate(main.id)
    x.keys("s")
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:0[1-3]$", 3), main.count()

    # Stopped: the count stays as it reads for longer than a tick.
    x.keys("Escape")
    def settled() -> str | None:
        now = main.count()
        return now if holds(lambda: main.count() == now, 1.2) else None
    stopped = wait_until(settled, 6)
    assert stopped, "Esc did not stop the count"

    x.keys("shift+s", "ctrl+r", "alt+r")
    # On purpose a wait for nothing to happen: a count that started again would tick in 1 s.
    assert holds(lambda: main.count() == stopped, 1.5), f"{main.count()}, stopped at {stopped}"

    x.keys("r")
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:00$", 1), main.count()


def start_word_is_yellow(main: MainWindow) -> bool:
    """Whether the word "Start" (41 x 20 at 36, 32) is yellow: some of its pixels are."""
    pixels = main.image(36, 32, 41, 20).getdata()
    return sum(1 for r, g, b in pixels if r > 200 and g > 200 and b < 100) > 10


def test_check_box_keeps_its_mouse(main: MainWindow) -> None:
    # A left press on the check box released over Start starts nothing, and moving from Start
    # onto the box leaves the word yellow until the pointer crosses the background.
    x = main.x
    x.xdotool("mousemove", *main.at(12, 150), "mousedown", 1,
              "mousemove", *main.at(56, 42), "mouseup", 1)
    # On purpose a wait for nothing to happen: a count that started would tick within 1 s.
    assert holds(lambda: main.count() == "Elapsed: 00:00:00", 1.3), main.count()

    # Not back to where the button went up: Qt drops a move that does not move, and a busy X
    # server may merge the two moves into one.
    x.xdotool("mousemove", *main.at(30, 41), "mousemove", *main.at(50, 45))
    assert wait_until(lambda: start_word_is_yellow(main), 3), "a move over Start left it white"
    for spot in ((12, 150), (60, 150), (118, 150)):
        x.move_to(*main.at(*spot))
        # On purpose a wait for nothing to happen: a word whitened by the move would be so at
        # once.
        assert holds(lambda: start_word_is_yellow(main), 0.5), f"whitened at {spot}"
    x.move_to(*main.at(150, 82))
    assert wait_until(lambda: not start_word_is_yellow(main), 3), "still yellow on the ground"


def test_minimize_on_start(main: MainWindow) -> None:
    # Check "Minimize on Start", then click the Start ellipse. The box's look (the mouse over
    # it, its mark) is read before and after its click; X hands both clicks over in order.
    x = main.x
    box_before = main.image(4, 142, 16, 16).tobytes()
    x.click(*main.at(12, 150))
    assert wait_until(lambda: main.image(4, 142, 16, 16).tobytes() != box_before, 3), \
        "the check box did not answer its click"
    x.click(*main.at(20, 41), button=3)
    assert wait_until(lambda: x.screen.state(main.id) == "Iconic", 2), x.screen.state(main.id)
    assert main.wait_for_text("WM_NAME", r"^Elapsed: 00:00:0[1-3]$", 3), main.text("WM_NAME")
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:0[2-5]$", 3), main.count()

    if not x.activate(main.id):
        x.xdotool("windowmap", main.id)
    assert main.wait_for_text("WM_NAME", r"^[A-Z][a-z]+day: ", 2), main.text("WM_NAME")


def open_save_options(main: MainWindow) -> int:
    """Counts for a second and stops, so that both stamps are there, then opens Save Options
    with the keyboard."""
    main.x.activate(main.id)
    main.x.keys("s")
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:0[1-3]$", 3), main.count()
    main.x.keys("Escape")
    dialog = main.open("ctrl+s", r"^Save Options$")
    assert dialog, "Ctrl+S opened no Save Options"
    main.x.activate(dialog)
    assert wait_until(lambda: main.x.screen.focus() == dialog, 3), "the dialog has no keyboard"
    return dialog


def test_save_options_stamps_and_frames(late_main: MainWindow) -> None:
    dialog = open_save_options(late_main)
    screen = late_main.x.screen
    # The stamps, at 10 or 11 PM, end left of Save (x = 214) with room to spare.
    stamps_end = ink_right(screen.image(dialog, (0, 150, 214, 27)), "dark")
    assert 150 < stamps_end < 212
    # Each group's top line runs through its caption's middle, above the edit at 16 + 8.
    frame_line = 9 + first_change_below(screen.image(dialog, (208, 9, 1, 30)))
    assert 13 <= frame_line <= 15


def test_file_dialog_filter_reads_its_name_alone(late_main: MainWindow) -> None:
    dialog = open_save_options(late_main)
    x = late_main.x
    left, top = x.screen.geometry(dialog)[:2]
    x.click(left + 269, top + 33)  # "..."
    files = x.wait_for_title(r"^Choose New TimeLog File$")
    assert files, '"..." opened no file dialog'

    # The filter's text ends where its name alone would. The dialog is mapped before its
    # texts are drawn.
    height = x.screen.geometry(files)[3]
    def filter_end() -> int:
        return ink_right(x.screen.image(files, (90, height - 40, 360, 24)), "dark") + 90
    assert wait_until(lambda: 150 < filter_end() < 215, 5), f"its text ends at {filter_end()}"

    x.activate(files)
    x.keys("Escape")
    assert wait_until(lambda: not x.screen.viewable(files), 3), "Esc left the file dialog"


def test_save_log_writes_the_report(late_main: MainWindow, launch) -> None:
    # The name is selected when the dialog opens, so typing replaces it; Enter saves.
    dialog = open_save_options(late_main)
    x = late_main.x
    x.type("saved.log")
    x.keys("Return")
    assert wait_until(lambda: not x.screen.viewable(dialog), 3), "the dialog stayed open"
    assert launch.files() == ["saved.log"]

    data = (launch.cwd / "saved.log").read_bytes()
    faults = report_faults(data, 2)  # the stamps in the US short date
    assert not faults, faults


def test_about_box(main: MainWindow) -> None:
    # F1 shows it over the main window, Esc closes it.
    x = main.x
    about = main.open("F1", r"^About Tolvanic Stopwatch$")
    assert about, "F1 opened no About box"
    assert x.screen.geometry(about)[2:] == (282, 206)
    assert x.screen.transient_for(about) == main.id
    # The system line ends inside the box, by the rule.
    os_end = ink_right(x.screen.image(about, (0, 111, 282, 13)), "light")
    assert 100 < os_end < 269
    x.activate(about)
    x.keys("Escape")
    assert wait_until(lambda: not x.screen.viewable(about), 3), "Esc left the About box"


def test_exit_no_ends_without_writing(main: MainWindow, launch) -> None:
    x = main.x
    question = main.open("ctrl+x", r"^Save Log$")
    assert question, "Ctrl+X asked nothing"
    x.activate(question)
    x.keys("alt+n")
    assert wait_until(main.program.ended, 3), "No left the program running"
    assert launch.files() == []


def test_close_while_counting_ends_at_once(main: MainWindow, launch) -> None:
    # Closing the window ends the program without a question.
    x = main.x
    x.activate(main.id)
    x.keys("s")
    assert main.wait_for_text("_NET_WM_ICON_NAME", r"^Elapsed: 00:00:0[1-3]$", 3), main.count()
    x.keys("alt+F4")  # the window manager's Close
    assert wait_until(main.program.ended, 3), "Alt+F4 left the program running"
    assert launch.files() == []
