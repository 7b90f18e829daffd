#!/usr/bin/python3
# One desktop's view of Orvex, driven as a person drives it: real keys and clicks through the
# X server (xdotool), what shows read from the window manager's properties, the task list as
# libwnck (the library behind several panels' task lists) reads it, and the screen's pixels.
# Run it through tests/x11/desktop.sh WM, which starts the window manager named in ORVEX_WM.
#   desktop_check.py path/to/Orvex
# Checked, each step awaiting what it needs with a deadline:
# - a push button's pixels change when Tab gives it the keyboard focus, and again when it
#   loses it;
# - every Form2 stays in front of Form1 after a click on Form1's title bar and on its client
#   area (_NET_CLIENT_LIST_STACKING);
# - "Form1" is the task list's only entry with two Form2 and Button4's box open;
# - the box offers close and move, and neither minimise, maximise, fullscreen nor resize;
# - Button4's box comes to stand centred in the work area, frame included, 20 times in a row
#   (2 px);
# - a Form2 minimised on its own is brought back from the task list;
# - Form1 minimised takes its Form2 along, and restored brings them back where they were;
# - Alt+F4 on Form1 ends the program with exit code 0.
# A failed check is reported and the others still run, so that one run gives every figure.
import atexit
import os
import subprocess
import sys
import time

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
gi.require_version("Wnck", "3.0")
from gi.repository import Gdk, GdkX11, GLib, Wnck  # noqa: E402
import numpy  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from polling import await_until  # noqa: E402
from program_end import expect_clean_exit  # noqa: E402

DEADLINE = 60  # seconds for any one thing to happen
BOXES = 20
TOLERANCE = 2  # pixels off the centre a box may be
wm = os.environ.get("ORVEX_WM", "openbox")
exe = sys.argv[1]
shots = os.environ.get("ORVEX_DESKTOP_SHOTS")  # a folder for the focus screenshots, if set

# What a window manager allows on a box whatever the box asks: seen on a bare window asking
# for the same (a dialog of one fixed size, transient for a shown window, Motif functions move
# and close alone). The box is judged on the rest.
OVERRIDES = {
    "icewm": {"_NET_WM_ACTION_FULLSCREEN"},  # icewm 3.3 offers fullscreen on every frame
    "xfwm4": {"_NET_WM_ACTION_FULLSCREEN"},  # so does xfwm4 4.18
    "kwin": {"_NET_WM_ACTION_MINIMIZE"},  # kwin 5.27 minimises a window with its owner
}
# Window managers that offer no minimise on a window that belongs to another (transient for
# it), and why; there a Form2 is not minimised on its own.
NO_MINIMISE_ON_SECONDARY = {
    "xfwm4": "xfwm4 4.18 lists no minimise for a window transient for another",
    "mutter": "mutter 43 lists no minimise for a window transient for another",
}
FORBIDDEN = ["_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
             "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_FULLSCREEN",
             "_NET_WM_ACTION_RESIZE"]

# Form1's layout at scale 1 (the program's own definition): Button1's rectangle in the client
# area, and empty client spots (between the memo and the buttons, right of the buttons).
FORM1_CLIENT = (447, 201)
BUTTON1 = (320, 24, 89, 25)
EMPTY_SPOTS = [(x, y) for x in (300, 430, 442) for y in range(10, 195, 12)]

Gdk.init([])
screen = Wnck.Screen.get_default()
root = Gdk.get_default_root_window()
root_id = root.get_xid()
program = subprocess.Popen([exe])
atexit.register(program.kill)  # whatever ends this check ends the program too
failures = []
started = time.monotonic()


def abort(message):
    print(f"FAIL: {message}")
    if shots:  # the screen as the check gave up, to see why
        save(Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height()),
             "screen-at-failure")
    for f in failures:
        print(f"FAIL (earlier): {f}")
    program.kill()
    sys.exit(1)


def fail(message):
    """A failed check; the run goes on."""
    print(f"FAIL: {message}")
    failures.append(message)


def pump():
    while GLib.MainContext.default().iteration(False):
        pass
    screen.force_update()


def await_(what, condition, soft=False):
    """Polls until the condition gives a true first value; returns its second. Past the
    deadline it fails saying what was awaited and what was last seen: the run ends, or with
    soft, the failure is counted and None returned."""
    return await_until(what, condition, deadline=DEADLINE, program=program, pump=pump,
                       rest=lambda: time.sleep(0.05), on_exit=abort,
                       on_timeout=fail if soft else abort)


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=DEADLINE,
                          check=True).stdout


