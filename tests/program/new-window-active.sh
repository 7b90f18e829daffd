#!/usr/bin/env bash
# A newly shown secondary window is the window manager's active window too, so that the keys a
# person presses next go to the window in front of them: under an X window manager with no
# virtual desktop, Alt+F4 right after Button1, right after Button3, and right after Button3
# with an earlier Form2 still open, closes the Form2 just opened and nothing else; the main
# window and the program stay; the Form2 left open stays in front of the main window after a
# click on the main window's client area and on its title bar, and after Button4's box closes
# with Enter and with its OK button; and Alt+F4 on the main window
# at the end ends the program with exit code 0. Everything goes through the X server as a person's hands would (xdotool: the
# pointer moved onto the button, a click, the keys), and what is read is the X server's and the
# window manager's view: the mapped windows and the root window's _NET_ACTIVE_WINDOW, which
# decides what the window manager's Alt+F4 closes.
# Run it through tests/x11/with-x11.sh, which provides the X server and openbox:
#   new-window-active.sh PREFIX PATH/Orvex.exe PATH/orvex-where.exe
set -u
prefix=$1 exe=$2 where=$3
deadline=60 # seconds for each awaited condition; generous, for a loaded machine
program=""
cleanup() {
  [ -n "$program" ] || return 0
  kill "$program" 2>/dev/null
  WINEPREFIX=$prefix timeout -k 5 60 wineserver -k 2>/dev/null
  kill -KILL "$program" 2>/dev/null  # whatever the server's end left, so that the wait ends
  wait "$program" 2>/dev/null
}
trap cleanup EXIT

fail() {
  echo "FAILED: $1" >&2
  exit 1
}

# Waits until the command succeeds; fails saying what was awaited and, from `seen`, what the
# screen last showed.
wait_for() { # what, then the command
  local what=$1 end=$((SECONDS + deadline))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && fail "timed out after $deadline s waiting for $what; last seen: $(seen)"
    sleep 0.1
  done
}

# The windows named so that are on screen, as decimal ids: the window manager's list of the
# windows it manages, read in one request, and then each window on its own. (A search of the
# whole window tree can come back empty when some window goes while it runs, as the program's
# windows do after each step here.)
visible() { # name
  local w info
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# //p' | tr -d ,); do
    info=$(xwininfo -id "$w" 2>/dev/null) || continue
    grep -qxF "xwininfo: Window id: $w \"$1\"" <<<"$info" &&
      grep -q 'Map State: IsViewable' <<<"$info" && echo $((w))
  done | sort -n
}
active() { # the window manager's active window, as a decimal id (0 for none)
  local id
  id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '/window id/ {print $NF}')
  printf '%d' "${id:-0}" 2>/dev/null || echo 0
}
seen() {
  local a
  a=$(active)
  echo "Form1: $(visible Form1 | xargs), Form2s: $(visible Form2 | xargs), active window: $a" \
    "($(xprop -id "$a" WM_NAME 2>/dev/null | cut -d' ' -f3-)), program running: $(kill -0 "$program" 2>/dev/null && echo yes || echo no)${aim:+; $aim}"
}

is_active() { [ "$(active)" = "$1" ]; }
# Whether one window, named by its id, is on screen.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
gone() { ! viewable "$1"; }

# The window manager's frame around a client window: the window under the pointer that
# xdotool names.
frame_of() { # window
  local frame=$1 parent
  while parent=$(xwininfo -tree -id "$frame" | awk '/Parent window id/ {print $4}') &&
    [ -n "$parent" ] && [ "$((parent))" -ne "$((root))" ]; do
    frame=$((parent))
  done
  echo "$frame"
}

# Moves the pointer onto a point of the screen and clicks once it rests there with the window
# under it, uncovered.
click_at() { # what, window, x and y on the screen
  local frame
  frame=$(frame_of "$2")
  xdotool mousemove "$3" "$4" || fail "moving the pointer to $1"
  pointer_on() { xdotool getmouselocation --shell 2>/dev/null | grep -qx "WINDOW=$frame"; }
  wait_for "the pointer to rest on $1, uncovered" pointer_on
  xdotool click 1 || fail "clicking $1"
}

