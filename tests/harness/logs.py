"""What a saved log must be, as the checks of both systems read it."""

from __future__ import annotations

import re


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
