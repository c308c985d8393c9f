"""The real program beside a real Wayland compositor, weston's headless backend, and Xvfb: with
both displays it comes up on X; on Wayland alone, after a minimize of its own, its title is the
count. What it asked of the compositor is read from its WAYLAND_DEBUG log."""

from __future__ import annotations

import re

from harness import Process, WaylandLog, Weston, XSession, wait_until

CLASS = "tolvanic-stopwatch"
CLOCK = re.compile(r"^[A-Z][a-z]*day: ")
COUNT = re.compile(r"^Elapsed: [0-9]{2}:[0-9]{2}:[0-9]{2}$")


def test_with_both_displays_it_comes_up_on_x(x_session: XSession, weston: Weston,
                                              launch) -> None:
    # Both displays, and no platform chosen: the X path.
    program = launch(x_session, weston, log="x")
    main = x_session.wait_for_window(CLASS)
    assert main, "no window on X:\n" + program.output()
    assert wait_until(lambda: x_session.screen.text(main, "_NET_WM_ICON_NAME")
                      == "Elapsed: 00:00:00", 2), \
        x_session.screen.text(main, "_NET_WM_ICON_NAME")


def on_wayland(weston: Weston, bus, launch) -> tuple[Process, WaylandLog]:
    program = launch(weston, bus, QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client",
                     QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", log="wayland")
    return program, WaylandLog(program.log)


def clock_titles(log: WaylandLog) -> list[str]:
    before, _ = log.split_at_minimize()
    return [title for title in log.titles(before) if CLOCK.match(title)]


def test_app_id_is_the_desktop_files_name(weston: Weston, bus, launch) -> None:
    _, log = on_wayland(weston, bus, launch)
    def app_ids() -> list[str]:
        return [request for request in log.requests() if ".set_app_id(" in request]
    assert wait_until(lambda: any(request.endswith('.set_app_id("example.tolvanic.Stopwatch")')
                                  for request in app_ids()), 10), app_ids()


def test_clock_titles_each_in_a_new_frame(weston: Weston, bus, launch) -> None:
    # The clock replaces the first caption every second. Qt draws the title bar into the
    # window's frames: each new title needs a frame of its own.
    _, log = on_wayland(weston, bus, launch)
    assert wait_until(lambda: len(clock_titles(log)) >= 2, 10), log.titles()
    stale, pending = 0, False
    for request in log.requests():
        if ".set_title(" in request:
            stale += pending
            pending = True
        elif request.endswith(".commit()"):
            pending = False
    assert stale == 0, f"{stale} titles without a frame"


def test_after_minimize_on_start_every_title_is_the_count(weston: Weston, bus, accessibility,
                                                          launch) -> None:
    # A headless compositor has no pointer: "Minimize on Start" and Start are pressed over
    # AT-SPI.
    program, log = on_wayland(weston, bus, launch)
    assert wait_until(lambda: len(clock_titles(log)) >= 2, 10), log.titles()
    atspi = accessibility
    app = wait_until(lambda: atspi.application(program.pid), 15)
    assert app, "the program is not on the accessibility bus"
    box = atspi.wait_for_node(app, "check box", "Minimize on Start")
    assert box, "no check box 'Minimize on Start'"
    box.queryAction().doAction(0)
    assert wait_until(lambda: atspi.is_checked(box), 3), "the check box is not checked"
    atspi.press(atspi.find(app, "push button", "Start"))

    def titles_after() -> list[str]:
        return log.titles(log.split_at_minimize()[1])
    # Once minimized, the compositor asks for no frames until the window is shown again.
    assert wait_until(lambda: len(set(titles_after())) >= 3, 10), \
        f"titles after set_minimized: {titles_after()}"
    assert all(COUNT.match(title) for title in titles_after()), titles_after()
