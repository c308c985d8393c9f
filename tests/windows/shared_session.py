"""The session the Qt Test cases share under Wine, as CTest's fixture: `start` brings up Xvfb
with openbox and a fresh Wine prefix with its server, `stop` ends them and removes their
folders. The session's folder is in /tmp, whatever the path of the build; LINK, in the build
folder, points at it, and wine_run.sh reads the session's variables from LINK/environment.

Usage: PYTHONPATH=tests python3 -B tests/windows/shared_session.py start LINK [DLL folder ...]
       PYTHONPATH=tests python3 -B tests/windows/shared_session.py stop LINK
(from the clone: tests/ holds the harness).
"""

from __future__ import annotations

import json
import os
import shlex
import shutil
import signal
import sys
import tempfile
from pathlib import Path

from harness import WinePrefix, XSession, make_home, process_name, wait_until

# What a Qt Test case needs of the session, for wine_run.sh to source.
SHARED = ("DISPLAY", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
          "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "WINEPREFIX", "WINEARCH", "WINEDEBUG",
          "WINEDLLOVERRIDES", "WINEPATH")


def _running(pid: int, name: str) -> bool:
    """Whether process pid is still the program that the session started."""
    return process_name(pid) == name


def stop(link: Path) -> None:
    """Ends the session link points at and removes its folders."""
    if not link.is_symlink():
        return
    session = Path(os.readlink(link))
    # A link left from before a restart may lead to a name in /tmp that someone else has made
    # since: only a folder of our own is the session's, to read and to remove.
    if session.is_symlink() or not session.is_dir() or session.stat().st_uid != os.getuid():
        link.unlink()
        return
    state_file = session / "state.json"
    state = json.loads(state_file.read_text()) if state_file.is_file() else {}
    env = state.get("env", {})
    if env.get("WINEPREFIX") and Path(env["WINEPREFIX"]).is_dir():
        server = WinePrefix.WINE.parent / "wineserver"
        os.spawnve(os.P_WAIT, server, [str(server), "-k"], env)
        os.spawnve(os.P_WAIT, server, [str(server), "-w"], env)
    for pid, name in state.get("processes", []):
        # Each was started as the leader of a process group of its own.
        if _running(pid, name):
            os.killpg(pid, signal.SIGTERM)
            if not wait_until(lambda: not _running(pid, name), 10):
                os.killpg(pid, signal.SIGKILL)
    for folder in state.get("folders", []):
        shutil.rmtree(folder, ignore_errors=True)
    shutil.rmtree(session, ignore_errors=True)
    link.unlink()


def start(link: Path, dll_folders: list[Path]) -> None:
    stop(link)  # what an interrupted run left
    session = Path(tempfile.mkdtemp(prefix="tolvanic-wine.", dir="/tmp"))
    link.symlink_to(session)
    x = prefix = None
    try:
        home = make_home(session)
        x = XSession(session, home)
        # A server that stays until stop, with the Windows system processes (services and
        # device drivers) that wineboot starts under it now: they write to the session's logs,
        # so none of them holds a test's output open until the session ends, and every test
        # finds them ready.
        prefix = WinePrefix(home, x, dll_folders, persistent=True)
    except BaseException:
        if prefix is None and x is not None:
            x.stop()
        for log in sorted(session.glob("*/*.log")) + sorted(session.glob("*.log")):
            print(f"{log.name}:\n{log.read_text(errors='replace')}")
        stop(link)
        raise
    processes = [(process.pid, process_name(process.pid)) for process in x.processes]
    (session / "state.json").write_text(json.dumps({
        "env": prefix.env, "processes": processes,
        "folders": [str(prefix.folder), str(x.runtime)]}))
    (session / "environment").write_text("".join(
        f"export {name}={shlex.quote(prefix.env[name])}\n" for name in SHARED))
    x.screen.close()


def main(argv: list[str]) -> int:
    if len(argv) < 3 or argv[1] not in ("start", "stop") or (argv[1] == "stop" and len(argv) > 3):
        print(f"usage: {argv[0]} start LINK [DLL folder ...] | stop LINK", file=sys.stderr)
        return 2
    link = Path(argv[2])
    if argv[1] == "start":
        start(link, [Path(folder) for folder in argv[3:]])
    else:
        stop(link)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