# Clicks a point of Form1's client area (the button's right end, which an open Form2, placed
# over Form1's left part, leaves uncovered).
click_on_form1() { # what, x and y in Form1's client area
  local info x y
  info=$(xwininfo -id "$form1") || fail "reading Form1's place (xwininfo -id $form1)"
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  click_at "$1 with Form1 under it" "$form1" $((x + $2)) $((y + $3))
}

# Clicks the button, awaits the Form2 it opens and the window manager's activating it, presses
# Alt+F4, and checks that exactly that Form2 closed.
open_and_close() { # button, y of its middle in Form1's client area
  local before new
  before=$(visible Form2)
  click_on_form1 "$1" 400 "$2"
  new_form2() {
    new=$(visible Form2 | grep -vxF -e "$before" | head -n 1)
    [ -n "$new" ]
  }
  wait_for "$1 to open a new Form2" new_form2
  wait_for "the window manager to make the new Form2 ($new) its active window" is_active "$new"
  xdotool key alt+F4 || fail "pressing Alt+F4"
  wait_for "Alt+F4 to close the new Form2 ($new)" gone "$new"
  kill -0 "$program" 2>/dev/null || fail "after $1 and Alt+F4 the program ended; $(seen)"
  viewable "$form1" || fail "after $1 and Alt+F4 Form1 is gone; $(seen)"
  local w
  for w in $before; do
    viewable "$w" ||
      fail "after $1 and Alt+F4 the Form2 $w open before is gone (were: $(xargs <<<"$before")); $(seen)"
  done
  echo "ok: $1 then Alt+F4 closed the new Form2 alone"
}

"$(dirname "$0")/without-virtual-desktop.sh" "$prefix" "$exe" &
program=$!
root=$(xwininfo -root | awk '/Window id/ {print $4}') || fail "reading the root window's id"
form1=""
find_form1() {
  kill -0 "$program" 2>/dev/null || fail "the program ended before Form1 appeared"
  form1=$(visible Form1 | head -n 1)
  [ -n "$form1" ] && is_active "$form1"
}
wait_for "Form1 to appear as the active window" find_form1

# Button1 and Button3 of Form1, at 96 dpi: each 89 pixels wide from x 320, at y 24 and 128.
open_and_close Button1 36
open_and_close Button3 140
# With an earlier Form2 open, which stays.
click_on_form1 Button1 400 36
one_open() { [ "$(visible Form2 | wc -l)" -eq 1 ]; }
wait_for "Button1 to open a Form2" one_open
open_and_close Button3 140

# The Form2 still open stays in front of Form1 however Form1 comes forward: a click on its
# bare client area, and a click on its title bar, each while the Form2 is the active window
# (clicked first), read in the window manager's stacking order (bottom to top).
kept=$(visible Form2 | head -n 1)
in_front() { # a Form2
  local order w i=0 below=-1 above=-1
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  for w in $order; do
    [ "$((w))" -eq "$form1" ] && below=$i
    [ "$((w))" -eq "$1" ] && above=$i
    i=$((i + 1))
  done
  [ "$below" -ge 0 ] && [ "$above" -gt "$below" ]
}
activate_kept() {
  local info x y
  info=$(xwininfo -id "$kept") || fail "reading the Form2's place (xwininfo -id $kept)"
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  # A bare spot of its client area, away from its button (168,56 75x25).
  xdotool mousemove $((x + 20)) $((y + 20)) click 1 || fail "clicking the Form2"
  wait_for "the Form2 ($kept) to be the active window after a click on it" is_active "$kept"
}
# The title bar is clicked between the Form2's frame, should it reach over it, and the frame
# buttons at its right end (openbox: minimise, maximise, close).
f1=$(xwininfo -id "$form1") || fail "reading Form1's place"
f2=$(xwininfo -id "$kept") || fail "reading the Form2's place"
f1x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$f1")
f1w=$(awk '/Width:/ {print $NF}' <<<"$f1")
f2x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$f2")
f2w=$(awk '/Width:/ {print $NF}' <<<"$f2")
title_x=$((f2x + f2w + 10 - f1x))
[ "$title_x" -lt 150 ] && title_x=150
[ "$title_x" -le $((f1w - 70)) ] ||
  fail "no bare spot on Form1's title bar beside the Form2 (Form1 at $f1x, $f1w wide; the Form2 at $f2x, $f2w wide)"
