"""The screen reader Orca, speaking into a log that the checks read."""

from __future__ import annotations

import re
import shutil
from pathlib import Path

from .processes import Process
from .sessions import Session, environment
from .waits import wait_until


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
