"""The real program as a screen reader meets it: over AT-SPI on a D-Bus session of the checks'
own, under Xvfb with openbox. A failed check prints what the walk read."""

from __future__ import annotations

from dataclasses import dataclass

import pytest

from harness import Process, XSession, wait_until

CLASS = "tolvanic-stopwatch"
ABOUT = "About Tolvanic Stopwatch"


@dataclass
class Reader:
    """The program's accessible application, beside its main window on X."""
    atspi: object
    app: object
    program: Process
    main: int


@pytest.fixture
def reader(x_session: XSession, bus, accessibility, launch) -> Reader:
    # Qt's bridge starts when a screen reader is announced; here the check is the reader.
    program = launch(x_session, bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    main = x_session.wait_for_window(CLASS)
    assert main, "no window:\n" + program.output()
    # The keys sent later (F1, Esc) go to the window with the focus.
    x_session.activate(main)
    app = wait_until(lambda: accessibility.application(program.pid), 15)
    assert app, "the program is not on the accessibility bus"
    return Reader(accessibility, app, program, main)


def read_count(reader: Reader, display) -> str:
    return reader.atspi.text_of(display) or ""


def test_start_reads_as_a_button(reader: Reader) -> None:
    start = reader.atspi.wait_for_node(reader.app, "push button", "Start")
    print("--- the main window, as read:\n" + reader.atspi.describe(reader.app[0]))
    assert start, "no Start button"


def test_display_reads_the_count(reader: Reader) -> None:
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "push button", "Start"), "no Start button"
    display = atspi.find(reader.app, "label", "Elapsed time")
    assert display, "no text named 'Elapsed time':\n" + atspi.describe(reader.app[0])
    assert read_count(reader, display) == "00:00:00"
    atspi.press(atspi.find(reader.app, "push button", "Start"))
    assert wait_until(lambda: read_count(reader, display) >= "00:00:02", 5), \
        f"after Start the count reads {read_count(reader, display)}"


def open_about(reader: Reader, x: XSession):
    x.keys("F1")
    about = wait_until(lambda: reader.atspi.window(reader.app, ABOUT), 10)
    assert about, "F1 opened no About box"
    return about


def test_about_box_reads_its_lines(reader: Reader, x_session: XSession) -> None:
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "push button", "Start"), "no Start button"
    about = open_about(reader, x_session)
    walk = "--- the About box, as read:\n" + atspi.describe(about)
    texts = atspi.labels(about)
    missing = [wanted for wanted in ("Tolvanic Stopwatch", "Version 1.0",
                                     "Memory Available to Windows:")
               if ("label", wanted) not in texts]
    assert not missing, walk
    assert any(name.endswith(" KB") for _, name in texts), "no memory line in KB\n" + walk
    assert any(role == "link" and name.startswith("http") for role, name in texts), \
        "no link reads the web address\n" + walk
    assert atspi.find(about, "push button", "OK"), "no OK button\n" + walk
    x_session.keys("Escape")
    assert wait_until(lambda: atspi.window(reader.app, ABOUT) is None, 5), \
        "Esc left the About box"


def test_stop_under_the_about_box_does_nothing(reader: Reader, x_session: XSession) -> None:
    # A press on Stop under the About box rests, as the Esc key does: the count goes on.
    atspi = reader.atspi
    start = atspi.wait_for_node(reader.app, "push button", "Start")
    assert start, "no Start button"
    display = atspi.find(reader.app, "label", "Elapsed time")
    assert display, "no text named 'Elapsed time'"
    atspi.press(start)
    assert wait_until(lambda: read_count(reader, display) >= "00:00:01", 5), \
        f"after Start the count reads {read_count(reader, display)}"
    open_about(reader, x_session)
    before = read_count(reader, display)
    atspi.press(atspi.find(reader.app, "push button", "Stop"))
    assert wait_until(lambda: read_count(reader, display) > before, 5), \
        f"the count stopped at {before}"
    x_session.keys("Escape")
    assert wait_until(lambda: atspi.window(reader.app, ABOUT) is None, 5), \
        "Esc left the About box"


# A question about a text is answered at once; a program that loops on it never answers.
ANSWER_SECONDS = 5


def open_main(reader: Reader, x: XSession):
    return reader.app[0]


def open_save_options(reader: Reader, x: XSession):
    x.keys("ctrl+s")
    dialog = wait_until(lambda: reader.atspi.window(reader.app, "Save Options"), 10)
    assert dialog, "Ctrl+S opened no Save Options"
    return dialog


def alert(reader: Reader):
    return next((child for child in reader.app
                 if child is not None and child.getRoleName() == "alert"), None)


def open_error_box(reader: Reader, x: XSession):
    open_save_options(reader, x)
    x.type("missing/log.txt")  # over the selected suggestion, into no folder
    x.keys("Return")
    box = wait_until(lambda: alert(reader), 10)
    assert box, "a save into no folder showed no error box"
    return box


def open_exit_question(reader: Reader, x: XSession):
    x.keys("ctrl+x")
    question = wait_until(lambda: alert(reader), 10)
    assert question, "Ctrl+X asked nothing"
    return question


@pytest.mark.parametrize("open_window", [open_main, open_save_options, open_about,
                                         open_error_box, open_exit_question],
                         ids=["main window", "Save Options", "About box", "error box",
                              "Exit question"])
