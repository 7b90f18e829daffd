#!/usr/bin/python3
# What a real screen reader says about Orvex: Orca runs with its speech going to its debug log
# while the keyboard road runs through the X server (xdotool), and each step must make Orca say
# the window, control or box it reaches, by role and name, and a box's text.
# Run it through tests/x11/desktop.sh (a session bus of its own, openbox).
#   orca_check.py path/to/Orvex
# Orca's debug log is a file Python writes in blocks, so it is given a terminal instead: Python
# writes line by line to a terminal, and every phrase can be read as it is spoken.
import atexit
import os
import re
import subprocess
import sys
import threading
import time
import tty
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from program_end import expect_clean_exit  # noqa: E402

DEADLINE = 60  # seconds for any one thing to happen
exe = sys.argv[1]
spoken = []  # every SPEECH OUTPUT phrase, in order
lock = threading.Lock()
processes = []


def stop_all():
    for p in reversed(processes):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()


atexit.register(stop_all)


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def read_log(fd):
    pending = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            return
        if not chunk:
            return
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            text = line.decode("utf-8", "replace")
            # SPEECH OUTPUT: 'Form1 frame.'{'established': False}
            found = re.search(r"SPEECH OUTPUT: '(.*)' ?\{", text)
            if found:
                with lock:
                    spoken.append(found.group(1).strip().rstrip("."))


master, slave = os.openpty()
tty.setraw(slave)  # the phrases as written, no line endings added
threading.Thread(target=read_log, args=(master,), daemon=True).start()
settings = os.path.join(os.environ["HOME"], "orca")
orca = subprocess.Popen(["orca", "--replace", "-u", settings, f"--debug-file={os.ttyname(slave)}"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
processes.append(orca)
mark = 0


def await_phrases(step, phrases):
    """Waits until Orca has said each phrase (whole, its full stop aside), in order, since the
    last step; prints what it said meanwhile."""
    global mark
    end = time.monotonic() + DEADLINE
    while True:
        with lock:
            said = spoken[mark:]
        at, missing = 0, None
        for phrase in phrases:
            hits = [i for i in range(at, len(said)) if said[i] == phrase]
            if not hits:
                missing = phrase
                break
            at = hits[0] + 1
        if missing is None:
            print(f"-- {step}: " + " | ".join(said[:at]))
            mark += at
            return
        for p in processes:
            if p.poll() is not None:
                fail(f"{p.args[0]} exited ({p.returncode}) awaiting {missing!r} at {step}; "
                     f"Orca said: {said}")
        if time.monotonic() > end:
            fail(f"Orca saying {missing!r} at {step} did not happen within {DEADLINE} s; "
                 f"it said: {said}")
        time.sleep(0.05)


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=DEADLINE)


def activate(caption):
    """A click on a window's task-list entry."""
    subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--name", f"^{caption}$",
                    "windowactivate"], check=True, timeout=DEADLINE)


await_phrases("Orca started", ["Screen reader on"])
program = subprocess.Popen([exe])
processes.append(program)
await_phrases("Orvex started", ["Form1 frame", "Memo1 text"])
# The road: what is pressed (keys, or a window activated from its entry), and what Orca says
# then, in order. One focus move a step: Orca speaks a focus only if it is still there when
# Orca comes to it, so a second key pressed before the first was spoken may rightly leave the
# first unsaid, as it does for a person who presses Shift+Tab twice quickly.
road = [(["Tab"], f"Tab onto {name}", [f"{name} push button"])
        for name in ("Button1", "Button2", "Button3", "Button4")] + [
    (["Tab"], "Tab round to the memo", ["Memo1 text"]),
    (["shift+Tab"], "Shift+Tab back to Button4", ["Button4 push button"]),
    (["shift+Tab"], "Shift+Tab back to Button3", ["Button3 push button"]),
    (["Return"], "Enter on Button3", ["Form2 frame", "Button1 push button"]),
    ("Form1", "Form1 from its task-list entry", ["Form1 frame", "Button3 push button"]),
    (["Tab"], "Tab onto Button4", ["Button4 push button"]),
    (["space"], "Space on Button4", ["alert Orvex", "真", "OK push button"]),
    (["Return"], "Enter on the box", ["Form1 frame", "Button4 push button"]),
    ("Form2", "the Form2 from its window list", ["Form2 frame", "Button1 push button"]),
    (["space"], "Space on the Form2's button, closing it", ["Form1 frame", "Button4 push button"]),
    (["space"], "Space on Button4", ["alert Orvex", "假", "OK push button"]),
    (["Escape"], "Escape on the box", ["Form1 frame", "Button4 push button"]),
    (["shift+Tab"], "Shift+Tab onto Button3", ["Button3 push button"]),
    (["shift+Tab"], "Shift+Tab onto Button2", ["Button2 push button"]),
]
for press, step, phrases in road:
    if isinstance(press, str):
        activate(press)
    else:
        keys(*press)
    await_phrases(step, phrases)
keys("space")
keys("alt+F4")
expect_clean_exit(program, "Alt+F4 on Form1", DEADLINE, fail)
print("passed")
