"""Processes started in groups of their own, and what /proc tells of any process."""

from __future__ import annotations

import os
import signal
import subprocess
from pathlib import Path
from typing import Iterable, Iterator, Optional

from .waits import wait_until


def process_stat(pid: object) -> Optional[tuple[str, list[str]]]:
    """The command name of process pid and the fields of its stat after the name; None when
    there is no such process. The name, in parentheses, may hold blanks and parentheses: the
    fields after its last one are plain."""
    try:
        stat = Path("/proc", str(pid), "stat").read_text()
    except OSError:
        return None
    return stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()


def live_processes() -> Iterator[tuple[int, str, list[str]]]:
    """Each live process: its id, its command name and the fields of its stat after the name."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        stat = process_stat(entry)
        if stat is not None and stat[1][0] != "Z":
            yield int(entry), stat[0], stat[1]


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


def process_ended(pid: int) -> bool:
    """Whether the process pid has ended. A zombie has: once its parent is gone it waits only
    for init, which may reap it seconds later."""
    stat = process_stat(pid)
    return stat is None or stat[1][0] == "Z"


def process_name(pid: int) -> str:
    """The command name of process pid, empty when there is none or it has ended."""
    stat = process_stat(pid)
    return "" if stat is None or stat[1][0] == "Z" else stat[0]
