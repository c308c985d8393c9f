"""Drives the running program over AT-SPI, as a screen reader does, and prints what it reads.

Usage: atspi.py walk | minimize-on-start | about-memory
  walk               presses Start, reads the count back, presses F1 (through xdotool) and
                     reads the About box; exits non-zero when something is not as a user hears it
  minimize-on-start  checks "Minimize on Start" and presses Start; nothing is read back
  about-memory       chooses Help > About and prints the memory figure the box shows
  choose-about       chooses Help > About (for about-memory, from a process of its own)
Runs under Debian's own python3, which has pyatspi.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = "tolvanic-stopwatch"
failures = 0


def check(what, ok):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def wait_for(find, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def nodes(root):
    yield root
    for child in root:
        if child is not None:
            yield from nodes(child)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node, depth=0):
    """One line a node: role, name, text and actions; then its children, indented."""
    line = "  " * depth + node.getRoleName() + ' "' + node.name + '"'
    text = text_of(node)
    if text is not None and text != node.name:
        line += ' text "' + text + '"'
    if node.description:
        line += ' description "' + node.description + '"'
    actions = actions_of(node)
    if actions:
        line += " actions " + ",".join(actions)
    print(line)
    for child in node:
        if child is not None:
            describe(child, depth + 1)


def find(root, role, name):
    for node in nodes(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press") if "Press" in names else 0)


def window(app, title):
    for child in app:
        if child is not None and child.name == title:
            return child
    return None


def count(display):
    return text_of(display)


def walk(app):
    main = wait_for(lambda: find(app, "push button", "Start"))
    check("the Start button is there", main is not None)
    if main is None:
        return
    frame = app[0]
    print("--- the main window, as read:")
    describe(frame)
    display = find(app, "label", "Elapsed time")
    check("the display is a text named 'Elapsed time'", display is not None)
    if display is None:
        return
    check("the count reads 00:00:00 (was %s)" % count(display), count(display) == "00:00:00")
    press(find(app, "push button", "Start"))
    counted = wait_for(lambda: count(display) if count(display) >= "00:00:02" else None, 5)
    check("after Start the count goes on (read %s)" % counted, counted is not None)

    subprocess.run(["xdotool", "key", "F1"], check=True)
    about = wait_for(lambda: window(app, "About Tolvanic Stopwatch"))
    check("F1 opens the About box", about is not None)
    if about is None:
        return
    print("--- the About box, as read:")
    describe(about)
    texts = [(n.getRoleName(), n.name) for n in nodes(about) if n.getRoleName() in ("label", "link")]
    names = [name for _, name in texts]
    for wanted in ("Tolvanic Stopwatch", "Version 1.0", "Memory Available to Windows:"):
        check("the About box reads '%s'" % wanted, ("label", wanted) in texts)
    check("the memory line ends in KB", any(name.endswith(" KB") for name in names))
    check("a link reads the web address",
          any(role == "link" and name.startswith("http") for role, name in texts))
    check("the OK button is there", find(about, "push button", "OK") is not None)

    # A press on Stop under the About box rests, as the Esc key does: the count goes on.
    before = count(display)
    press(find(app, "push button", "Stop"))
    after = wait_for(lambda: count(display) if count(display) > before else None, 5)
    check("Stop pressed under the About box does nothing (%s, then %s)" % (before, after),
          after is not None)
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    closed = wait_for(lambda: True if window(app, "About Tolvanic Stopwatch") is None else None, 5)
    check("Esc closes the About box", closed is not None)


def minimize_on_start(app):
    box = wait_for(lambda: find(app, "check box", "Minimize on Start"))
    check("the check box is there", box is not None)
    if box is None:
        return
    box.queryAction().doAction(0)
    checked = wait_for(lambda: True if box.getState().contains(pyatspi.STATE_CHECKED) else None, 3)
    check("the check box is checked", checked is not None)
    press(find(app, "push button", "Start"))


def choose_about(app):
    item = wait_for(lambda: find(app, "menu item", "About"))
    if item is not None:
        try:
            item.queryAction().doAction(0)
        except GLib.Error:
            pass  # the reply waits for the box's modal loop; the caller reads the box


def about_memory(app):
    # The program answers the About action only when the box closes, and a pending call holds
    # up every other call on the same bus connection: so it is made from another process.
    chooser = subprocess.Popen([sys.executable, __file__, "choose-about"])
    about = wait_for(lambda: window(app, "About Tolvanic Stopwatch"))
    check("Help > About opens the About box", about is not None)
    if about is not None:
        memory = wait_for(lambda: next((n.name for n in nodes(about)
                                        if n.getRoleName() == "label" and n.name.endswith(" KB")),
                                       None))
        check("the About box shows a memory figure", memory is not None)
        if memory is not None:
            print("memory " + memory)
        press(find(about, "push button", "OK"))
    try:
        chooser.wait(10)
    except subprocess.TimeoutExpired:
        chooser.kill()


def main():
    app = wait_for(application, 15)
    check("the program is on the accessibility bus", app is not None)
    if app is not None:
        {"walk": walk, "minimize-on-start": minimize_on_start, "about-memory": about_memory,
         "choose-about": choose_about}[sys.argv[1]](app)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
