"""The one way the desktop checks wait: poll a condition until it holds, with a deadline, and
say what was awaited and what was last seen when it does not."""
import time


def await_until(what, condition, *, deadline, program, pump, rest, on_exit, on_timeout):
    """Runs `pump` (the toolkit's pending events), then `condition`, which gives (held, seen),
    until it holds, and returns its `seen`. When the program ends first, `on_exit(message)`;
    past the deadline, `on_timeout(message)`; each may end the run, and when it returns, so
    does this, with None. `rest` waits a little between two looks."""
    end = time.monotonic() + deadline
    while True:
        pump()
        held, seen = condition()
        if held:
            return seen
        if program is not None and program.poll() is not None:
            on_exit(f"Orvex exited ({program.returncode}) while awaiting {what}; last seen: {seen}")
            return None
        if time.monotonic() > end:
            on_timeout(f"{what} did not happen within {deadline} s; last seen: {seen}")
            return None
        rest()
