"""The sessions the real-window checks run the program in, and what they read there.

Every wait is wait_until(predicate, seconds): it polls under a deadline of wall-clock time, so a
loaded machine makes a check slower, never wrong. A check that something does NOT happen is
holds(predicate, seconds), which no event can end sooner: it takes the whole stated time.
Checks assert on what these return, with plain `assert`.
"""

from __future__ import annotations

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
from pathlib import Path
from typing import Callable, Iterable, Iterator, Optional, TypeVar

from PIL import Image
from Xlib import X, Xatom
from Xlib import display as xlib_display
from Xlib import error as xlib_error
from Xlib.protocol import event as xlib_event

T = TypeVar("T")
POLL_SECONDS = 0.05

# The variables that choose a display, a bus or a locale: a session sets its own, and nothing
# of the desktop that runs the checks may leak into the program's.
CHOSEN_PER_SESSION = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                      "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "XAUTHORITY", "SESSION_MANAGER")
LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
                    "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
                    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION")
US_ENGLISH = {"LANG": "en_US.UTF-8"}


def wait_until(predicate: Callable[[], T], seconds: float) -> T:
    """The first truthy value of predicate, polled every 50 ms for at most seconds of
    wall-clock time, else its last value. The last try starts before the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(POLL_SECONDS)


def holds(predicate: Callable[[], object], seconds: float) -> bool:
    """Whether predicate stays true, polled every 50 ms, for the whole of seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(POLL_SECONDS)
    return bool(predicate())


def report_faults(data: bytes, year_digits: int) -> list[object]:
    """What keeps a saved log from being the eleven-line report, every line ending in CR LF,
    with the example's texts and stamps in the US short date of year_digits-digit years (Windows'
    own has four); empty when it is the report."""
    if not (data.endswith(b"\r\n") and data.count(b"\r\n") == data.count(b"\n") == 11):
        return [data]
    stamp = (rf"Date: [0-9]{{1,2}}/[0-9]{{1,2}}/[0-9]{{{year_digits}}} "
             r"Time: [0-9]{1,2}:[0-9]{2}:[0-9]{2} (AM|PM)")
    report = [
        r"-========================================-",
        r"-====== Tolvanic Stopwatch TimeLog ======-",
        r"-====== .+ ======-",
        r"-========================================-",
        r"Project Name: My Contract Project",
        r"Started: " + stamp,
        r"Ended: " + stamp,
        r"-========================================-",
        r"Total Time \(hh:mm:ss\) Elapsed: [0-9]{2}:[0-9]{2}:[0-9]{2}",
        r"Comment: ei\.: working on the weekend \.\.\.",
        r"-============== End of Log ==============-",
    ]
    lines = data.decode().split("\r\n")[:-1]
    return [(line, pattern) for line, pattern in zip(lines, report)
            if not re.fullmatch(pattern, line)]


def short_folder() -> Path:
    """A private folder for sockets: a Unix socket's path holds at most 108 bytes, and the
    clone and its build may lie at any depth. mkdtemp makes it ours alone (mode 700)."""
    return Path(tempfile.mkdtemp(prefix="tolvanic.", dir="/tmp"))


