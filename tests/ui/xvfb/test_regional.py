"""The real program's regional texts, category by category: the clock in its title and the About
box's memory figure, on X (Xvfb with openbox) and on Wayland (weston's headless backend)."""

from __future__ import annotations

import re

import pytest

from harness import Process, WaylandLog, wait_until

CLASS = "tolvanic-stopwatch"
# The weekday stays English whatever the locale.
GERMAN_CLOCK = r"^[A-Z][a-z]+day: [0-9]{2}\.[0-9]{2}\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"
US_CLOCK = r"^[A-Z][a-z]+day: [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2} [AP]M$"
GERMAN_MEMORY = r"^[0-9]{1,3}(\.[0-9]{3})+ KB$"
US_MEMORY = r"^[0-9]{1,3}(,[0-9]{3})+ KB$"

GERMAN_BY_LANG = {"LANG": "de_DE.UTF-8", "LC_MESSAGES": "C"}
GERMAN_BY_CATEGORY = {"LANG": "C", "LC_TIME": "de_DE.UTF-8", "LC_NUMERIC": "de_DE.UTF-8"}
US_BY_LC_ALL = {"LC_ALL": "en_US.UTF-8", "LC_TIME": "de_DE.UTF-8", "LC_NUMERIC": "de_DE.UTF-8"}
LOCALES = [
    pytest.param("x", GERMAN_BY_LANG, GERMAN_CLOCK, GERMAN_MEMORY, id="x-LANG=de"),
    pytest.param("x", GERMAN_BY_CATEGORY, GERMAN_CLOCK, GERMAN_MEMORY, id="x-LC_TIME=de"),
    pytest.param("wayland", GERMAN_BY_LANG, GERMAN_CLOCK, GERMAN_MEMORY, id="wayland-LANG=de"),
    pytest.param("wayland", GERMAN_BY_CATEGORY, GERMAN_CLOCK, GERMAN_MEMORY,
                 id="wayland-LC_TIME=de"),
    pytest.param("x", US_BY_LC_ALL, US_CLOCK, US_MEMORY, id="x-LC_ALL=en_US"),
]


def run_in(request: pytest.FixtureRequest, where: str, locale: dict[str, str]) -> Process:
    """The program on X or on Wayland, with the locale variables locale alone."""
    launch = request.getfixturevalue("launch")
    bus = request.getfixturevalue("bus")
    if where == "x":
        return launch(request.getfixturevalue("x_session"), bus, locale=locale,
                      QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", log=where)
    return launch(request.getfixturevalue("weston"), bus, locale=locale,
                  QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client",
                  QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", log=where)


@pytest.mark.parametrize("where, locale, clock, memory", LOCALES)
def test_clock_title_in_the_locales_formats(request: pytest.FixtureRequest, where: str,
                                            locale: dict[str, str], clock: str,
                                            memory: str) -> None:
    program = run_in(request, where, locale)
    if where == "x":
        x = request.getfixturevalue("x_session")
        main = x.wait_for_window(CLASS)
        assert main, "no window:\n" + program.output()
        assert wait_until(lambda: re.search(clock, x.screen.text(main, "_NET_WM_NAME") or ""),
                          5), x.screen.text(main, "_NET_WM_NAME")
    else:
        log = WaylandLog(program.log)

        def clocks() -> list[str]:
            return [title for title in log.titles() if re.match(r"^[A-Z][a-z]*day: ", title)]
        assert wait_until(clocks, 5), "no clock title reached the compositor"
        assert all(re.search(clock, title) for title in clocks()), clocks()


@pytest.mark.parametrize("where, locale, clock, memory", LOCALES)
def test_memory_figure_grouped_by_the_locale(request: pytest.FixtureRequest, where: str,
                                             locale: dict[str, str], clock: str,
                                             memory: str) -> None:
    program = run_in(request, where, locale)
    atspi = request.getfixturevalue("accessibility")
    app = wait_until(lambda: atspi.application(program.pid), 15)
    assert app, "the program is not on the accessibility bus"
    chooser = atspi.about_box_from_menu(program.pid)
    try:
        about = wait_until(lambda: atspi.window(app, atspi.ABOUT_TITLE), 10)
        assert about, "Help > About opened no About box"
        figure = wait_until(lambda: next((name for role, name in atspi.labels(about)
                                          if role == "label" and name.endswith(" KB")), None),
                            10)
        assert figure, "the About box shows no memory figure"
        atspi.press(atspi.find(about, "push button", "OK"))
        assert re.search(memory, figure), figure
    finally:
        try:
            chooser.wait(10)
        except Exception:
            chooser.kill()
            chooser.wait()
