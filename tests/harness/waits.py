"""Every wait is wait_until(predicate, seconds): it polls under a deadline of wall-clock time, so
a loaded machine makes a check slower, never wrong. A check that something does NOT happen is
holds(predicate, seconds), which no event can end sooner: it takes the whole stated time."""

from __future__ import annotations

import time
from typing import Callable, TypeVar

T = TypeVar("T")
POLL_SECONDS = 0.05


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
