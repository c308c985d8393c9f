"""The program as a screen reader meets it, over AT-SPI (pyatspi, in Debian's own python3).

Imported only once the checks' own D-Bus session is in the environment (the `accessibility`
fixture): the library finds the accessibility bus through the session bus it first sees.
Run as `atspi.py choose-about PID`, it chooses Help > About in the program PID from a process
of its own (see about_box_from_menu).
"""

from __future__ import annotations

import os
import subprocess
import sys
import time
from pathlib import Path
from typing import Iterator, Optional

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402

import harness  # noqa: E402
from harness import wait_until  # noqa: E402

ABOUT_TITLE = "About Tolvanic Stopwatch"


def application(pid: int):
    """The program's accessible application, by its process: an earlier run of the program on
    the same bus may still be listed under the same name."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue  # an application that has gone
    return None


def nodes(root) -> Iterator:
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def text_of(node) -> Optional[str]:
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def actions_of(node) -> list[str]:
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node, depth: int = 0) -> str:
    """One line a node: role, name, text and actions; then its children, indented. What the
    walk read, for a check that failed."""
    line = "  " * depth + node.getRoleName() + ' "' + node.name + '"'
    text = text_of(node)
    if text is not None and text != node.name:
        line += ' text "' + text + '"'
    if node.description:
        line += ' description "' + node.description + '"'
    actions = actions_of(node)
    if actions:
        line += " actions " + ",".join(actions)
    return "\n".join([line] + [describe(child, depth + 1) for child in node if child is not None])


def find(root, role: str, name: str):
    for node in nodes(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def wait_for_node(root, role: str, name: str, seconds: float = 10):
    return wait_until(lambda: find(root, role, name), seconds)


def press(node) -> None:
    actions = actions_of(node)
    node.queryAction().doAction(actions.index("Press") if "Press" in actions else 0)


def window(app, title: str):
    for child in app:
        if child is not None and child.name == title:
            return child
    return None


def is_checked(node) -> bool:
    return node.getState().contains(pyatspi.STATE_CHECKED)


def labels(root) -> list[tuple[str, str]]:
    """The role and name of each text (label) and link below root."""
    return [(node.getRoleName(), node.name) for node in nodes(root)
            if node.getRoleName() in ("label", "link")]


# Every way AT-SPI asks for a piece of text around an offset.
BOUNDARIES = [getattr(Atspi.TextBoundaryType, name) for name in
              ("CHAR", "WORD_START", "WORD_END", "SENTENCE_START", "SENTENCE_END",
               "LINE_START", "LINE_END")]


def text_objects(root) -> list:
    """Every node below root that offers text."""
    found = []
    for node in nodes(root):
        try:
            node.queryText()
        except NotImplementedError:
            continue
        found.append(node)
    return found


def text_queries(node) -> Iterator[tuple[str, object]]:
    """Each question about node's text at each offset, end included, as a name and a call. (Qt's
    bridge has no get_string_at_offset: the program is never asked by granularity.)"""
    text = node.queryText()
    for offset in range(text.characterCount + 1):
        for boundary in BOUNDARIES:
            for ask in (Atspi.Text.get_text_at_offset, Atspi.Text.get_text_before_offset,
                        Atspi.Text.get_text_after_offset):
                yield (f"{ask.__name__}({offset}, {boundary.value_nick})",
                       lambda ask=ask, offset=offset, boundary=boundary:
                       ask(node, offset, boundary))


def unanswered(node, seconds: float) -> list[str]:
    """The questions about node's text that got no answer, or none within seconds, or a range
    that is not a piece of its text. A question left unanswered leaves the program busy, so the
    rest are not asked, and it comes first. No piece there is told by an empty one, at -1 as Qt has it or not."""
    Atspi.set_timeout(int(seconds * 1000), -1)
    whole = text_of(node) or ""
    faults = []
    for question, ask in text_queries(node):
        began = time.monotonic()
        try:
            answer = ask()
        except GLib.Error as error:
            return [f"{question}: {error.message}"] + faults
        took = time.monotonic() - began
        if took > seconds:
            return [f"{question}: answered after {took:.1f} s"] + faults
        if answer.content == "" and answer.start_offset == answer.end_offset == -1:
            continue
        if not (0 <= answer.start_offset <= answer.end_offset <= len(whole)) or \
                answer.content != whole[answer.start_offset:answer.end_offset]:
            faults.append(f"{question}: {answer.content!r} at "
                          f"{answer.start_offset}..{answer.end_offset} of {whole!r}")
    return faults


class Events:
    """The events of the given kinds ("object:text-changed:insert") that reach this process
    from the program pid, as (kind, source's name, any_data) while heard() is polled."""

    def __init__(self, pid: int, *kinds: str):
        self.pid = pid
        self.kinds = kinds
        self.seen: list[tuple[str, str, object]] = []
        self.listener = Atspi.EventListener.new(self._heard)
        for kind in kinds:
            self.listener.register(kind)

    def _heard(self, event) -> None:
        try:
            if event.source.get_process_id() == self.pid:
                self.seen.append((event.type, event.source.name, event.any_data))
        except GLib.Error:
            pass  # a source that has gone

    def heard(self) -> list[tuple[str, str, object]]:
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return self.seen

    def stop(self) -> None:
        for kind in self.kinds:
            self.listener.deregister(kind)


def about_box_from_menu(pid: int) -> subprocess.Popen:
    """Chooses Help > About from another process, which the caller waits for once the box is
    closed. The program answers the About action only when the box closes, and a pending call
    holds up every other call on the same bus connection."""
    # -B: no byte code written beside the sources. The harness is imported from where pytest
    # found it.
    tests = str(Path(harness.__file__).resolve().parents[1])
    path = os.pathsep.join(filter(None, (tests, os.environ.get("PYTHONPATH"))))
    return subprocess.Popen([sys.executable, "-B", __file__, "choose-about", str(pid)],
                            env=dict(os.environ, PYTHONPATH=path))


def stop() -> None:
    """Lets go of the buses, before the checks' own D-Bus session ends."""
    Atspi.exit()


def _choose_about(pid: int) -> int:
    app = wait_until(lambda: application(pid), 15)
    item = app and wait_for_node(app, "menu item", "About")
    if item is None:
        return 1
    try:
        item.queryAction().doAction(0)
    except GLib.Error:
        pass  # the reply waits for the box's modal loop, and may time out: the caller reads it
    return 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["choose-about"]:
        sys.exit(_choose_about(int(sys.argv[2])))
    sys.exit("usage: atspi.py choose-about PID")