for place in "client area:400:110" "title bar:$title_x:-10"; do
  IFS=: read -r name x y <<<"$place"
  activate_kept
  click_on_form1 "Form1's $name" "$x" "$y"
  wait_for "Form1 to be the active window after a click on its $name" is_active "$form1"
  wait_for "the Form2 ($kept) in front of Form1 after a click on Form1's $name" in_front "$kept"
  echo "ok: the Form2 in front of Form1 after a click on Form1's $name"
done

# Button4's box dismissed with Enter and with a click on its OK button, while the Form2
# overlaps Form1 and is the active window before: Form1 is active again once the box has
# closed, and the Form2 stays in front of it. Three rounds each: a fault of the order in which
# the windows come back can show one time in a few.
box="" ok_at="" aim=""
find_box() {
  box=$(visible Orvex | head -n 1)
  [ -n "$box" ] && is_active "$box"
}
box_gone() { gone "$box"; }
find_ok() { # the OK button's middle on the screen, as the program's own windows place it
  local said
  said=$(mktemp) || fail "mktemp"
  ok_at=$(WINEPREFIX=$prefix WINEDEBUG=-all timeout -k 5 60 wine "$where" Orvex OK 2>"$said" |
    tr -d '\r')
  [ -n "$ok_at" ] || aim="orvex-where: $(tr -d '\r' <"$said" | tr '\n' ' ')"
  rm -f "$said"
  [ -n "$ok_at" ]
}
for how in Enter OK; do
  for round in 1 2 3; do
    activate_kept
    click_on_form1 Button4 380 171
    wait_for "Button4's box to open as the active window (round $round)" find_box
    if [ "$how" = Enter ]; then
      xdotool key Return || fail "pressing Enter on the box"
    else
      # Where the OK button is comes from Wine, which learns where the window manager put
      # the box only once it has handled the window manager's answer: the pointer is aimed
      # afresh at each look until it rests on the box, then clicks once.
      box_frame=$(frame_of "$box")
      aim_at_ok() {
        find_ok || return 1
        read -r x y <<<"$ok_at"
        xdotool mousemove "$x" "$y" || fail "moving the pointer to the box's OK button"
        local under
        under=$(xdotool getmouselocation --shell 2>/dev/null | tr '\n' ' ')
        aim="OK at $x,$y (Wine's view); under the pointer: $under; the box's frame $box_frame"
        aim+=" at $(xwininfo -id "$box_frame" 2>/dev/null |
          awk '/Absolute upper-left|Width|Height/ {printf "%s ", $NF}')"
        aim+="; the box $box at $(xwininfo -id "$box" 2>/dev/null |
          awk '/Absolute upper-left|Width|Height|Map State/ {printf "%s ", $NF}')"
        aim+="$(xprop -id "$box" _NET_WM_STATE WM_STATE _NET_FRAME_EXTENTS 2>/dev/null | tr '\n' ' ')"
        grep -q "WINDOW=$box_frame " <<<"$under"
      }
      wait_for "the pointer to rest on the box's OK button, uncovered (orvex-where)" aim_at_ok
      xdotool click 1 || fail "clicking the box's OK button"
      aim=""  # said only of the aim it describes, not of a later wait
    fi
    wait_for "$how to close the box (round $round)" box_gone
    wait_for "Form1 to be the active window after the box closed with $how" is_active "$form1"
    wait_for "the Form2 ($kept) in front of Form1 after the box closed with $how (round $round)" \
      in_front "$kept"
  done
  echo "ok: the Form2 in front of Form1 after the box closed with $how, 3 of 3"
done

# Alt+F4 on the main window ends the program, with exit code 0.
xdotool windowactivate "$form1" || fail "activating Form1"
wait_for "Form1 to be the active window again" is_active "$form1"
xdotool key alt+F4 || fail "pressing Alt+F4 on Form1"
ended() { ! kill -0 "$program" 2>/dev/null; }
wait_for "Alt+F4 on Form1 to end the program" ended
wait "$program"
status=$?
program=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
echo "ok: Alt+F4 on Form1 ended the program with exit code 0"
