#!/usr/bin/python3
# The keyboard road on Wayland (run it through sway.sh): a virtual keyboard (wtype) walks Tab
# round the main window's controls, presses buttons with Enter and Space, opens a Form2 with
# Button3, gets "真" and then, once that Form2 is closed by its own button, "假" from Button4,
# dismisses each box with a key, reports the window list with Button1 and Button2, and closes
# the main window through the compositor (what its close box does): Orvex ends with exit code
# 0. What shows is read through AT-SPI, as a screen reader reads it: the focus moves, the
# boxes' text, the text area's text. The boxes' requests to the compositor (WAYLAND_DEBUG)
# must make them unresizable, so unmaximisable, children of their owner, and framed by sway.
#   sway_check.py path/to/Orvex [screenshot.png]
import io
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import atspi_reader as reader  # noqa: E402
from program_end import expect_clean_exit  # noqa: E402
from atspi_reader import Atspi  # noqa: E402
from PIL import Image  # noqa: E402
from atspi_reader import (DEADLINE, await_, await_focus, fail, gone, guarded,  # noqa: E402
                          text_of, window)

keyboard = None
protocol_log = None


def on_fail():
    if keyboard:
        keyboard.kill()
    if protocol_log:
        # What the program wrote besides the protocol, its last lines.
        protocol_log.seek(0)
        said = [line for line in protocol_log if not re.match(r"\[\s*\d+\.\d+\]", line)]
        print("-- the program's standard error (last 40 lines, protocol left out):")
        print("".join(said[-40:]), end="")


reader.on_fail.append(on_fail)
# Focus moves, listened to before the program starts.
reader.listen_to_focus("object:state-changed:focused")

# ---------------------------------------------------------------------------------------------
# The keyboard and the compositor.


def key(name, shift=False):
    args = ["wtype"] + (["-M", "shift"] if shift else []) + ["-k", name] + \
        (["-m", "shift"] if shift else [])
    subprocess.run(args, check=True, timeout=DEADLINE)


def sway(command):
    """A command to the compositor, as its user gives it (focus a window, close it)."""
    answer = subprocess.run(["swaymsg", "-r", command], capture_output=True, text=True,
                            timeout=DEADLINE)
    replies = json.loads(answer.stdout or "[]")
    if answer.returncode != 0 or not all(r.get("success") for r in replies):
        fail(f"swaymsg {command!r} answered {answer.stdout.strip()} {answer.stderr.strip()}")


def focus_window(title):
    sway(f'[title="^{title}$"] focus')


def content_rect(title):
    """The window's content on the output, as sway places it: (x, y, width, height)."""
    tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], capture_output=True,
                                     text=True, timeout=DEADLINE).stdout)
    nodes = [tree]
    while nodes:
        node = nodes.pop()
        if node.get("name") == title and node.get("pid") == program.pid:
            r, w = node["rect"], node["window_rect"]
            return r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]
        nodes += node.get("nodes", []) + node.get("floating_nodes", [])
    fail(f"sway has no window {title!r} of the program")


def shown_pixels(window_title, control):
    """The control's pixels as the output shows them (grim), placed by its window's content
    rectangle and its own extents within the window (AT-SPI)."""
    wx, wy, _, _ = content_rect(window_title)
    e = control.get_extents(Atspi.CoordType.WINDOW)
    shot = subprocess.run(["grim", "-g", f"{wx + e.x},{wy + e.y} {e.width}x{e.height}", "-"],
                          capture_output=True, check=True, timeout=DEADLINE).stdout
    return Image.open(io.BytesIO(shot)).convert("RGB").tobytes()


def box(answer):
    """Awaits Button4's box holding the answer, and gives its text."""
    alert = window("alert", "Orvex")
    texts = []

    def reads_answer():
        texts[:] = guarded(lambda: [c.get_name() for c in
                                    (alert.get_child_at_index(i)
                                     for i in range(alert.get_child_count()))
                                    if c.get_role_name() == "label" and c.get_name()], [])
        return texts == [answer], texts
    await_(f"the box reading {answer!r}", reads_answer)
    print(f"-- box: {texts}")


# The requests that made the box's window, from the protocol log: those sent to the newest
# xdg_toplevel that was given the program's title, the box's caption, and to the decoration
# object made for it (as "decoration.<request>").
def box_requests():
    protocol_log.seek(0)
    made, decorations, box_id = {}, {}, None
    for line in protocol_log:
        m = re.search(r"-> (\w+@\d+)\.(\w+)\((.*)\)", line)
        if not m:
            continue
        obj, request, args = m.groups()
        new = re.match(r"new id (xdg_toplevel@\d+)", args)
        decoration = re.match(r"new id (zxdg_toplevel_decoration_v1@\d+), (xdg_toplevel@\d+)", args)
        if request == "get_toplevel" and new:
            made[new.group(1)] = []
        elif request == "get_toplevel_decoration" and decoration:
            decorations[decoration.group(1)] = decoration.group(2)
        elif obj in decorations and decorations[obj] in made:
            made[decorations[obj]].append(("decoration." + request, args))
        elif obj in made:
            made[obj].append((request, args))
            if request == "set_title" and args == '"Orvex"':
                box_id = obj
    return made.get(box_id, [])