def live_processes() -> Iterator[tuple[int, str, list[str]]]:
    """Each live process: its id, its command name and the fields of its stat after the name."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        # The command name, in parentheses, may hold blanks: the fields after it are plain.
        fields = stat[stat.rindex(")") + 2:].split()
        if fields[0] != "Z":
            yield int(entry), stat[stat.index("(") + 1:stat.rindex(")")], fields


def _group_members(group: int) -> list[int]:
    return [pid for pid, _, fields in live_processes() if int(fields[2]) == group]


class Process:
    """A program started in a process group of its own, its output in a log file, so that
    stop() also ends what it started in turn (the D-Bus daemon's activated services)."""

    def __init__(self, argv: Iterable[object], env: dict[str, str], log: Path,
                 cwd: Optional[Path] = None, pass_fds: tuple[int, ...] = ()):
        self.argv = [str(arg) for arg in argv]
        self.log = log
        with open(log, "ab") as out:
            self.popen = subprocess.Popen(self.argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=subprocess.STDOUT,
                                          start_new_session=True, pass_fds=pass_fds)

    @property
    def pid(self) -> int:
        return self.popen.pid

    def running(self) -> bool:
        return self.popen.poll() is None

    def ended(self) -> bool:
        return not self.running()

    @property
    def status(self) -> Optional[int]:
        return self.popen.poll()

    def output(self) -> str:
        return self.log.read_text(errors="replace")

    def stop(self) -> None:
        # The group's id is the leader's pid, which no other process can take while the leader
        # is not yet reaped; once it is, what it left in its group is still ours to end.
        group = self.popen.pid
        if self.popen.returncode is None:
            try:
                os.killpg(group, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.popen.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(group, signal.SIGKILL)
                self.popen.wait()
        for pid in _group_members(group):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if not wait_until(lambda: not _group_members(group), 10):
            for pid in _group_members(group):
                os.kill(pid, signal.SIGKILL)


def environment(home: Path, runtime: Path, *sessions: "Session",
                locale: Optional[dict[str, str]] = None,
                **variables: Optional[str]) -> dict[str, str]:
    """The environment of a program in the given sessions: this process's, without its
    display, bus and locale, its folders in home and runtime; then each session's variables,
    the locale (US English unless given) and variables (None unsets one)."""
    env = {name: value for name, value in os.environ.items()
           if name not in CHOSEN_PER_SESSION and name not in LOCALE_VARIABLES}
    env.update(HOME=str(home / "home"), XDG_CONFIG_HOME=str(home / "config"),
               XDG_CACHE_HOME=str(home / "cache"), XDG_DATA_HOME=str(home / "data"),
               XDG_STATE_HOME=str(home / "state"), XDG_RUNTIME_DIR=str(runtime))
    for session in sessions:
        env.update(session.variables)
    env.update(US_ENGLISH if locale is None else locale)
    for name, value in variables.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def make_home(parent: Path) -> Path:
    """A folder whose home, config, cache, data and state folders a session's programs keep
    their files in, never the user's: openbox writes a log into the cache, Qt's file dialog its
    history into the config."""
    home = Path(tempfile.mkdtemp(prefix="session.", dir=parent))
    for name in ("home", "config", "cache", "data", "state"):
        (home / name).mkdir()
    return home


class Session:
    """Something the program runs in: a display server or a bus. Its variables go into the
    environment of each program started in it."""

    variables: dict[str, str] = {}

    def stop(self) -> None:
        raise NotImplementedError


class XScreen:
    """What an X server holds about its windows, read straight from it with python-xlib."""

    STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}

    def __init__(self, name: str):
        self.display = xlib_display.Display(name)
        # Windows go away while they are read: a request about one that is gone is no fault.
        self.display.set_error_handler(lambda *_: None)
        self.root = self.display.screen().root
        # Pixels are read as 32-bit words in the server's byte order (Xvfb's: LSB first).
        assert self.display.display.info.image_byte_order == X.LSBFirst

    def close(self) -> None:
        self.display.close()

    def _window(self, window: int):
        return self.display.create_resource_object("window", window)

    def _property(self, window: int, name: str):
        try:
            found = self._window(window).get_full_property(self.display.intern_atom(name),
                                                           X.AnyPropertyType)
        except xlib_error.XError:
            return None
        return None if found is None else found.value

    def text(self, window: int, name: str) -> Optional[str]:
        """A text property (WM_NAME, _NET_WM_ICON_NAME, ...) as the program set it."""
        value = self._property(window, name)
        if value is None:
            return None
        return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)

    def numbers(self, window: int, name: str) -> list[int]:
        value = self._property(window, name)
        return [] if value is None or isinstance(value, (bytes, str)) else list(value)

    def wm_class(self, window: int) -> tuple[str, ...]:
        """WM_CLASS as (instance, class)."""
        text = self.text(window, "WM_CLASS") or ""
        return tuple(text.rstrip("\0").split("\0"))

    def state(self, window: int) -> Optional[str]:
        """The ICCCM state: Normal, Iconic or Withdrawn."""
        value = self.numbers(window, "WM_STATE")
        return self.STATES.get(value[0]) if value else None

    def viewable(self, window: int) -> bool:
        try:
            return self._window(window).get_attributes().map_state == X.IsViewable
        except xlib_error.XError:
            return False

    def viewable_windows(self) -> list[int]:
        """Every viewable window, bottom to top: a viewable one's parents are all viewable."""
        found: list[int] = []

        def walk(window) -> None:
            try:
                children = window.query_tree().children
            except xlib_error.XError:
                return
            for child in children:
                if self.viewable(child.id):
                    found.append(child.id)
                    walk(child)

        walk(self.root)
        return found

    def windows_of_class(self, name: str) -> list[int]:
        return [window for window in self.viewable_windows()
                if self.wm_class(window)[-1:] == (name,)]

    def window_titled(self, pattern: str) -> Optional[int]:
        """The first viewable window whose WM_NAME matches the regular expression pattern."""
        for window in self.viewable_windows():
            if re.search(pattern, self.text(window, "WM_NAME") or ""):
                return window
        return None

    def focus(self) -> int:
        focus = self.display.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    def geometry(self, window: int) -> tuple[int, int, int, int]:
        """The window's client area as x, y (on the screen), width and height."""
        target = self._window(window)
        size = target.get_geometry()
        origin = self.root.translate_coords(target, 0, 0)
        return origin.x, origin.y, size.width, size.height

    def frame(self, window: int) -> tuple[int, int, int, int]:
        """The window with the frame the window manager put round it."""
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = (self.numbers(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0])
        return x - left, y - top, width + left + right, height + top + bottom

    def work_area(self) -> tuple[int, int, int, int]:
        x, y, width, height = self.numbers(self.root.id, "_NET_WORKAREA")[:4]
        return x, y, width, height

    def icon_sizes(self, window: int) -> list[tuple[int, int]]:
        """The sizes of _NET_WM_ICON's images, each stored as width, height and its pixels."""
        data = self.numbers(window, "_NET_WM_ICON")
        sizes = []
        while len(data) >= 2:
            width, height = data[0], data[1]
            sizes.append((width, height))
            data = data[2 + width * height:]
        return sizes

    def transient_for(self, window: int) -> Optional[int]:
        value = self.numbers(window, "WM_TRANSIENT_FOR")
        return value[0] if value else None

    def image(self, window: int, box: Optional[tuple[int, int, int, int]] = None) -> Image.Image:
        """What window shows, or the part x, y, width, height of it: the one way the checks
        read pixels, as a screenshot that PIL crops, saves and reads."""
        target = self._window(window)
        if box is None:
            size = target.get_geometry()
            box = (0, 0, size.width, size.height)
        x, y, width, height = box
        reply = target.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (width, height), reply.data, "raw", "BGRX")

    def pixel(self, window: int, x: int, y: int) -> tuple[int, int, int]:
        return self.image(window, (x, y, 1, 1)).getpixel((0, 0))

    def destroy(self, window: int) -> None:
        """Destroys a window from outside, as another X client may (xdotool windowclose)."""
        self._window(window).destroy()
        self.display.sync()

    def ask_to_close(self, window: int, through_window_manager: bool) -> None:
        """Asks that window close: through the window manager as a pager or `wmctrl -c` does
        (_NET_CLOSE_WINDOW to the root), or straight to the window as another client may
        (WM_DELETE_WINDOW)."""
        atom = self.display.intern_atom
        if through_window_manager:
            request = xlib_event.ClientMessage(
                window=self._window(window), client_type=atom("_NET_CLOSE_WINDOW"),
                data=(32, [X.CurrentTime, 2, 0, 0, 0]))  # 2: from a pager, as wmctrl says
            self.root.send_event(request, event_mask=X.SubstructureRedirectMask |
                                 X.SubstructureNotifyMask)
        else:
            request = xlib_event.ClientMessage(
                window=self._window(window), client_type=atom("WM_PROTOCOLS"),
                data=(32, [atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            self._window(window).send_event(request)
        self.display.sync()


class Clipboard:
    """Offers a text on an X display's clipboard, as an editor that copied it would, until
    closed: a paste of any length without typing it."""

    def __init__(self, display_name: str, text: str):
        self.display = xlib_display.Display(display_name)
        self.data = text.encode("utf-8")
        atom = self.display.intern_atom
        self.clipboard = atom("CLIPBOARD")
        self.targets = atom("TARGETS")
        self.formats = [atom("UTF8_STRING"), atom("text/plain;charset=utf-8")]
        self.owner = self.display.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.served = False  # whether the text went to a client that asked for it
        self.owner.set_selection_owner(self.clipboard, X.CurrentTime)
        self.display.sync()
        assert self.display.get_selection_owner(self.clipboard) == self.owner
        self.stopping, self.stopped = os.pipe()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self) -> None:
        while True:
            while self.display.pending_events():
                self._answer(self.display.next_event())
            ready = select.select([self.display.fileno(), self.stopping], [], [])[0]
            if self.stopping in ready:
                return
            # Reads what has come; the loop above answers it.
            self.display.pending_events()

    def _answer(self, request) -> None:
        if request.type != X.SelectionRequest:
            return
        requestor = request.requestor
        prop = request.property or request.target
        if request.target == self.targets:
            requestor.change_property(prop, Xatom.ATOM, 32, [self.targets, *self.formats])
        elif request.target in self.formats:
            requestor.change_property(prop, request.target, 8, self.data)
            self.served = True
        else:
            prop = X.NONE
        requestor.send_event(xlib_event.SelectionNotify(
            time=request.time, requestor=requestor, selection=request.selection,
            target=request.target, property=prop))
        self.display.flush()

    def close(self) -> None:
        os.write(self.stopped, b"x")
        self.thread.join(10)
        os.close(self.stopping)
        os.close(self.stopped)
        self.display.close()


class XSession(Session):
    """A private X server (Xvfb, 1024 x 768 unless told otherwise), with openbox unless told
    otherwise; input goes in through xdotool, readings come out through XScreen."""

    def __init__(self, folder: Path, home: Path, window_manager: bool = True,
                 size: tuple[int, int] = (1024, 768)):
        self.folder = folder
        self.size = size
        self.runtime = short_folder()
        self.processes: list[Process] = []
        self.screen: Optional[XScreen] = None
        self.openbox: Optional[Process] = None
        try:
            self._start(home, window_manager)
        except BaseException:
            self.stop()
            raise

    def _start(self, home: Path, window_manager: bool) -> None:
        env = environment(home, self.runtime)
        reading, writing = os.pipe()
        try:
            xvfb = Process(["Xvfb", "-displayfd", writing, "-screen", "0",
                            f"{self.size[0]}x{self.size[1]}x24",
                            "-nolisten", "tcp"], env, self.folder / "xvfb.log",
                           pass_fds=(writing,))
            self.processes.append(xvfb)
            os.close(writing)
            writing = -1
            told = wait_until(lambda: xvfb.ended() or select.select([reading], [], [], 0)[0], 10)
            number = os.read(reading, 64).decode().strip() if xvfb.running() and told else ""
        finally:
            os.close(reading)
            if writing >= 0:
                os.close(writing)
        assert number, "Xvfb did not start:\n" + xvfb.output()
        self.variables = {"DISPLAY": ":" + number}
        self.env = dict(env, **self.variables)
        self.screen = XScreen(self.variables["DISPLAY"])
        if window_manager:
            # openbox runs its start-up command once it manages windows; its WM selection and
            # _NET_SUPPORTING_WM_CHECK come earlier, when a window mapped then may never be
            # shown. It splits the command at blanks: the runtime folder's name has none.
            ready = self.runtime / "wm-ready"
            self.openbox = self.start(["openbox", "--startup", f"touch {ready}"], "openbox")
            openbox = self.openbox
            assert wait_until(lambda: ready.exists() or openbox.ended(), 20) and ready.exists(), \
                "openbox was not ready within 20 s; its log:\n" + openbox.output()

    def start(self, argv: list[object], name: str) -> Process:
        """A helper program of the session (a window manager), stopped with it."""
        process = Process(argv, self.env, self.folder / f"{name}.log")
        self.processes.append(process)
        return process

    def stop(self) -> None:
        if self.screen is not None:
            self.screen.close()
            self.screen = None
        for process in reversed(self.processes):
            process.stop()
        self.processes.clear()
        shutil.rmtree(self.runtime, ignore_errors=True)

    # Input, through xdotool's XTEST. Keys go to the window with the focus, never with
    # --window: a chord sent to a window may leave its modifier down in the server, and a later
    # plain key would arrive with it.
    def xdotool(self, *args: object) -> None:
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=20,
                       stdout=subprocess.DEVNULL)

    def keys(self, *chords: str) -> None:
        self.xdotool("key", *chords)

    def type(self, text: str) -> None:
        self.xdotool("type", "--delay", 20, text)

    def move_to(self, x: int, y: int) -> None:
        # --sync: the pointer is there, as the server sees it, when this returns.
        self.xdotool("mousemove", "--sync", x, y)

    def click(self, x: int, y: int, button: int = 1) -> None:
        self.xdotool("mousemove", "--sync", x, y, "click", button)

    def activate(self, window: int) -> bool:
        """Activates window and waits until it has the keyboard focus, so that the keys sent
        next go to it (only keys without --window reach the window manager's bindings). The
        window manager may report the window active before the focus is there."""
        subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=self.env,
                       timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return wait_until(lambda: self.screen.focus() == window, 10)

    def wait_for_window(self, class_name: str, seconds: float = 10) -> Optional[int]:
        """The first viewable window of the program, by its WM class."""
        return wait_until(lambda: next(iter(self.screen.windows_of_class(class_name)), None),
                          seconds)

    def wait_for_title(self, pattern: str, seconds: float = 10) -> Optional[int]:
        """A viewable window whose title matches the regular expression pattern."""
        return wait_until(lambda: self.screen.window_titled(pattern), seconds)

    def describe(self) -> str:
        """The windows that have a title, with their map state, and the focus: what a failed
        check saw."""
        lines = []
        screen = self.screen
        for window in screen.viewable_windows():
            title = screen.text(window, "WM_NAME")
            if title:
                lines.append(f"  {window:#x} {title!r} {screen.state(window)}")
        lines.append(f"  focus: {screen.focus():#x}")
        return "\n".join(lines)


class Weston(Session):
    """weston's headless backend, its socket in a runtime folder of its own."""

    def __init__(self, folder: Path, home: Path, socket: str = "wayland-check"):
        self.runtime = short_folder()
        self.variables = {"WAYLAND_DISPLAY": socket, "XDG_RUNTIME_DIR": str(self.runtime)}
        env = dict(environment(home, self.runtime), **self.variables)
        self.process = Process(["weston", "--backend=headless-backend.so", f"--socket={socket}",
                                "--idle-time=0", "--width=1024", "--height=768"],
                               env, folder / "weston.log")
        path = self.runtime / socket
        if not wait_until(lambda: path.is_socket() or self.process.ended(), 10) or \
                not path.is_socket():
            output = self.process.output()
            self.stop()
            raise AssertionError("weston did not come up; its log:\n" + output)

    def stop(self) -> None:
        self.process.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)


