"""The installer as users meet it under Wine: a silent install into Program Files with its
Start-menu shortcut and its entry in Apps & features; the program started from the shortcut,
in the user's documents; installs over a running program, into another folder and back into
the one the registry names; the program started maximized; and a silent uninstall while it
runs, which leaves the prefix's folders and registry as they were; an uninstall cancelled
while the program runs, which says so and removes nothing; nothing left in the temporary
folders, and the empty folders setup made above the install folder gone. Each install ends
with one whole install: the zip's files, nothing of another, no program left running.

Every check starts from a fresh prefix, a copy of one booted for the module."""

from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path
from typing import Iterator, Optional

import pytest

from conftest import explain, failed, painted
from harness import Process, WinePrefix, XSession, process_ended, wait_until

OTHER = "C:\\Stopwatch"
CLOCK = r"^[A-Z][a-z]+day: "
# The prefix's temporary folders, where the uninstaller runs from a copy of itself.
TEMPORARY = (re.compile(r"^windows/temp$"), re.compile(r"^users/[^/]+/Temp$"),
             re.compile(r"^users/[^/]+/AppData/Local/Temp$"))


@pytest.fixture(scope="module")
def template(home: Path, x_session: XSession) -> Iterator[WinePrefix]:
    prefix = WinePrefix(home, x_session)
    yield prefix
    prefix.stop()