def prop(xid, name):
    out = run("xprop", *(["-root"] if xid is None else ["-id", str(xid)]), name)
    if "window id #" in out:  # windows: "NAME(WINDOW): window id # 0x..., 0x..."
        return out.split("window id #", 1)[1].strip()
    return out.split("=", 1)[1].strip() if "=" in out else ""


def numbers(xid, name):
    return [int(v, 0) for v in prop(xid, name).split(",") if v.strip()]


def client(xid):
    """The client window's place on the screen, size and whether it is viewable."""
    info = {}
    for line in run("xwininfo", "-id", str(xid)).splitlines():
        key, _, value = line.strip().partition(": ")
        info[key] = value.strip()
    return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
            int(info["Width"]), int(info["Height"]), info["Map State"] == "IsViewable")


def frame(xid):
    """The whole window, its frame included (_NET_FRAME_EXTENTS: left, right, top, bottom)."""
    x, y, w, h, _ = client(xid)
    extents = numbers(xid, "_NET_FRAME_EXTENTS")
    if len(extents) != 4:
        return None
    left, right, top, bottom = extents
    return (x - left, y - top, w + left + right, h + top + bottom)


def at_rest(xid):
    """Whether the window manager's own window around a client window (its top-level
    ancestor) holds the whole client window: not so while a window manager animates the
    window (openbox shrinks and grows the frame as it minimises and restores one), and so again
    once the window stands framed where it will stay."""
    inner, outer = xid, xid
    while True:
        parent = [line for line in run("xwininfo", "-tree", "-id", str(outer)).splitlines()
                  if "Parent window id:" in line][0].split()[3]
        if int(parent, 16) == root_id:
            break
        outer = int(parent, 16)
    cx, cy, cw, ch, viewable = client(inner)
    fx, fy, fw, fh, _ = client(outer)
    return viewable and fx <= cx and fy <= cy and cx + cw <= fx + fw and cy + ch <= fy + fh


def work_area():
    area = numbers(None, "_NET_WORKAREA")
    desktop = (numbers(None, "_NET_CURRENT_DESKTOP") or [0])[0]
    if len(area) >= 4 * (desktop + 1):
        return tuple(area[4 * desktop:4 * desktop + 4])
    # A window manager that publishes no work area (kwin without a panel) leaves the screen.
    return (0, 0, root.get_width(), root.get_height())


def active():
    """The active window, once it also has the keyboard focus (keys go where the X server's
    input focus is, which a window manager may set just after naming the active window)."""
    values = numbers(None, "_NET_ACTIVE_WINDOW")
    window = values[0] if values else 0
    focus = int(run("xdotool", "getwindowfocus", "-f").strip() or 0)
    return window if window and focus == window else 0


def stacking():
    return numbers(None, "_NET_CLIENT_LIST_STACKING")


def states(xid):
    return prop(xid, "_NET_WM_STATE")


def minimised(xid):
    return "_NET_WM_STATE_HIDDEN" in states(xid) or "Iconic" in run("xprop", "-id", str(xid),
                                                                       "WM_STATE")


def shown(xid):
    return client(xid)[4] and not minimised(xid)


def ours():
    return [w for w in screen.get_windows() if w.get_pid() == program.pid]


titles = {}


def title(window):
    """The caption the program gave (libwnck gives the window manager's visible name, which
    kwin makes "Form2 <2>" for a second window of the same caption); a window's caption never
    changes in this program."""
    xid = window.get_xid()
    if xid not in titles:
        value = prop(xid, "_NET_WM_NAME")
        if not value:
            return None  # not named yet
        titles[xid] = value.strip('"')
    return titles[xid]


def named(name):
    return [w.get_xid() for w in ours() if title(w) == name]


def listed():
    return sorted(title(w) for w in ours() if not w.is_skip_tasklist())


def keys(*names):
    run("xdotool", "key", "--clearmodifiers", *names)


def click(x, y):
    run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")


def covered(x, y, rects, margin):
    """Whether a spot is on one of the rectangles or within a margin beside it."""
    return any(rx - margin <= x < rx + rw + margin and ry - margin <= y < ry + rh + margin
               for rx, ry, rw, rh in rects)


