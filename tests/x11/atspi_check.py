#!/usr/bin/python3
# What a screen reader reads of Orvex through AT-SPI (run it through atspi.sh): every window a
# frame named by its caption, the text area named and its text readable, the buttons push
# buttons named by their captions, Button4's box a modal alert with its answer, and every focus
# move announced. The buttons are pressed through AT-SPI ("Press", as a screen reader's user
# does), the focus moved with the keyboard. The tree of each window and box is printed as
# this reads it.
#   atspi_check.py path/to/Orvex
import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import atspi_reader as reader  # noqa: E402
from atspi_reader import (DEADLINE, await_, await_focus, child, children,  # noqa: E402
                          describe, descendant, fail, focus_events, gone, press, print_tree,
                          text_of, window)


# Focus moves, as a screen reader hears of them: listened to before the program starts, so
# that the program knows from its first moment that someone listens.
reader.listen_to_focus("object:state-changed:focused", "focus:")


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True, timeout=DEADLINE)


def activate(name):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                         capture_output=True, text=True, timeout=DEADLINE).stdout.split()
    if len(ids) != 1:
        fail(f"not one visible X window named {name}: {ids}")
    subprocess.run(["xdotool", "windowactivate", ids[0]], timeout=DEADLINE)


def is_active(acc):
    return Atspi.StateType.ACTIVE in acc.get_state_set().get_states()


def box(answer):
    """Awaits the box, modal, holding the answer, and gives it."""
    alert = window("alert", "Orvex", lambda w: Atspi.StateType.MODAL in
                   w.get_state_set().get_states(), ", modal")
    texts = []

    # Its labels: the text, and the icon's place, empty in a box without an icon.
    def label_holds_answer():
        texts[:] = [n for r, n in children(alert) if r == "label" and n]
        return answer in texts, texts
    await_(f"the box's label reading {answer!r}", label_holds_answer)
    if texts != [answer]:
        fail(f"the box's labels read {texts}, not {answer!r} alone")
    # A client that takes the box's first label, or reads text through the text interface,
    # finds the answer there.
    first = next((alert.get_child_at_index(i) for i in range(alert.get_child_count())
                  if alert.get_child_at_index(i).get_role_name() == "label"), None)
    if first is None or first.get_name() != answer or text_of(first) != answer:
        fail(f"the box's first label is {first.get_name() if first else None!r} with text "
             f"{text_of(first) if first else None!r}, not {answer!r}: {children(alert)}")
    if not descendant(alert, "push button", "OK"):
        fail(f"the box holds no push button named 'OK': {describe(alert)}")
    return alert


# ---------------------------------------------------------------------------------------------

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
program = reader.program = subprocess.Popen([sys.argv[1]], env=env)

# The main window: a frame named by its caption, the text area named and its text readable,
# the buttons by their captions.
form1 = window("frame", "Form1", is_active, ", active")
await_focus("text", "Memo1", "Form1")
controls = [("text", "Memo1"), ("push button", "Button1"), ("push button", "Button2"),
            ("push button", "Button3"), ("push button", "Button4")]
if children(form1) != controls:
    fail(f"Form1 holds {children(form1)}, not {controls}")
memo = child(form1, "text", "Memo1")
if text_of(memo) != "Memo1":
    fail(f"the text area's text reads {text_of(memo)!r}, not 'Memo1'")
print_tree("Form1", form1)

# Tab from the text area to Button1 and on to Button2.
keys("Tab")
await_focus("push button", "Button1", "Form1")
keys("Tab")
await_focus("push button", "Button2", "Form1")

# Button3 opens a Form2, which focuses its button.
press(child(form1, "push button", "Button3"), "Form1's Button3")
form2 = window("frame", "Form2", is_active, ", active")
await_focus("push button", "Button1", "Form2")
if children(form2) != [("push button", "Button1")]:
    fail(f"Form2 holds {children(form2)}, not its Button1 alone")
print_tree("Form2", form2)

# Back to Form1, where Button2 kept the focus; Tab Tab to Button4, whose box says "真" while
# the Form2 is open. The box's OK takes the focus; Button4 has it again when the box closes.
activate("Form1")
await_focus("push button", "Button2", "Form1")
keys("Tab")
await_focus("push button", "Button3", "Form1")
keys("Tab")
await_focus("push button", "Button4", "Form1")
press(child(form1, "push button", "Button4"), "Form1's Button4 (Form2 open)")
alert = box("真")
await_focus("push button", "OK", "Orvex")
print_tree("Button4's box, Form2 open", alert)
press(descendant(alert, "push button", "OK"), "the box's OK")
gone("alert", "Orvex")
await_focus("push button", "Button4", "Form1")

# Form2's button closes it; Button4 then says "假".
press(child(form2, "push button", "Button1"), "Form2's Button1")
gone("frame", "Form2")
press(child(form1, "push button", "Button4"), "Form1's Button4 (Form2 closed)")
alert = box("假")
print_tree("Button4's box, Form2 closed", alert)
press(descendant(alert, "push button", "OK"), "the box's OK")
gone("alert", "Orvex")

# The text area's text as it changes: Button1 opens a Form2 into the list, Button2 reports it.
press(child(form1, "push button", "Button1"), "Form1's Button1")
window("frame", "Form2")
press(child(form1, "push button", "Button2"), "Form1's Button2")
await_("the text area reading the report", lambda: (text_of(memo) == "Memo1\n真", text_of(memo)))
print_tree("Form1 after Button1 and Button2", form1)

print("-- every focus event seen:")
for kind, role, name, in_window in focus_events:
    print(f"   {kind} {role} {name!r} in {in_window!r}")

reader.end_by_the_session()