class Bus(Session):
    """A D-Bus session bus of its own, on which the accessibility bus is started when it is
    first asked for, as a desktop does. Its daemon runs without a display, so that the
    accessibility bus is found through it alone, never through a property of one X server."""

    def __init__(self, folder: Path, home: Path):
        self.runtime = short_folder()
        env = environment(home, self.runtime)
        self.process = Process(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                f"--address=unix:dir={self.runtime}"], env, folder / "bus.log")
        address = wait_until(lambda: self._address() or self.process.ended(), 10)
        if not isinstance(address, str):
            output = self.process.output()
            self.stop()
            raise AssertionError("the D-Bus daemon did not start:\n" + output)
        self.variables = {"DBUS_SESSION_BUS_ADDRESS": address}

    def _address(self) -> Optional[str]:
        # Its notes on stderr share the log with the address.
        return next((line for line in self.process.output().splitlines()
                     if line.startswith("unix:")), None)

    def stop(self) -> None:
        self.process.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandLog:
    """The requests a program sent to the compositor, from its WAYLAND_DEBUG=client log."""

    REQUEST = re.compile(r"xdg_toplevel@\d+\.set_[a-z_]+\([^)]*\)|wl_surface@\d+\.commit\(\)")
    TITLE = re.compile(r'set_title\("([^"]*)"\)')

    def __init__(self, log: Path):
        self.log = log

    def requests(self) -> list[str]:
        return self.REQUEST.findall(self.log.read_text(errors="replace"))

    def titles(self, requests: Optional[list[str]] = None) -> list[str]:
        found = []
        for request in self.requests() if requests is None else requests:
            match = self.TITLE.search(request)
            if match:
                found.append(match.group(1))
        return found

    def split_at_minimize(self) -> tuple[list[str], list[str]]:
        """The requests before the program minimized itself, and those from then on."""
        requests = self.requests()
        for index, request in enumerate(requests):
            if request.endswith(".set_minimized()"):
                return requests[:index], requests[index:]
        return requests, []


