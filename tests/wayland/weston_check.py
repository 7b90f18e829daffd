#!/usr/bin/python3
# Orvex on a Wayland compositor (run it through weston.sh): it starts, draws its main window,
# publishes its accessibility tree, names its window with the desktop entry's application id,
# and ends with exit code 0 when the session ends (SIGTERM).
# The compositor has no input seat, so nothing here clicks or types.
#   weston_check.py path/to/Orvex [screenshot.png]
import glob
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

DEADLINE = 60  # seconds for any one thing to happen
program = None


def fail(message):
    print(f"FAIL: {message}")
    if program:
        program.kill()
    sys.exit(1)


def await_(what, condition):
    """Polls until the condition gives a true value; fails after the deadline saying what was
    awaited and what was last seen."""
    end = time.monotonic() + DEADLINE
    while True:
        ok, seen = condition()
        if ok:
            return seen
        if program and program.poll() is not None:
            fail(f"Orvex exited ({program.returncode}) while awaiting {what}; last seen: {seen}")
        if time.monotonic() > end:
            fail(f"{what} did not happen within {DEADLINE} s; last seen: {seen}")
        time.sleep(0.1)


def screenshot():
    """The whole output, from weston-screenshooter (which writes into the current folder)."""
    before = set(glob.glob("wayland-screenshot-*.png"))
    subprocess.run(["weston-screenshooter"], timeout=DEADLINE, capture_output=True)
    made = sorted(set(glob.glob("wayland-screenshot-*.png")) - before)
    if not made:
        fail("weston-screenshooter wrote no screenshot")
    image = Image.open(made[-1]).convert("RGB")
    os.remove(made[-1])
    return image


def tree():
    """Orvex's application in the accessibility tree, as (role, name) of its windows with
    their children's, or None."""
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is None or app.get_process_id() != program.pid:
                continue
            windows = []
            for j in range(app.get_child_count()):
                w = app.get_child_at_index(j)
                kids = [(w.get_child_at_index(k).get_role_name(), w.get_child_at_index(k).get_name())
                        for k in range(w.get_child_count())]
                windows.append((w.get_role_name(), w.get_name(), kids))
            return windows
        except GLib.Error:
            return None
    return None


DESKTOP = (0x33, 0x66, 0x99)  # weston.sh's background colour


def desktop_drawn():
    image = screenshot()
    colours = image.getcolors(maxcolors=1 << 16)
    return colours == [(image.width * image.height, DESKTOP)], (
        f"{len(colours) if colours else 'many'} colours")


# The desktop drawn by the shell, the whole output in its one colour, before the program starts.
await_("weston's desktop drawn", desktop_drawn)
# The requests the program sends the compositor, as libwayland logs them (WAYLAND_DEBUG).
protocol_log = open("orvex-protocol.log", "w+")
program = subprocess.Popen([sys.argv[1]], env={**os.environ, "WAYLAND_DEBUG": "1"},
                           stderr=protocol_log)

# As a screen reader reads it: a frame named by its caption, the text area named after the
# control, the buttons by their captions.
expected_window = ("frame", "Form1", [("text", "Memo1"), ("push button", "Button1"),
                                      ("push button", "Button2"), ("push button", "Button3"),
                                      ("push button", "Button4")])


def main_window_published():
    windows = tree()
    return bool(windows) and expected_window in windows, windows


windows = await_(f"the main window in the accessibility tree as {expected_window}",
                 main_window_published)
print("-- accessibility tree:", windows)


def main_window_drawn():
    # Whatever is not the desktop's colour is the program's window, frame included.
    now = screenshot()
    if len(sys.argv) > 2:
        now.save(sys.argv[2])  # what was last seen, for a person to look at
    box = ImageChops.difference(Image.new("RGB", now.size, DESKTOP), now).getbbox()
    if not box:
        return False, "nothing drawn"
    width, height = box[2] - box[0], box[3] - box[1]
    # The client area and the frame Qt draws round it on Wayland (title bar, borders).
    return (447 <= width <= 447 + 60 and 201 <= height <= 201 + 80,
            f"the window's area {width}x{height} at {box[0]},{box[1]}")


print("-- drawn:", await_("the main window (447x201 and its frame) drawn", main_window_drawn))

# A Wayland desktop finds the window's icon and name through the application id: it must be
# the desktop entry's, org.orvex.Orvex.
APP_ID_REQUEST = 'set_app_id("org.orvex.Orvex")'


def app_id_set():
    protocol_log.seek(0)
    ids = [line.strip() for line in protocol_log if ".set_app_id(" in line]
    return any(APP_ID_REQUEST in line for line in ids), ids


print("-- application id:", await_(f"the program's request {APP_ID_REQUEST}", app_id_set))

# The session ends: the program ends as when its main window is closed.
program.send_signal(signal.SIGTERM)
try:
    code = program.wait(timeout=DEADLINE)
except subprocess.TimeoutExpired:
    fail(f"Orvex still running {DEADLINE} s after SIGTERM")
if code != 0:
    fail(f"Orvex exited with {code} after SIGTERM")
print("1 passed, 0 failed")
