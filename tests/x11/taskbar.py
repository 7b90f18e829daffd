#!/usr/bin/python3
# The task list's view of Orvex on an X11 desktop (run it through tests/x11/with-x11.sh):
# libwnck, the library behind several desktop panels' task lists, must list the main window
# alone, whatever secondary windows and boxes are open; the windows' own states must say so
# to any other task list; and a box offers no minimise or maximise. The program is driven
# with the keyboard, as a person would, and closed through its main window (exit code 0).
#   taskbar.py path/to/Orvex
import os
import subprocess
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Wnck", "3.0")
from gi.repository import Gdk, GLib, Wnck  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from polling import await_until  # noqa: E402
from program_end import expect_clean_exit  # noqa: E402

DEADLINE = 60  # seconds for any one thing to happen
exe = sys.argv[1]
Gdk.init([])
screen = Wnck.Screen.get_default()
program = subprocess.Popen([exe])


def fail(message):
    print(f"FAIL: {message}")
    program.kill()
    sys.exit(1)


def pump():
    # The window manager's changes reach libwnck as X events, handled by GLib's loop.
    while GLib.MainContext.default().iteration(False):
        pass
    screen.force_update()


def await_(what, condition):
    """Polls the window manager's state until the condition gives a true value; fails after
    the deadline saying what was awaited and what was last seen."""
    return await_until(what, condition, deadline=DEADLINE, program=program, pump=pump,
                       rest=lambda: time.sleep(0.1), on_exit=fail, on_timeout=fail)


def ours():
    return [w for w in screen.get_windows() if w.get_pid() == program.pid]


def named(name):
    return [w for w in ours() if w.get_name() == name]


def listed():
    return sorted(w.get_name() for w in ours() if not w.is_skip_tasklist())


def xprop(window, prop):
    out = subprocess.run(["xprop", "-id", str(window.get_xid()), prop], capture_output=True,
                         text=True, timeout=DEADLINE).stdout
    return out.split("=", 1)[1].strip() if "=" in out else ""


def active_is(name):
    active = screen.get_active_window()
    seen = active.get_name() if active else "no active window"
    return active is not None and active.get_pid() == program.pid and seen == name, seen


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=DEADLINE)


def activate_main():
    form1 = named("Form1")[0]
    subprocess.run(["xdotool", "windowactivate", str(form1.get_xid())], timeout=DEADLINE)
    await_("Form1 becoming active", lambda: active_is("Form1"))


def count_is(name, n):
    return lambda: (len(named(name)) == n, f"{len(named(name))} windows named {name}")


await_("Form1 on screen and active", lambda: active_is("Form1"))
print("-- at start:", listed())
if listed() != ["Form1"]:
    fail(f"the task list shows {listed()}, not Form1 alone")

# Button1 from the memo: Tab, Return. The new window is active with its button focused.
keys("Tab", "Return")
await_("a first Form2", count_is("Form2", 1))
await_("the first Form2 active", lambda: active_is("Form2"))
# Button3: back to Form1, where Button1 kept the focus; Tab Tab, Return.
activate_main()
keys("Tab", "Tab", "Return")
await_("a second Form2", count_is("Form2", 2))
await_("the second Form2 active", lambda: active_is("Form2"))

print("-- with two secondary windows:", listed())
if listed() != ["Form1"]:
    fail(f"the task list shows {listed()}, not Form1 alone")
for w in named("Form2"):
    states = xprop(w, "_NET_WM_STATE")
    for state in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
        if state not in states:
            fail(f"a Form2 ({w.get_xid():#x}) lacks {state}: _NET_WM_STATE = {states}")
form1_states = xprop(named("Form1")[0], "_NET_WM_STATE")
if "SKIP" in form1_states:
    fail(f"Form1 is kept off the task list: _NET_WM_STATE = {form1_states}")

# Button4: Form1 again (Button3 focused), Tab, Return: the box opens, active.
activate_main()
keys("Tab", "Return")
await_("Button4's box active", lambda: active_is("Orvex"))
box = screen.get_active_window()
print("-- with Button4's box open:", listed())
if listed() != ["Form1"]:
    fail(f"the task list shows {listed()} with the box open, not Form1 alone")
states = xprop(box, "_NET_WM_STATE")
for state in ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"):
    if state not in states:
        fail(f"the box lacks {state}: _NET_WM_STATE = {states}")
# What the box asks of its frame, in the Motif hints (flags, functions, decorations, ...):
# no minimise or maximise among the decorations or the functions, for a window manager that
# honours them. Openbox, which the tests run, takes from the hints only whether a title is
# wanted; what it allows on the box (below) is what its frame offers.
hints = [int(v, 16) for v in xprop(box, "_MOTIF_WM_HINTS").split(",") if v.strip()]
print("-- the box's Motif hints:", [hex(v) for v in hints])
MWM_FLAG_FUNCTIONS, MWM_FLAG_DECORATIONS = 1, 2
MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 0x8, 0x10, 0x20
MWM_DECOR_ALL, MWM_DECOR_TITLE, MWM_DECOR_MINIMIZE, MWM_DECOR_MAXIMIZE = 0x1, 0x8, 0x20, 0x40
if len(hints) < 3 or (hints[0] & (MWM_FLAG_FUNCTIONS | MWM_FLAG_DECORATIONS)) != 3:
    fail(f"the box declares no frame of its own: _MOTIF_WM_HINTS = {hints}")
functions, decorations = hints[1], hints[2]
if functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE) or not functions & MWM_FUNC_CLOSE:
    fail(f"the box's functions are {functions:#x}: not close without minimise and maximise")
if decorations & (MWM_DECOR_ALL | MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE) or \
        not decorations & MWM_DECOR_TITLE:
    fail(f"the box's frame decorations are {decorations:#x}: not a title without minimise "
         "and maximise buttons")
actions = xprop(box, "_NET_WM_ALLOWED_ACTIONS")
print("-- the box's allowed actions:", actions)
if any(a in actions for a in ("_NET_WM_ACTION_MAXIMIZE", "_NET_WM_ACTION_MINIMIZE")) or \
        "_NET_WM_ACTION_CLOSE" not in actions:
    fail(f"the window manager lets the box minimise or maximise, or not close: {actions}")
keys("Escape")
await_("the box gone and Form1 active", lambda: active_is("Form1"))

# A secondary window minimised by its own frame button (the request the button sends): no
# entry appears for it, and nothing is lost. Openbox minimises a window together with the
# windows it is transient for, so the program goes as a whole, and the main window's entry
# brings every window back.
form2 = named("Form2")[0]
subprocess.run(["xdotool", "windowminimize", str(form2.get_xid())], timeout=DEADLINE)
await_("the program minimised as a whole", lambda: (
    all(w.is_minimized() for w in ours()),
    {w.get_name() + hex(w.get_xid()): w.is_minimized() for w in ours()}))
print("-- a Form2 minimised:", listed(),
      {w.get_name() + hex(w.get_xid()): w.is_minimized() for w in ours()})
if listed() != ["Form1"]:
    fail(f"the task list shows {listed()} with a Form2 minimised, not Form1 alone")
activate_main()
await_("every window back on screen", lambda: (
    not any(w.is_minimized() for w in ours()),
    {w.get_name() + hex(w.get_xid()): w.is_minimized() for w in ours()}))
print("-- Form1 activated from its entry: every window back")

# Closing the main window ends the program with every window.
keys("alt+F4")
expect_clean_exit(program, "Alt+F4 on Form1", DEADLINE, fail)
print("1 passed, 0 failed")