def test_every_text_answers_every_question(reader: Reader, x_session: XSession,
                                           open_window) -> None:
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "push button", "Start"), "no Start button"
    window = open_window(reader, x_session)
    texts = atspi.text_objects(window)
    assert texts, "no text in the window:\n" + atspi.describe(window)
    print("--- the texts asked:\n" + "\n".join(f"{node.getRoleName()} {node.name!r}"
                                              for node in texts))
    # Named first: a program that stopped answering cannot name them any more.
    for node, name in [(node, f"{node.getRoleName()} {node.name!r}") for node in texts]:
        faults = atspi.unanswered(node, ANSWER_SECONDS)
        assert not faults, name + ":\n" + "\n".join(faults[:20])


def test_fields_read_whole(reader: Reader, x_session: XSession) -> None:
    # A screen reader speaks a field as its line at the caret, and in runs of its attributes:
    # both hold the whole text, the caret at its start or at its end.
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "push button", "Start"), "no Start button"
    dialog = open_save_options(reader, x_session)
    fields = [node for node in atspi.nodes(dialog) if node.getRoleName() == "text"]
    assert len(fields) == 3, atspi.describe(dialog)
    for field in fields:
        text = field.queryText()
        whole = text.getText(0, -1)
        assert whole, f"{field.name!r} reads nothing"
        carets = (0, len(whole))
        lines = {caret: tuple(text.getTextAtOffset(caret, atspi.pyatspi.TEXT_BOUNDARY_LINE_START))
                 for caret in carets}
        assert all(line == (whole, 0, len(whole)) for line in lines.values()), \
            f"{field.name!r}: its line, by the caret, reads {lines}"
        for caret in carets:
            for run in (text.getAttributeRun(caret, True), text.getAttributes(caret)):
                assert tuple(run)[1:] == (0, len(whole)), \
                    f"{field.name!r}, the caret at {caret}: its run of attributes is {run}"


def test_save_tells_it_is_unavailable(reader: Reader, x_session: XSession) -> None:
    # Focus passes a disabled Save by, and Enter in a field does nothing: the fields say why.
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "push button", "Start"), "no Start button"
    dialog = open_save_options(reader, x_session)
    save = atspi.find(dialog, "push button", "Save")
    assert save, atspi.describe(dialog)
    fields = [node for node in atspi.nodes(dialog) if node.getRoleName() == "text"]
    assert len(fields) == 3, atspi.describe(dialog)

    def told() -> list[str]:
        return [node.description for node in [save] + fields]

    assert not save.getState().contains(atspi.pyatspi.STATE_SENSITIVE)
    assert all("Save is unavailable" in description for description in told()), told()
    x_session.type("trail.txt")  # over the selected suggestion
    assert wait_until(lambda: save.getState().contains(atspi.pyatspi.STATE_SENSITIVE), 5), \
        "a new name left Save disabled"
    assert wait_until(lambda: not any(told()), 5), told()


# What the menus show beside each item, as GTK names the keys; Orca reads the third part of
# an item's key binding as its shortcut.
SHORTCUTS = {"Start": "s", "Stop": "Escape", "Reset": "r", "Save Log": "<Control>s",
             "Exit": "<Control>x", "About": "F1"}


def test_menu_items_tell_their_shortcuts(reader: Reader) -> None:
    atspi = reader.atspi
    assert atspi.wait_for_node(reader.app, "menu item", "About"), "no menu item About"
    items = {node.name: node for node in atspi.nodes(reader.app)
             if node.getRoleName() == "menu item"}
    read = {name: items[name].queryAction().getKeyBinding(0).split(";")
            for name in SHORTCUTS if name in items}
    assert {name: parts[2:3] for name, parts in read.items()} == \
        {name: [shortcut] for name, shortcut in SHORTCUTS.items()}, read
    assert read["Exit"][0] == "x" and read["About"][0] == "a", read


def test_commands_are_told_and_the_count_is_the_status(reader: Reader) -> None:
    # Start, Stop and Reset leave the focus where it was: each is told as a notification, and
    # the status bar reads the taskbar's text, the count with it.
    atspi = reader.atspi
    start = atspi.wait_for_node(reader.app, "push button", "Start")
    assert start, "no Start button"
    main = reader.app[0]
    display = atspi.find(main, "label", "Elapsed time")
    notice = next((node for node in atspi.nodes(main) if node.getRoleName() == "notification"),
                  None)
    status = next((node for node in atspi.nodes(main) if node.getRoleName() == "status bar"),
                  None)
    assert display and notice and status, atspi.describe(main)
    assert status.name == "Elapsed: 00:00:00"

    def told() -> str:
        return notice.name if notice.getState().contains(atspi.pyatspi.STATE_SHOWING) else ""

    events = atspi.Events(reader.program.pid, "object:text-changed:insert")
    atspi.press(start)
    assert wait_until(lambda: told() == "Counting, 00:00:00", 5), told()
    # Each tick is told as a change of the count's text, to be read when asked.
    ticked = ("object:text-changed:insert", "Elapsed time", "00:00:01")
    assert wait_until(lambda: ticked in events.heard(), 5), events.heard()
    events.stop()
    atspi.press(atspi.find(main, "push button", "Stop"))
    stopped = read_count(reader, display)
    assert wait_until(lambda: told() == "Stopped, " + stopped, 5), (told(), stopped)
    assert status.name == "Elapsed: " + stopped
    atspi.press(atspi.find(main, "push button", "Reset"))
    assert wait_until(lambda: told() == "Stopped, 00:00:00", 5), told()
    assert wait_until(lambda: status.name == "Elapsed: 00:00:00", 5), status.name