def windows_path(path: Path) -> str:
    """The path as the Windows programs see it, through Wine's drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def process_ended(pid: int) -> bool:
    """Whether the process pid has ended. A zombie has: once its parent is gone it waits only
    for init, which may reap it seconds later."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return True
    return stat[stat.rindex(")") + 2:].startswith("Z")


# The faces Windows gives: Wine's own "MS Sans Serif" bitmap faces (fonts-wine), the one for
# 96 dpi and the one Windows takes from 120 dpi up; Wine loads the one that fits the screen.
WINE_FONTS = (Path("/usr/share/wine/fonts/sserife.fon"), Path("/usr/share/wine/fonts/sseriff.fon"))
# Courier New is Liberation Mono, whose letters have its widths, under Courier New's name: Qt
# lists a replacement as a family of its own. The dialog font: Wine's default resolves to a
# serif face; an installed sans stands in. No crash dialog waits for a click nobody gives.
WINE_SETTINGS = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Courier New"="Liberation Mono"
"MS Shell Dlg"="Liberation Sans"
"MS Shell Dlg 2"="Liberation Sans"
"Tahoma"="Liberation Sans"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000
"""


class WinePrefix(Session):
    """A fresh 64-bit Wine prefix of its own on an X session's display. Its folder is in /tmp
    whatever the path of the build: Debian's Wine makes its server's folder, the socket in it,
    in TMPDIR, and a Unix socket's path holds at most 108 bytes. stop() ends its server and
    every Windows process under it, and removes the folder.

    dll_folders go on the programs' DLL search path. With persistent, the server stays until
    stop() with the system processes that wineboot starts, for tests that share the prefix;
    without, it ends a few seconds after its last program, as wait() needs. With a template
    (a prefix whose server has ended), the new prefix is a copy of it, made in a second rather
    than booted in ten."""

    WINE = Path(os.environ.get("TOLVANIC_WINE", "/usr/lib/wine/wine64"))

    def __init__(self, home: Path, display: Session, dll_folders: Iterable[Path] = (),
                 persistent: bool = False, template: Optional["WinePrefix"] = None):
        self.folder = short_folder()
        self.prefix = self.folder / "prefix"
        self.drive = self.prefix / "drive_c"
        self.variables = {
            "WINEPREFIX": str(self.prefix), "WINEARCH": "win64", "WINEDEBUG": "-all",
            "TMPDIR": str(self.folder),
            # No Mono or Gecko to offer, and no menu entries or file associations in the
            # user's desktop.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=d",
            "WINEPATH": ";".join(windows_path(folder) for folder in dll_folders),
        }
        self.env = dict(environment(home, self.folder, display), **self.variables)
        try:
            if template is None:
                self._start(persistent)
            else:
                shutil.copytree(template.prefix, self.prefix, symlinks=True)
        except BaseException:
            self.stop()
            raise

    def _start(self, persistent: bool) -> None:
        log = self.folder / "wineboot.log"
        self.run(["wineboot", "--init"], log=log, timeout=180)
        self.wait()
        fonts = self.drive / "windows" / "Fonts"
        for face in WINE_FONTS:
            shutil.copy(face, fonts)
        settings = self.folder / "settings.reg"
        settings.write_text(WINE_SETTINGS)
        self.run(["regedit", "/S", windows_path(settings)], log=log)
        self.wait()
        if persistent:
            # It answers once its socket is there, so that wineboot finds it, not starting one.
            with open(self.folder / "wineserver.log", "ab") as out:
                subprocess.run([self.WINE.parent / "wineserver", "-p"], env=self.env,
                               stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                               check=True, timeout=60)
            self.run(["wineboot"], log=log, timeout=120)

    def run(self, argv: list[object], log: Optional[Path] = None, timeout: float = 60,
            **variables: str) -> subprocess.CompletedProcess:
        """A Windows program (argv[0], a name Wine finds or a path) run to its end; its output
        in log, else in the result."""
        env = dict(self.env, **variables)
        command = [str(self.WINE), *map(str, argv)]
        if log is None:
            return subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=timeout)
        with open(log, "ab") as out:
            return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.STDOUT, timeout=timeout)

    def start(self, argv: list[object], log: Path, cwd: Optional[Path] = None,
              **variables: str) -> Process:
        """A Windows program started under Wine, in a process group of its own."""
        return Process([self.WINE, *argv], dict(self.env, **variables), log, cwd=cwd)

    def wait(self, seconds: float = 60) -> None:
        """Until the server has ended, and with it every Windows process of the prefix."""
        subprocess.run([self.WINE.parent / "wineserver", "-w"], env=self.env, timeout=seconds)

    def import_settings(self, lines: list[str]) -> None:
        """Registry settings, REGEDIT4 lines, for the programs started after it: all in one
        program, with the server down before it and after. A program started while the server
        winds down the last one's system processes may fail to start at all."""
        self.wait()
        settings = self.folder / "import.reg"
        settings.write_text("\n".join(["REGEDIT4", "", *lines, ""]))
        result = self.run(["regedit", "/S", windows_path(settings)])
        assert result.returncode == 0, f"regedit {lines}: {result.stdout!r}"
        self.wait()

    def set_dpi(self, dpi: int) -> None:
        """The screen's dots per inch, Windows' LogPixels (96 is 100 %, 120 125 %, 144 150 %,
        192 200 %), for the programs started after it; Qt takes it as the screen's scale."""
        value = f'"LogPixels"=dword:{dpi:08x}'
        self.import_settings([
            r"[HKEY_CURRENT_USER\Control Panel\Desktop]", value, "",
            r"[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software"
            r"\Fonts]", value])

    def set_environment(self, name: str, value: str) -> None:
        """A variable in the prefix's user environment, which every program started later
        sees: Wine passes no QT_* variable on from Linux."""
        quoted = value.replace("\\", "\\\\").replace('"', '\\"')
        self.import_settings([r"[HKEY_CURRENT_USER\Environment]", f'"{name}"="{quoted}"'])

    def logs(self) -> str:
        return "\n".join(f"--- {log.name}:\n{log.read_text(errors='replace')}"
                         for log in sorted(self.folder.glob("*.log")) if log.stat().st_size)

    def stop(self) -> None:
        if self.prefix.is_dir():
            subprocess.run([self.WINE.parent / "wineserver", "-k"], env=self.env,
                           stderr=subprocess.DEVNULL, timeout=30)
            subprocess.run([self.WINE.parent / "wineserver", "-w"], env=self.env, timeout=30)
        shutil.rmtree(self.folder, ignore_errors=True)