def is_active(xid, name):
    now = active()
    return now == xid, f"active and focused window {now:#x}, {name} is {xid:#x}"


def form2_in_front(form1):
    order = stacking()
    form2s = named("Form2")
    behind = [f"{w:#x}" for w in form2s if w in order and order.index(w) < order.index(form1)]
    return not behind and form1 in order, f"stacking {[hex(w) for w in order]}, Form2 behind " \
        f"Form1: {behind}"


def shot(window, rect):
    """The pixels of a rectangle of a window (the root: the screen as it shows)."""
    x, y, w, h = rect
    pixbuf = Gdk.pixbuf_get_from_window(window, x, y, w, h)
    stride, channels = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    data = numpy.frombuffer(pixbuf.get_pixels(), dtype=numpy.uint8)
    data = numpy.pad(data, (0, stride * h - data.size)).reshape(h, stride)
    return pixbuf, data[:, :w * channels].reshape(h, w, channels)[:, :, :3]


def differing(a, b):
    return int(numpy.any(a != b, axis=2).sum())


def save(pixbuf, name):
    if shots:
        os.makedirs(shots, exist_ok=True)
        pixbuf.savev(os.path.join(shots, f"{wm}-{name}.png"), "png", [], [])


print(f"-- {wm}: the work area {work_area()}")
await_("Form1 on screen and active", lambda: (
    len(named("Form1")) == 1 and active() == named("Form1")[0], f"{len(named('Form1'))} Form1"))
form1 = named("Form1")[0]
cx, cy, cw, ch, _ = client(form1)
if (cw, ch) != FORM1_CLIENT:
    abort(f"Form1's client area is {cw}x{ch}, not {FORM1_CLIENT}: not the layout at scale 1")

# A focus you can see: Button1 as the memo has the focus, then focused by Tab, then left by
# Tab for Button2; the pointer is out of the way, so that no hover colours it. Each picture is
# taken once the screen shows what the program drew in its window (a compositing window
# manager fades a new window in), and the screen's pixels are the ones compared.
wx, wy, ww, wh = work_area()
run("xdotool", "mousemove", "--sync", str(wx + ww - 2), str(wy + wh - 2))
bx, by, bw, bh = BUTTON1
own_rect = (bx - 2, by - 2, bw + 4, bh + 4)
rect = (cx + own_rect[0], cy + own_rect[1], own_rect[2], own_rect[3])
window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), form1)


def button1_shown(unlike=None):
    """Button1 on the screen as drawn, and (given a picture) drawn unlike that picture."""
    pixbuf, screen_pixels = shot(root, rect)
    own = shot(window, own_rect)[1]
    off = differing(screen_pixels, own)
    changed = unlike is None or differing(screen_pixels, unlike) > 0
    return off == 0 and changed, (pixbuf, screen_pixels) if off == 0 and changed else \
        f"{off} pixels on the screen differ from the window's own; " \
        f"{'changed' if changed else 'no pixel changed'}"


before_pixbuf, before = await_("Button1 on the screen as Form1 drew it", button1_shown)
keys("Tab")
seen = await_("Button1 drawn differently as Tab gives it the focus",
              lambda: button1_shown(before), soft=True)
focused_pixbuf, focused = seen or (before_pixbuf, before)
taken = differing(before, focused)
keys("Tab")
if seen:
    seen = await_("Button1 drawn differently as Tab takes the focus on to Button2",
                  lambda: button1_shown(focused), soft=True)
left_pixbuf, left = seen or (focused_pixbuf, focused)
lost = differing(focused, left)
print(f"-- focus on Button1: {taken} of {rect[2]}x{rect[3]} pixels change as it takes the focus, "
      f"{lost} as it loses it; {differing(before, left)} differ between before and after")
for pixbuf, name in ((before_pixbuf, "unfocused"), (focused_pixbuf, "focused"),
                     (left_pixbuf, "left")):
    save(pixbuf, name)

# Button1 (Shift+Tab back from Button2) opens a first Form2.
keys("shift+Tab", "Return")
await_("a first Form2 active", lambda: (
    len(named("Form2")) == 1 and active() == named("Form2")[0], f"{len(named('Form2'))} Form2"))