class Machine:
    """A fresh Windows, as the prefix gives it, with the installer at hand."""

    def __init__(self, x: XSession, prefix: WinePrefix, setup: Path, product: dict[str, str],
                 stage: Path):
        self.x = x
        self.prefix = prefix
        self.setup = setup
        self.product = product
        self.stage = stage
        drive = prefix.drive
        self.program_files = drive / "Program Files" / product["name"]
        self.other = drive / "Stopwatch"
        self.shortcut_name = ("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
                              f"{product['name']}.lnk")
        self.shortcut = (drive / "ProgramData/Microsoft/Windows/Start Menu/Programs" /
                         f"{product['name']}.lnk")
        self.key = ("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                    + product["app_id"])
        self.programs: list[Process] = []
        self.last_entry = ""

    def run_setup(self, *args: str) -> int:
        """A silent setup with the arguments given: its exit status."""
        return self.prefix.run([self.setup, "/S", *args], log=self.prefix.folder / "setup.log",
                               timeout=120).returncode

    def whole_install(self, folder: Path) -> bool:
        """Whether folder holds the zip's files and the uninstaller, and nothing else."""
        same = subprocess.run(["diff", "-r", "-x", "uninstall.exe", self.stage, folder],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return same.returncode == 0 and (folder / "uninstall.exe").is_file()

    def entry(self) -> dict[str, str]:
        """The uninstall entry's values; what reg printed stays for the report."""
        result = self.prefix.run(["reg", "query", self.key])
        self.last_entry = result.stdout.decode(errors="replace")
        values = {}
        for line in self.last_entry.splitlines():
            match = re.match(r"^\s+(\S+)\s+REG_[A-Z_]+\s+(.*?)\s*$", line)
            if match:
                values[match.group(1)] = match.group(2)
        return values

    def no_entry(self) -> bool:
        """Whether reg finds the entry's key missing, rather than failing in some other way."""
        result = self.prefix.run(["reg", "query", self.key], LC_ALL="C")
        self.last_entry = (result.stdout.decode(errors="replace") +
                           f"(reg query: status {result.returncode})")
        return result.returncode == 1 and "Unable to find" in self.last_entry

    def start_program(self, *command: str) -> tuple[Optional[int], Optional[int]]:
        """The program started by the Windows command line given: its window and the Unix
        process that shows it (through start, the process Wine started is another)."""
        self.programs.append(self.prefix.start(list(command), self.prefix.folder / "program.log",
                                               LANG="en_US.UTF-8"))
        window = self.x.wait_for_title(CLOCK, 30)
        pids = self.x.screen.numbers(window, "_NET_WM_PID") if window else []
        return window, (pids[0] if pids else None)

    def snapshot(self) -> list[str]:
        """The prefix's files and folders but for its temporary folders."""
        found = []
        for folder, folders, files in os.walk(self.prefix.drive):
            relative = os.path.relpath(folder, self.prefix.drive)
            for name in list(folders):
                path = os.path.normpath(os.path.join(relative, name))
                found.append(path)
                if any(pattern.match(path) for pattern in TEMPORARY):
                    folders.remove(name)
            found.extend(os.path.normpath(os.path.join(relative, name)) for name in files)
        return sorted(found)

    def temporary(self) -> list[str]:
        """What the prefix's temporary folders hold."""
        drive = self.prefix.drive
        folders = [drive / "windows/temp", *drive.glob("users/*/Temp"),
                   *drive.glob("users/*/AppData/Local/Temp")]
        return sorted({str(path.relative_to(drive)) for folder in folders if folder.is_dir()
                       for path in folder.rglob("*")})

    def uninstall(self, folder: str) -> int:
        """A silent uninstall by the uninstaller in the Windows folder given, waited for to the
        end of its copy and of anything it started: its exit status."""
        status = self.prefix.run([f"{folder}\\uninstall.exe", "/S"], timeout=60).returncode
        self.prefix.wait()
        return status

    def stop(self) -> None:
        for program in self.programs:
            program.stop()


@pytest.fixture
def machine(request: pytest.FixtureRequest, home: Path, x_session: XSession,
            template: WinePrefix, installer: Path, product: dict[str, str],
            stage: Path) -> Iterator[Machine]:
    prefix = WinePrefix(home, x_session, template=template)
    machine = Machine(x_session, prefix, installer, product, stage)
    try:
        yield machine
    finally:
        if failed(request):
            explain(x_session, prefix)
            print("--- the entry, as reg read it last:\n" + machine.last_entry)
        machine.stop()
        prefix.stop()


def kilobytes(folder: Path) -> int:
    return int(subprocess.run(["du", "-sk", folder], capture_output=True, text=True,
                              check=True).stdout.split()[0])


def test_first_install_is_whole_and_listed(machine: Machine, product: dict[str, str]) -> None:
    assert machine.run_setup() == 0, "a first install failed"
    assert machine.whole_install(machine.program_files), "not whole in Program Files"
    assert machine.shortcut.is_file(), "no Start-menu shortcut for every user"
    entry = machine.entry()
    # Apps & features names it, with its version, publisher and size.
    assert entry.get("DisplayName") == product["name"], machine.last_entry
    assert entry.get("DisplayVersion") == product["version"], machine.last_entry
    assert entry.get("Publisher") == product["publisher"], machine.last_entry
    size, listed = kilobytes(machine.program_files), int(entry.get("EstimatedSize", "0"), 0)
    assert size * 9 // 10 <= listed <= size * 11 // 10, f"{listed} KB listed for {size}"


def test_shortcut_saves_a_bare_name_in_documents(machine: Machine) -> None:
    assert machine.run_setup() == 0
    users = machine.prefix.drive / "users"
    documents = next(path for path in sorted(users.glob("*/Documents"))
                     if path.parent.name != "Public").resolve()
    window, _ = machine.start_program("start", machine.shortcut_name)
    assert window, "the shortcut started no program"
    # A count started and stopped, then Save Log of a bare name.
    x = machine.x
    x.activate(window)
    x.keys("s", "Escape", "ctrl+s")
    dialog = x.wait_for_title(r"^Save Options$")
    assert dialog, "Ctrl+S opened no Save Options"
    x.activate(dialog)
    x.type("bare.log")
    x.keys("Return")
    saved = documents / "bare.log"
    try:
        assert wait_until(saved.is_file, 3), f"no bare.log in {documents}"
    finally:
        saved.unlink(missing_ok=True)


def test_interactive_setup_over_the_running_program_asks_and_cancels(
        machine: Machine, product: dict[str, str], shoot) -> None:
    assert machine.run_setup() == 0
    window, pid = machine.start_program(str(machine.program_files / "tolvanic-stopwatch.exe"))
    assert window and pid, "the installed program did not start"
    x = machine.x
    name = re.escape(product["name"])
    setup = machine.prefix.start([machine.setup], machine.prefix.folder / "setup.log")
    machine.programs.append(setup)
    page = x.wait_for_title(rf"^{name} Setup: License Agreement$", 30)
    assert page, "no License Agreement page"
    shoot(painted(x, page), "setup-license")
    x.activate(page)
    x.keys("Return")  # I Agree
    assert x.wait_for_title(rf"^{name} Setup: Installation Folder$"), "no Installation Folder"
    x.keys("Return")  # Install
    question = x.wait_for_title(rf"^{name} Setup$")
    assert question, "the setup did not ask to have the running program closed"
    x.activate(question)
    x.keys("Escape")  # Cancel
    assert x.wait_for_title(rf"^{name} Setup: Completed$"), "no page after the Cancel"
    x.keys("Return")  # the page's Cancel, which ends the setup
    assert wait_until(setup.ended, 10), "the cancelled setup goes on"
    assert setup.status != 0, "the cancelled setup ended well"
    assert not process_ended(pid), "the program was ended"
    assert machine.whole_install(machine.program_files), "the install is no longer whole"


def test_install_into_another_folder_over_the_running_program(machine: Machine) -> None:
    # The program is ended and the first install removed, so that one whole install stays.
    assert machine.run_setup() == 0
    window, pid = machine.start_program(str(machine.program_files / "tolvanic-stopwatch.exe"))
    assert window and pid, "the installed program did not start"
    assert machine.run_setup(f"/D={OTHER}") == 0, "the install into another folder failed"
    assert wait_until(lambda: process_ended(pid), 5), "the program was not ended"
    assert not machine.program_files.exists(), "the first install is still there"
    assert machine.whole_install(machine.other), "the new install is not whole"
    assert machine.entry().get("InstallLocation") == OTHER, machine.last_entry
    assert machine.shortcut.is_file(), "the shortcut went"


def test_started_maximized_fills_the_screen(machine: Machine, shoot) -> None:
    # Started with show command 3: black to the edges of the screen.
    assert machine.run_setup(f"/D={OTHER}") == 0
    window, _ = machine.start_program("start", "/max", f"{OTHER}\\tolvanic-stopwatch.exe")
    assert window, "start /max started no program"
    screen = machine.x.screen
    screen_width, screen_height = screen.geometry(screen.root.id)[2:]
    # Wine maximizes the window once it is mapped.
    def size() -> tuple[int, int]:
        return tuple(screen.geometry(window)[2:])
    assert wait_until(lambda: size()[0] == screen_width and size()[1] >= screen_height - 80, 5), \
        f"{size()} on a screen of {screen_width} x {screen_height}"
    shoot(painted(machine.x, screen.root.id), "main-maximized")


def test_install_without_a_folder_goes_where_the_registry_says(machine: Machine) -> None:
    # Over the program running from the registry's folder.
    assert machine.run_setup(f"/D={OTHER}") == 0
    window, pid = machine.start_program(f"{OTHER}\\tolvanic-stopwatch.exe")
    assert window and pid, "the installed program did not start"
    assert machine.run_setup() == 0, "the install without a folder failed"
    assert wait_until(lambda: process_ended(pid), 5), "the program was not ended"
    assert machine.whole_install(machine.other), "it did not go where the registry said"
    assert not machine.program_files.exists(), "it went into Program Files too"


def test_uninstall_while_running_leaves_nothing_behind(machine: Machine) -> None:
    before = machine.snapshot()
    assert machine.run_setup() == 0
    assert machine.run_setup(f"/D={OTHER}") == 0
    window, pid = machine.start_program(f"{OTHER}\\tolvanic-stopwatch.exe")
    assert window and pid, "the installed program did not start"
    assert machine.prefix.run([f"{OTHER}\\uninstall.exe", "/S"], timeout=60).returncode == 0
    # The uninstaller runs from a copy of itself, which waiting for the server waits for too.
    machine.prefix.wait()
    assert process_ended(pid), "the uninstaller left the program running"
    # Removing the entry is the uninstaller's last step, waited for in case the server ended
    # before the copy did: once it is gone, so are the files.
    gone = wait_until(machine.no_entry, 10)
    after = machine.snapshot()
    assert after == before, ("left behind: " + ", ".join(sorted(set(after) - set(before))) +
                             "; removed: " + ", ".join(sorted(set(before) - set(after))))
    assert gone, "the entry in Apps & features stays"


def confirm_uninstall(machine: Machine, name: str) -> None:
    """Starts the installed uninstaller and answers its Confirmation page with Uninstall."""
    x = machine.x
    uninstaller = machine.prefix.start([machine.program_files / "uninstall.exe"],
                                       machine.prefix.folder / "uninstall.log")
    machine.programs.append(uninstaller)
    page = x.wait_for_title(rf"^{name} Uninstall: Confirmation$", 30)
    assert page, "no Confirmation page"
    # Keys go to a page once it is drawn, its buttons made.
    painted(x, page)
    x.activate(page)
    x.keys("Return")  # Uninstall


def test_cancelled_uninstall_says_so_and_removes_nothing(machine: Machine,
                                                         product: dict[str, str]) -> None:
    assert machine.run_setup() == 0
    window, pid = machine.start_program(str(machine.program_files / "tolvanic-stopwatch.exe"))
    assert window and pid, "the installed program did not start"
    x = machine.x
    name = re.escape(product["name"])
    confirm_uninstall(machine, name)
    question = x.wait_for_title(rf"^{name} Uninstall$")
    assert question, "the uninstaller did not ask to have the running program closed"
    painted(x, question)
    x.activate(question)
    x.keys("Escape")  # Cancel
    told = x.wait_for_title(rf"^{name} Uninstall: Cancelled$")
    assert told, "the cancel was not told:\n" + x.describe()
    painted(x, told)
    x.activate(told)
    x.keys("Return")
    assert wait_until(lambda: not x.screen.window_titled(rf"^{name} Uninstall"), 10), \
        "the uninstaller goes on after the cancel"
    assert not process_ended(pid), "the program was ended"
    assert machine.whole_install(machine.program_files), "the install is no longer whole"
    assert machine.entry().get("DisplayName") == product["name"], machine.last_entry


def test_interactive_uninstall_removes_all_and_leaves_nothing_in_temp(
        machine: Machine, product: dict[str, str]) -> None:
    before, temporary = machine.snapshot(), machine.temporary()
    assert machine.run_setup() == 0
    x = machine.x
    name = re.escape(product["name"])
    confirm_uninstall(machine, name)
    done = x.wait_for_title(rf"^{name} Uninstall: Completed$", 30)
    assert done, "no Completed page:\n" + x.describe()
    painted(x, done)
    x.activate(done)
    x.keys("Return")  # Close
    machine.prefix.wait()
    assert machine.no_entry(), machine.last_entry
    after = machine.snapshot()
    assert after == before, "left behind: " + ", ".join(sorted(set(after) - set(before)))
    left = sorted(set(machine.temporary()) - set(temporary))
    assert not left, "left in the temporary folders: " + ", ".join(left)


def test_uninstall_leaves_nothing_in_temp(machine: Machine) -> None:
    # The uninstaller runs from a copy of itself there, which cannot remove itself.
    before = machine.temporary()
    assert machine.run_setup() == 0
    assert machine.uninstall(f"C:\\Program Files\\{machine.product['name']}") == 0
    after = machine.temporary()
    assert after == before, "left in the temporary folders: " + ", ".join(
        sorted(set(after) - set(before)))


# Folders as paths under C:, with /: what is there before the install, the folder installed
# into (as often as given), a file of the user's put in after, what goes and what stays.
@pytest.mark.parametrize("existing, folder, installs, users_file, gone, kept", [
    pytest.param((), "Tools/Stoppuhr", 1, None, ("Tools",), (), id="made-by-setup"),
    pytest.param(("Tools",), "Tools/Stoppuhr", 1, None, ("Tools/Stoppuhr",), ("Tools",),
                 id="there-before"),
    pytest.param(("Tools",), "Tools/Apps/Stoppuhr", 1, None, ("Tools/Apps",), ("Tools",),
                 id="made-below-one-there-before"),
    pytest.param((), "Tools/Stoppuhr", 2, None, ("Tools",), (), id="installed-over"),
    pytest.param((), "Tools/Stoppuhr", 1, "Tools/notes.txt", ("Tools/Stoppuhr",),
                 ("Tools/notes.txt",), id="holding-a-file-of-the-users"),
])
def test_uninstall_removes_the_empty_folders_setup_made(
        machine: Machine, existing: tuple[str, ...], folder: str, installs: int,
        users_file: Optional[str], gone: tuple[str, ...], kept: tuple[str, ...]) -> None:
    drive = machine.prefix.drive
    for name in existing:
        (drive / name).mkdir(parents=True)
    windows_folder = "C:\\" + folder.replace("/", "\\")
    for _ in range(installs):
        assert machine.run_setup(f"/D={windows_folder}") == 0
    assert machine.whole_install(drive / folder), f"not whole in {windows_folder}"
    if users_file:
        (drive / users_file).write_text("the user's\n")
    assert machine.uninstall(windows_folder) == 0
    assert machine.no_entry(), machine.last_entry
    for name in gone:
        assert not (drive / name).exists(), f"C:/{name} stays"
    for name in kept:
        assert (drive / name).exists(), f"C:/{name} went"
