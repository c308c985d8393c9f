"""The real program under Xvfb with openbox: its three windows centred by their whole frames, a
moved Save Options back where it was left, the Exit question that only Yes or No answers, F10
on the menu bar and both icon names."""

from __future__ import annotations

import pytest

from harness import XScreen, XSession, wait_until

CLASS = "tolvanic-stopwatch"


def off_centre(screen: XScreen, window: int) -> tuple[int, int]:
    """How far the window's frame stands from the middle of the work area."""
    x, y, width, height = screen.frame(window)
    area_x, area_y, area_width, area_height = screen.work_area()
    return x - (area_x + (area_width - width) // 2), y - (area_y + (area_height - height) // 2)


def centred(screen: XScreen, window: int) -> bool:
    """Within 2 pixels. The window manager frames a window after it is mapped: it is centred
    again once framed."""
    return all(abs(distance) <= 2 for distance in off_centre(screen, window))


def started(x: XSession, launch):
    program = launch(x)
    main = x.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    return program, main


def open_from(x: XSession, main: int, chord: str, title: str) -> int | None:
    x.activate(main)
    x.keys(chord)
    return x.wait_for_title(title)


def test_main_window_centred_by_its_frame(x_session: XSession, launch) -> None:
    _, main = started(x_session, launch)
    screen = x_session.screen
    assert wait_until(lambda: centred(screen, main), 10), off_centre(screen, main)


@pytest.mark.parametrize("name", ["_NET_WM_ICON_NAME", "WM_ICON_NAME"])
def test_icon_name_reads_the_count(x_session: XSession, launch, name: str) -> None:
    _, main = started(x_session, launch)
    screen = x_session.screen
    assert wait_until(lambda: screen.text(main, name) == "Elapsed: 00:00:00", 10), \
        f"{name} {screen.text(main, name)!r}"


def test_f10_then_down_opens_the_first_menu(x_session: XSession, launch) -> None:
    # F10 selects the first heading, as Alt does; Down then opens its menu.
    x = x_session
    _, main = started(x, launch)
    before = len(x.screen.windows_of_class(CLASS))
    x.activate(main)
    x.keys("F10")
    x.keys("Down")
    assert wait_until(lambda: len(x.screen.windows_of_class(CLASS)) > before, 10), \
        "no menu opened"
    x.keys("Escape", "Escape")


@pytest.mark.parametrize("chord, title, close", [
    pytest.param("ctrl+s", r"^Save Options$", "alt+F4", id="Save Options, its close box"),
    pytest.param("F1", r"^About Tolvanic Stopwatch$", "Escape", id="About, Esc"),
])
def test_dialog_centred_by_its_frame(x_session: XSession, launch, chord: str, title: str,
                                     close: str) -> None:
    x = x_session
    _, main = started(x, launch)
    dialog = open_from(x, main, chord, title)
    assert dialog, f"{chord} opened no {title}"
    assert wait_until(lambda: centred(x.screen, dialog), 10), off_centre(x.screen, dialog)
    x.activate(dialog)
    x.keys(close)
    assert wait_until(lambda: not x.screen.viewable(dialog), 10), f"{close} left it open"


def test_exit_question_answers_only_yes_or_no(x_session: XSession, launch) -> None:
    # Esc and the close box answer nothing; Y, pressed after them, still reaches the box.
    x = x_session
    program, main = started(x, launch)
    question = open_from(x, main, "ctrl+x", r"^Save Log$")
    assert question, "Ctrl+X asked nothing"
    x.activate(question)
    x.keys("Escape")
    x.keys("alt+F4")
    x.keys("y")
    again = x.wait_for_title(r"^Save Options$")
    assert again, "after Esc and the close box, Y brought no Save Options"
    assert wait_until(lambda: not x.screen.viewable(question), 10), "the question stayed"
    assert program.running()
    x.activate(again)
    x.keys("alt+F4")
    assert wait_until(program.ended, 10), "closing Save Options left the program running"
    assert launch.files() == []


def test_save_options_comes_back_where_it_was_left(x_session: XSession, launch) -> None:
    x = x_session
    _, main = started(x, launch)
    dialog = open_from(x, main, "ctrl+s", r"^Save Options$")
    assert dialog, "Ctrl+S opened no Save Options"
    assert wait_until(lambda: centred(x.screen, dialog), 10), off_centre(x.screen, dialog)
    x.xdotool("windowmove", dialog, 40, 60)
    assert wait_until(lambda: not centred(x.screen, dialog), 10), "the window manager left it"
    left = x.screen.frame(dialog)[:2]
    x.activate(dialog)
    x.keys("alt+F4")
    assert wait_until(lambda: not x.screen.viewable(dialog), 10), "its close box left it open"

    question = open_from(x, main, "ctrl+x", r"^Save Log$")
    assert question, "Ctrl+X asked nothing"
    x.activate(question)
    x.keys("y")
    again = x.wait_for_title(r"^Save Options$")
    assert again, "Y brought no Save Options"

    def distance() -> tuple[int, int]:
        here = x.screen.frame(again)[:2]
        return here[0] - left[0], here[1] - left[1]
    assert wait_until(lambda: all(abs(d) <= 2 for d in distance()), 10), \
        f"{distance()} from where it was left, {left}"