def click_form1(where, spots, margin):
    """A click on Form1 where no Form2 covers it; Form1 becomes active, every Form2 stays in
    front of it."""
    await_(f"every Form2 at rest in its frame before a click on Form1's {where}", lambda: (
        all(at_rest(w) for w in named("Form2")), {hex(w): client(w) for w in named("Form2")}))
    covers = [frame(w) for w in named("Form2")]
    free = [s for s in spots if not covered(*s, [c for c in covers if c], margin)]
    if not free:
        abort(f"every spot of Form1's {where} is under a Form2: Form1 {frame(form1)}, "
              f"Form2 {covers}")
    spot = free[0] if where == "title bar" else free[len(free) // 2]
    click(*spot)
    await_(f"Form1 active after a click on its {where}", lambda: is_active(form1, "Form1"))
    if await_(f"every Form2 in front of Form1 after a click on its {where}",
              lambda: form2_in_front(form1), soft=True) is not None:
        print(f"-- a click on Form1's {where} at {spot}: every Form2 in front")


# The title bar's middle half (its ends hold the frame's buttons and menu), nearest its
# middle line first.
fx, fy, fw, fh = frame(form1)
middle = fy + (cy - fy) // 2
title_spots = sorted(((x, y) for y in range(fy + 2, cy - 1) for x in range(cx + cw // 4, cx + 3 * cw // 4, 8)),
               key=lambda spot: (abs(spot[1] - middle), abs(spot[0] - (cx + cw // 2))))
click_form1("title bar", title_spots, 0)
# Button3 (Tab Tab from Button1, which kept the focus) opens a second Form2.
keys("Tab", "Tab", "Return")
await_("a second Form2 active", lambda: (
    len(named("Form2")) == 2 and active() in named("Form2"), f"{len(named('Form2'))} Form2"))
# Kwin's Breeze frames take clicks a few pixels beside a window's sides and bottom (to resize
# it): the spot keeps away from them.
click_form1("client area", [(cx + x, cy + y) for x, y in EMPTY_SPOTS], 12)

# Button4 (Tab from Button3) opens the box, twenty times in a row.
keys("Tab", "Return")
centred = 0
offsets = []
for n in range(1, BOXES + 1):
    await_(f"box {n} active, framed", lambda: (
        len(named("Orvex")) == 1 and active() == named("Orvex")[0] and
        frame(named("Orvex")[0]) is not None, f"{len(named('Orvex'))} boxes"))
    box = named("Orvex")[0]

    def off_centre():
        bx, by, bw, bh = frame(box)
        wx, wy, ww, wh = work_area()
        dx, dy = round(bx - (wx + (ww - bw) / 2)), round(by - (wy + (wh - bh) / 2))
        where = f"off centre by {dx:+},{dy:+}: frame {bx},{by} {bw}x{bh} in the work area " \
                f"{wx},{wy} {ww}x{wh}"
        return abs(dx) <= TOLERANCE and abs(dy) <= TOLERANCE, (dx, dy, where)

    # A window manager may still be framing the box as it activates it, and the program then
    # places it again: what counts is where it comes to stand.
    centred_now, (_, _, where) = off_centre()
    if not centred_now:
        print(f"-- box {n} as it was activated: {where}")
    placed = await_(f"box {n} centred in the work area, frame included ({TOLERANCE} px)",
                    off_centre, soft=True)
    offsets.append(placed[:2] if placed else off_centre()[1][:2])
    if placed is None:  # the failure is counted; the next boxes would only wait as long again
        keys("Return")
        await_(f"box {n} gone", lambda: (not named("Orvex"), f"{len(named('Orvex'))} boxes"))
        break
    centred += 1
    if n == 1:
        print("-- with two Form2 and the box open, the task list:", listed())
        if listed() != ["Form1"]:
            fail(f"the task list shows {listed()} with two Form2 and the box open")
        allowed = prop(box, "_NET_WM_ALLOWED_ACTIONS").replace(" ", "").split(",")
        print("-- the box asks: type", prop(box, "_NET_WM_WINDOW_TYPE"), "; Motif hints",
              prop(box, "_MOTIF_WM_HINTS"))
        print("-- the box's allowed actions:", ", ".join(a.replace("_NET_WM_ACTION_", "")
                                                         for a in allowed))
        granted = sorted(a for a in FORBIDDEN if a in allowed and a not in OVERRIDES.get(wm, ()))
        for action in sorted(OVERRIDES.get(wm, set()) & set(allowed)):
            print(f"-- {wm} allows {action} on every box, whatever it asks")
        if granted or "_NET_WM_ACTION_CLOSE" not in allowed or "_NET_WM_ACTION_MOVE" not in allowed:
            fail(f"the box allows {granted or 'no close or move'}: {allowed}")
    keys("Return")
    await_(f"box {n} gone, Form1 active", lambda: (
        not named("Orvex") and active() == form1, f"{len(named('Orvex'))} boxes"))
    if n < BOXES:
        keys("space")
print(f"-- boxes centred: {centred} of {BOXES}; offsets {offsets}")

# A Form2 minimised on its own (the request its frame's minimise button makes) must be found
# again: from its own entry in the task list, or else from Form1's entry, clicked while the
# other Form2 is active.
gone, other = named("Form2")
form2_allowed = prop(gone, "_NET_WM_ALLOWED_ACTIONS")
print("-- a Form2's allowed actions:", form2_allowed.replace("_NET_WM_ACTION_", ""))
if "_NET_WM_ACTION_MINIMIZE" not in form2_allowed:
    if wm not in NO_MINIMISE_ON_SECONDARY:
        fail(f"a Form2 cannot be minimised: {form2_allowed}")
    print(f"-- {wm} offers no minimise on a Form2: {NO_MINIMISE_ON_SECONDARY.get(wm)}")
else:
    run("xdotool", "windowminimize", str(gone))
    await_("the Form2 minimised", lambda: (minimised(gone), states(gone)))
    if shown(form1):
        # Minimised on its own, it has an entry of its own until it is restored.
        await_("an entry of its own for the Form2 minimised alone",
               lambda: ("Form2" in listed(), listed()))
    entries = listed()
    print("-- a Form2 minimised, the task list:", entries)
    if "Form2" in entries:
        how = "its own entry"
        run("xdotool", "windowactivate", str(gone))
    else:
        how = "Form1's entry"
        # A task list's click on the active window's entry minimises it: the other Form2, where
        # the window manager left it on screen, is made active first.
        if shown(other):
            ox, oy, ow, oh, _ = client(other)
            click(ox + ow // 2, oy + 8)
            await_("the other Form2 active after a click on it", lambda: is_active(other, "Form2"))
        run("xdotool", "windowactivate", str(form1))
    if await_(f"the minimised Form2 back after a click on {how}", lambda: (
            shown(gone), states(gone)), soft=True) is not None:
        print(f"-- the minimised Form2 came back from {how}")
    else:
        run("xdotool", "windowactivate", str(gone))  # its window-list entry, for the checks after
        await_("the minimised Form2 back on its own activation", lambda: (shown(gone), states(gone)))
    await_("Form1 the only entry again once nothing is minimised",
           lambda: (listed() == ["Form1"], listed()), soft=True)

# Form1 minimised takes its Form2 along; restored, they are back where they were, in front.
run("xdotool", "windowactivate", str(form1))
await_("Form1 active", lambda: is_active(form1, "Form1"))
# Where each window stands once the window manager has done with it: a Form2 restored just
# before may still be growing back out of its minimised state (openbox animates that).
await_("Form1 and every Form2 at rest in their frames", lambda: (
    all(at_rest(w) for w in [form1, *named("Form2")]),
    {hex(w): client(w) for w in [form1, *named("Form2")]}))
places = {w: frame(w) for w in named("Form2")}
run("xdotool", "windowminimize", str(form1))
if await_("Form1 minimised and every Form2 hidden", lambda: (
        minimised(form1) and not any(shown(w) for w in places),
        {hex(w): shown(w) for w in [form1, *places]}), soft=True) is not None:
    print("-- Form1 minimised: every Form2 hidden")
run("xdotool", "windowactivate", str(form1))
if await_("Form1 and every Form2 back in place, Form2 in front", lambda: (
        shown(form1) and all(shown(w) and frame(w) == places[w] for w in places) and
        form2_in_front(form1)[0], {hex(w): (shown(w), frame(w), places[w]) for w in places}),
        soft=True) is not None:
    print("-- Form1 restored: every Form2 back in place, in front")

# Closing the main window ends the program with every window.
await_("Form1 active", lambda: is_active(form1, "Form1"))
keys("alt+F4")
expect_clean_exit(program, "Alt+F4 on Form1", DEADLINE, fail)
print(f"-- {wm}: {time.monotonic() - started:.1f} s")
if failures:
    print(f"{len(failures)} failed:")
    for f in failures:
        print(f"  {f}")
    sys.exit(1)
print("passed")
