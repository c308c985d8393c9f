"""The sessions the real-window checks run the program in (an X server with openbox, weston, a
D-Bus session bus), and what they read there."""

from __future__ import annotations

import os
import re
import select
import shutil
import subprocess
import tempfile
import threading
from pathlib import Path
from typing import Optional

from PIL import Image
from Xlib import X, Xatom
from Xlib import display as xlib_display
from Xlib import error as xlib_error
from Xlib.protocol import event as xlib_event

from .processes import Process
from .waits import wait_until

# The variables that choose a display, a bus or a locale: a session sets its own, and nothing
# of the desktop that runs the checks may leak into the program's.
CHOSEN_PER_SESSION = ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                      "AT_SPI_BUS_ADDRESS", "QT_QPA_PLATFORM", "XAUTHORITY", "SESSION_MANAGER")
LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LC_TIME",
                    "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
                    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION")
US_ENGLISH = {"LANG": "en_US.UTF-8"}


def short_folder() -> Path:
    """A private folder for sockets: a Unix socket's path holds at most 108 bytes, and the
    clone and its build may lie at any depth. mkdtemp makes it ours alone (mode 700). Its name
    starts with the stem that isolated.sh gives a test, by which its build knows it."""
    stem = Path(os.environ.get("TOLVANIC_TMP_STEM", "/tmp/tolvanic"))
    return Path(tempfile.mkdtemp(prefix=stem.name + ".", dir=stem.parent))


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