# Orca opens its debug log block-buffered: run so, it keeps what it spoke until it ends.
_ORCA_LINE_BUFFERED = '''import builtins, runpy, sys
log = sys.argv[1]
_open = builtins.open
def opened(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)
builtins.open = opened
sys.argv = ["/usr/bin/orca", "--replace", "--disable", "braille", "--user-prefs", sys.argv[2],
            "--debug-file", log]
runpy.run_path("/usr/bin/orca", run_name="__main__")
'''


class Orca:
    """The screen reader Orca on a display and a bus, speaking through a speech-dispatcher of
    its own (espeak-ng into ALSA's null device); what it speaks is read from its debug log,
    written a line at a time."""

    # The text, then what the log adds: a voice's name, the voice's settings.
    SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'( voice=\S+)?\s*(\{.*\})?$")

    def __init__(self, folder: Path, home: Path, runtime: Path, *sessions: Session):
        self.folder = folder
        self.log = folder / "orca-debug.log"
        self.read_to = 0
        for tool in ("/usr/bin/orca", "/usr/bin/speech-dispatcher"):
            assert Path(tool).exists(), f"Orca cannot run here: no {tool} (scripts/setup.sh test)"
        (home / "home" / ".asoundrc").write_text("pcm.!default { type null }\n"
                                                 "ctl.!default { type null }\n")
        config = folder / "speechd"
        shutil.copytree("/etc/speech-dispatcher", config)
        with open(config / "speechd.conf", "a") as conf:
            conf.write('\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                       'DefaultModule espeak-ng\n')
        socket = runtime / "speechd.sock"
        env = environment(home, runtime, *sessions)
        self.speech = Process(["speech-dispatcher", "--run-single", "--timeout", "0",
                               "--communication-method", "unix_socket", "--socket-path", socket,
                               "--config-dir", config, "--log-dir", folder],
                              env, folder / "speech-dispatcher.log")
        if not wait_until(lambda: socket.is_socket() or self.speech.ended(), 10) or \
                not socket.is_socket():
            output = self.speech.output()
            self.stop()
            raise AssertionError("Orca cannot run here: speech-dispatcher did not start:\n" +
                                 output)
        script = folder / "orca_line_buffered.py"
        script.write_text(_ORCA_LINE_BUFFERED)
        (folder / "prefs").mkdir()
        self.process = Process(["/usr/bin/python3", "-B", script, self.log, folder / "prefs"],
                               dict(env, SPEECHD_ADDRESS=f"unix_socket:{socket}"),
                               folder / "orca.log")
        if not wait_until(lambda: "Screen reader on." in self.spoken_lines() or
                          self.process.ended(), 30) or self.process.ended():
            output = self.process.output()
            self.stop()
            raise AssertionError("Orca cannot run here: it said nothing; its output:\n" + output)

    def spoken_lines(self) -> list[str]:
        if not self.log.exists():
            return []
        return [match.group(1) for match in
                map(self.SPOKEN.search, self.log.read_text(errors="replace").splitlines())
                if match]

    def said(self) -> list[str]:
        """What it spoke since the last reading."""
        lines = self.spoken_lines()
        new = lines[self.read_to:]
        self.read_to = len(lines)
        return new

    def stop(self) -> None:
        for process in (getattr(self, "process", None), self.speech):
            if process is not None:
                process.stop()
