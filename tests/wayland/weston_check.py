#!/usr/bin/python3
# Orvex on a Wayland compositor (run it through weston.sh): it starts, draws its main window,
# publishes its accessibility tree, names its window with the desktop entry's application id,
# frames Button4's box with a caption and a close button but no minimise or maximise, and ends
# with exit code 0 when the session ends (SIGTERM).
# The compositor has no input seat, so nothing here clicks or types: buttons are pressed
# through AT-SPI.
#   weston_check.py path/to/Orvex [screenshot.png [box-screenshot.png]]
import glob
import os
import subprocess
import sys

import gi
import numpy

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import atspi_reader as reader  # noqa: E402
from atspi_reader import (DEADLINE, await_, child, descendant, fail, gone,  # noqa: E402
                          press, print_tree, window)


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
reader.program = program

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


main_shot = {}


def main_window_drawn():
    # Whatever is not the desktop's colour is the program's window, frame included.
    now = screenshot()
    if len(sys.argv) > 2:
        now.save(sys.argv[2])  # what was last seen, for a person to look at
    box = ImageChops.difference(Image.new("RGB", now.size, DESKTOP), now).getbbox()
    if not box:
        return False, "nothing drawn"
    width, height = box[2] - box[0], box[3] - box[1]
    main_shot.update(image=now, area=box)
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

# ---------------------------------------------------------------------------------------------
# The frames. Weston leaves them to the program, and Qt draws the main window's: a title bar
# with minimise, maximise and close at its right end (18 pixels square, 5 apart, 8 from the
# right edge, centred in the 30-pixel bar). Those buttons, cut from the main window as drawn,
# are looked for pixel for pixel in the whole output once Button4's box shows: its close
# button must be there, minimise and maximise must not (a box is dismissed, never minimised
# or maximised).


def places(image, part):
    """Where the part appears in the image, pixel for pixel: the (x, y) of its top left."""
    whole, part = numpy.asarray(image), numpy.asarray(part)
    h, w = part.shape[:2]
    ink_y, ink_x = (numpy.nonzero((part != part[0, 0]).any(axis=2)))
    if not len(ink_y):
        fail("a frame button cut from the main window is blank")
    ay, ax = ink_y[0], ink_x[0]  # anchored on its first pixel that is not background
    ys, xs = numpy.nonzero((whole == part[ay, ax]).all(axis=2))
    found = []
    for y, x in zip(ys - ay, xs - ax):
        if 0 <= y <= whole.shape[0] - h and 0 <= x <= whole.shape[1] - w and \
                (whole[y:y + h, x:x + w] == part).all():
            found.append((int(x), int(y)))
    return found


left, top, right, _ = main_shot["area"]
main_image = main_shot["image"]
close_part = main_image.crop((right - 26, top + 6, right - 8, top + 24))
min_max_part = main_image.crop((right - 72, top + 6, right - 31, top + 24))
main_close, main_min_max = places(main_image, close_part), places(main_image, min_max_part)
if main_close != [(right - 26, top + 6)] or main_min_max != [(right - 72, top + 6)]:
    fail(f"Qt's frame buttons not found once each where Qt draws them on the main window: "
         f"close at {main_close}, minimise and maximise at {main_min_max}")

form1 = window("frame", "Form1")
press(child(form1, "push button", "Button4"), "Form1's Button4")
alert = window("alert", "Orvex")
print_tree("Button4's box", alert)
box_shot = {}


def box_close_drawn():
    now = screenshot()
    box_shot["image"] = now
    elsewhere = [p for p in places(now, close_part) if p not in main_close]
    return bool(elsewhere), f"close buttons at {places(now, close_part)}"


print("-- the box's close button:", await_("the box's frame drawn with a close button",
                                            box_close_drawn))
if len(sys.argv) > 3:
    box_shot["image"].save(sys.argv[3])
extra = [p for p in places(box_shot["image"], min_max_part) if p not in main_min_max]
if extra:
    fail(f"the box's frame offers minimise and maximise (at {extra})")
print("-- the box's frame: a close button, no minimise or maximise")
press(descendant(alert, "push button", "OK"), "the box's OK")
gone("alert", "Orvex")
reader.end_by_the_session()
