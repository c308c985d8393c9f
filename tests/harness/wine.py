"""Wine prefixes of their own, for the Windows programs on an X session's display."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path
from typing import Iterable, Optional

from .processes import Process
from .sessions import Session, environment, short_folder


def windows_path(path: Path) -> str:
    """The path as the Windows programs see it, through Wine's drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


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
