"""How the desktop checks expect the program to end: gone within the deadline after what ended
it (the main window closed, the session's end), with exit code 0."""
import subprocess


def expect_clean_exit(program, after, deadline, fail):
    """Waits for the program to end after what is named by `after`; reports through `fail`
    when it does not end within the deadline, or ends with another code than 0."""
    try:
        code = program.wait(timeout=deadline)
    except subprocess.TimeoutExpired:
        fail(f"Orvex still running {deadline} s after {after}")
        return
    if code != 0:
        fail(f"Orvex exited with {code} after {after}")
