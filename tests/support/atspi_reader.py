"""What the tests that read Orvex through AT-SPI share, as a screen reader reads it: waiting
for what shows with a deadline, the program's windows and boxes, texts, and the focus moves.

A test sets `program` to the started program (after registering its focus listener, so the
program knows from its first moment that someone listens), and may add to `on_fail` what must
happen before a failure ends it."""
import signal
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
from polling import await_until  # noqa: E402
from program_end import expect_clean_exit  # noqa: E402

# This libatspi marks get_action_name deprecated without a replacement for it.
warnings.filterwarnings("ignore", "Atspi.Action.get_action_name", DeprecationWarning)

DEADLINE = 60  # seconds for any one thing to happen
program = None
on_fail = []
context = GLib.MainContext.default()


def fail(message):
    print(f"FAIL: {message}")
    for step in on_fail:
        step()
    if program:
        program.kill()
    sys.exit(1)


def await_(what, condition):
    """Pumps the GLib main context (AT-SPI's events and replies arrive through it) until the
    condition gives a true value; fails after the deadline saying what was awaited and what
    was last seen."""
    def pump():
        while context.iteration(False):
            pass

    # Between two looks: until the next event or the tick below.
    return await_until(what, condition, deadline=DEADLINE, program=program, pump=pump,
                       rest=lambda: context.iteration(True), on_exit=fail, on_timeout=fail)


# Wakes the loop above a few times a second, so that it looks at the program even when no
# event comes.
GLib.timeout_add(50, lambda: True)


def guarded(read, default=None):
    """Objects vanish while windows close; a read of a vanished one gives the default."""
    try:
        return read()
    except GLib.Error:
        return default


def states(acc):
    names = ("active", "focused", "modal", "showing")
    state_set = acc.get_state_set()
    return [n for n in names if state_set.contains(getattr(Atspi.StateType, n.upper()))]


def text_of(acc):
    if "Text" not in acc.get_interfaces():
        return None
    return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and guarded(app.get_process_id) == program.pid:
            return app
    return None


def windows():
    """(role, name, object) of each of the program's windows and boxes."""
    app = application()
    if app is None:
        return []
    found = []
    for i in range(app.get_child_count()):
        w = app.get_child_at_index(i)
        if w is not None:  # gone while being read
            found.append((w.get_role_name(), w.get_name(), w))
    return found


def window(role, name, also=lambda w: True, also_what=""):
    """Awaits one window of the role and name (and the further condition) and gives it."""
    found = []

    def seen():
        found[:] = guarded(lambda: [w for r, n, w in windows() if r == role and n == name and
                                    guarded(lambda: also(w), False)], [])
        return len(found) == 1, guarded(lambda: [(r, n, states(w)) for r, n, w in windows()])
    await_(f"one {role} named {name!r}{also_what}", seen)
    return found[0]


def gone(role, name):
    await_(f"the {role} {name!r} gone", lambda: (
        not any(r == role and n == name for r, n, _ in guarded(windows, [])),
        guarded(lambda: [(r, n) for r, n, _ in windows()], [])))


# ---------------------------------------------------------------------------------------------
# Focus moves, as a screen reader hears of them: (kind, role, name, window) of each.

focus_events = []


def window_of(acc):
    while acc is not None and acc.get_role_name() not in ("frame", "alert", "dialog"):
        acc = acc.get_parent()
    return acc.get_name() if acc is not None else None


def on_focus(event):
    if event.type.startswith("object:state-changed:focused") and event.detail1 != 1:
        return
    source = event.source
    seen = guarded(lambda: (source.get_role_name(), source.get_name(), window_of(source)))
    if seen:
        kind = "focus:" if event.type.startswith("focus:") else "state-changed:focused"
        focus_events.append((kind, *seen))


listener = Atspi.EventListener.new(on_focus)


def listen_to_focus(*event_types):
    """Records the focus moves the events of these types tell of, from now on."""
    for event_type in event_types:
        listener.register(event_type)


def await_focus(role, name, in_window):
    """Awaits a focus event for the control in the window, after those already awaited."""
    wanted = (role, name, in_window)

    def seen():
        for i in range(await_focus.next, len(focus_events)):
            if focus_events[i][1:] == wanted:
                print(f"-- focus event: {focus_events[i][0]} {role} {name!r} in {in_window!r}")
                await_focus.next = i + 1
                return True, None
        return False, focus_events[await_focus.next:]
    await_(f"a focus event for the {role} {name!r} in {in_window!r}", seen)


await_focus.next = 0


def describe(acc, depth=0):
    """The object and everything under it, one line each, as a screen reader reads them."""
    line = f"{'  ' * depth}{acc.get_role_name()} {acc.get_name()!r}"
    text = text_of(acc)
    if text is not None:
        line += f" text={text!r}"
    if states(acc):
        line += f" [{', '.join(states(acc))}]"
    lines = [line]
    for i in range(acc.get_child_count()):
        lines += describe(acc.get_child_at_index(i), depth + 1)
    return lines


def print_tree(title, acc):
    print(f"-- {title}:")
    for line in describe(acc):
        print(f"   {line}")


def children(acc):
    return [(c.get_role_name(), c.get_name())
            for c in (acc.get_child_at_index(i) for i in range(acc.get_child_count()))]


def child(acc, role, name):
    for i in range(acc.get_child_count()):
        c = acc.get_child_at_index(i)
        if c.get_role_name() == role and c.get_name() == name:
            return c
    fail(f"no {role} named {name!r} in {acc.get_role_name()} {acc.get_name()!r}: "
         f"{children(acc)}")


def descendant(acc, role, name):
    """The first object of the role and name at any depth under the object."""
    for i in range(acc.get_child_count()):
        c = acc.get_child_at_index(i)
        if c.get_role_name() == role and c.get_name() == name:
            return c
        found = descendant(c, role, name) if c.get_child_count() else None
        if found:
            return found
    return None


# ---------------------------------------------------------------------------------------------
# "Press" through AT-SPI. A button's action runs its handler before it answers, and Button4's
# handler runs the box's loop, so the call is sent without waiting for its answer (Atspi's own
# call would wait); every answer is checked at the end.

session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
a11y_address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                  None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
                                  DEADLINE * 1000, None).unpack()[0]
a11y = Gio.DBusConnection.new_for_address_sync(
    a11y_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
    Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
answers = []  # [what was pressed, its answer or None while none came]


def press(acc, what):
    names = [acc.get_action_name(i) for i in range(acc.get_n_actions())] \
        if "Action" in acc.get_interfaces() else []
    if "Press" not in names:
        fail(f"{what} offers no Press action: {names}")

    entry = [what, None]
    answers.append(entry)

    def answered(connection, result):
        try:
            entry[1] = connection.call_finish(result).unpack()[0]
        except GLib.Error as error:
            entry[1] = error.message

    a11y.call(acc.app.bus_name, acc.path, "org.a11y.atspi.Action", "DoAction",
              GLib.Variant("(i)", (names.index("Press"),)), GLib.VariantType("(b)"),
              Gio.DBusCallFlags.NONE, DEADLINE * 1000, None, answered)
    print(f"-- pressed {what}")


def end_by_the_session():
    """The end of a check: every Press answered, and each succeeded; then the session ends the
    program as when its main window is closed (SIGTERM), and it must end with exit code 0."""
    await_("every Press answered", lambda: (all(a is not None for _, a in answers), answers))
    if not all(a is True for _, a in answers):
        fail(f"a Press failed: {answers}")
    program.send_signal(signal.SIGTERM)
    expect_clean_exit(program, "SIGTERM", DEADLINE, fail)
    print("1 passed, 0 failed")