def expect_box_unresizable_and_owned():
    def seen():
        requests = box_requests()
        last = {request: args for request, args in requests}
        fixed = "set_min_size" in last and last["set_min_size"] == last.get("set_max_size") \
            and last["set_min_size"] != "0, 0"
        owned = last.get("set_parent", "nil") != "nil"
        # Framed by the compositor as the other windows are: a decoration object, and no
        # request to draw its frame itself (mode 1, client side).
        framed = any(request.startswith("decoration.") for request, _ in requests) \
            and last.get("decoration.set_mode") != "1"
        return fixed and owned and framed, requests
    print("-- the box's requests:", await_("the box's window asking for one size (min = max), "
                                           "its owner as parent and the compositor's frame",
                                           seen))


# ---------------------------------------------------------------------------------------------

# One keyboard stays on the seat throughout, so that the seat's keyboard does not come and go
# between the keys typed.
keyboard = subprocess.Popen(["wtype", "-s", str(3600 * 1000), ""])
protocol_log = open("orvex-protocol.log", "w+")
program = reader.program = subprocess.Popen(
    [sys.argv[1]], stderr=protocol_log,
    env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", WAYLAND_DEBUG="1"))

form1 = window("frame", "Form1")
await_focus("text", "Memo1", "Form1")

# Tab round the controls and back, Shift+Tab the other way. The button with the focus shows
# it on the output, and stops showing it when the focus moves on.
buttons = {c.get_name(): c for c in (form1.get_child_at_index(i)
                                     for i in range(form1.get_child_count()))
           if c.get_role_name() == "push button"}
unfocused = shown_pixels("Form1", buttons["Button1"])
for name in ["Button1", "Button2", "Button3", "Button4"]:
    key("Tab")
    await_focus("push button", name, "Form1")
    if name == "Button1":
        await_("Button1 looking otherwise on the output once it has the focus",
               lambda: (shown_pixels("Form1", buttons["Button1"]) != unfocused, "unchanged"))
    if name == "Button2":
        await_("Button1 looking as before once Button2 has the focus",
               lambda: (shown_pixels("Form1", buttons["Button1"]) == unfocused, "changed"))
print("-- the focused button is shown on the output")
key("Tab")
await_focus("text", "Memo1", "Form1")
key("Tab", shift=True)
await_focus("push button", "Button4", "Form1")
key("Tab", shift=True)
await_focus("push button", "Button3", "Form1")

# Enter on Button3 opens a Form2, whose button takes the focus.
key("Return")
window("frame", "Form2")
await_focus("push button", "Button1", "Form2")

# Back to Form1 (Button3 has the focus again); Space on Button4 says "真", Enter dismisses.
focus_window("Form1")
await_focus("push button", "Button3", "Form1")
key("Tab")
await_focus("push button", "Button4", "Form1")
key("space")
box("真")
await_focus("push button", "OK", "Orvex")
expect_box_unresizable_and_owned()
if len(sys.argv) > 2:
    subprocess.run(["grim", sys.argv[2]], check=True, timeout=DEADLINE)
key("Return")
gone("alert", "Orvex")
await_focus("push button", "Button4", "Form1")

# Form2's own button, by the keyboard, closes it; then Button4 says "假", Escape dismisses.
focus_window("Form2")
await_focus("push button", "Button1", "Form2")
key("space")
gone("frame", "Form2")
focus_window("Form1")
await_focus("push button", "Button4", "Form1")
key("Return")
box("假")
key("Escape")
gone("alert", "Orvex")
await_focus("push button", "Button4", "Form1")

# Button1 opens a Form2 into the list; Button2 reports it in the text area.
for name in ["Button3", "Button2", "Button1"]:
    key("Tab", shift=True)
    await_focus("push button", name, "Form1")
key("space")
window("frame", "Form2")
await_focus("push button", "Button1", "Form2")
focus_window("Form1")
await_focus("push button", "Button1", "Form1")
key("Tab")
await_focus("push button", "Button2", "Form1")
key("Return")
memo = [c for c in (form1.get_child_at_index(i) for i in range(form1.get_child_count()))
        if c.get_role_name() == "text"][0]
print("-- text area:", repr(await_("the text area reading 'Memo1', then '真'",
                                   lambda: (text_of(memo) == "Memo1\n真", text_of(memo)))))

# The main window closed as its close box does: the program ends, the open Form2 with it.
focus_window("Form1")
sway('[title="^Form1$"] kill')
expect_clean_exit(program, "its main window was closed", DEADLINE, fail)
keyboard.kill()
print("1 passed, 0 failed")
