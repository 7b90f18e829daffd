#!/usr/bin/env bash
# Starts the built program as a person would, on an X server with a window manager (run it
# through tests/x11/with-x11.sh), and walks a short road with the mouse and keyboard,
# reading what the windows say through the clipboard. Every wait polls for what it needs
# with a long deadline (a loaded machine is slow, not wrong) and fails naming what it awaited
# and what it last saw.
#   smoke.sh path/to/Orvex
set -u
exe=$1
deadline=60  # seconds for any one thing to happen
title=Orvex  # the program's caption, on its boxes
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }
step() { echo "-- $*"; }

# Runs a condition until it holds; after $deadline seconds fails with what was awaited and
# what the condition last saw (it leaves that in $seen). Fails at once if Orvex has exited.
seen=""
await() {  # what is awaited, then the condition
  local what=$1 end=$((SECONDS + deadline))
  shift
  seen=""
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      "$@" && return 0
      wait "$pid"
      fail "Orvex exited (status $?) while awaiting: $what; last seen: $seen"
    fi
    [ "$SECONDS" -ge "$end" ] && fail "$what did not happen within $deadline s; last seen: $seen"
    sleep 0.1
  done
}
same_window() { [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] && [ $(($1)) -eq $(($2)) ]; }
hex() { [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] && printf '0x%x' "$(($1))" || printf '%s' "${1:-nothing}"; }

# Visible windows with exactly this name. (Read with xwininfo: an early 'xdotool search' can
# keep a window that is just being mapped from ever being shown under openbox.)
windows() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v n="\"$1\":" '$2 == n { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && echo "$id"
  done
}
count() { windows "$1" | wc -l; }
count_is() { seen="$(count "$1") visible"; [ "$seen" = "$2 visible" ]; }
wait_count() { await "the number of visible windows named '$1' becoming $2" count_is "$1" "$2"; }
first_window() { found=$(windows "$1" | head -1); seen="no visible window named '$1'"; [ -n "$found" ]; }
active_is() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null)
  seen="the active window is $(hex "$active")"
  same_window "$active" "$1"
}
activate() {  # window, then a name for it
  xdotool windowactivate "$1" 2>/dev/null
  await "$2 ($1) becoming the active window" active_is "$1"
}
click() {  # window, x, y in client coordinates
  activate "$1" "the window to click"
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
# The clipboard is first given a value of this run's own, seen back, so that a copy that
# does not happen cannot pass for one with a stale value.
clipboard() { timeout "$deadline" xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
clipboard_is() { seen="the clipboard holds '$(clipboard)'"; [ "$seen" = "the clipboard holds '$1'" ]; }
clipboard_changed() { copied=$(clipboard); seen="the clipboard holds '$copied'"; [ -n "$copied" ] && [ "$copied" != "$marker" ]; }
mark_clipboard() {
  marker="orvex-smoke-marker-$RANDOM$RANDOM"
  printf '%s' "$marker" | xclip -selection clipboard >/dev/null 2>&1
  await "the clipboard taking the marker '$marker' from xclip" clipboard_is "$marker"
}
copy() {  # the keys that copy; leaves what was copied in $copied
  mark_clipboard
  # shellcheck disable=SC2068
  xdotool key $@
  await "a copy with $* reaching the clipboard" clipboard_changed
}
# Copies the open box with Ctrl+C into $copied, then dismisses it with Escape.
read_box() {
  await "a box captioned '$title' appearing" first_window "$title"
  local box=$found
  activate "$box" "the box"
  copy ctrl+c
  xdotool key Escape
  wait_count "$title" 0
}
expect_box() {  # expected text
  local rule=---------------------------
  read_box
  [ "$copied" = "$(printf '%s\n%s\n%s\n%s\n%s\nOK   \n%s' $rule "$title" $rule "$1" $rule $rule)" ] ||
    fail "box said: $copied"
}
# Whether Form2 ($form2) is above the main window in the window manager's stacking order.
form2_above_main() {
  local stacking id above=""
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  seen="stacking (bottom to top) $stacking; main $main, Form2 $form2"
  for id in $stacking; do
    same_window "$id" "$main" && above=main
    same_window "$id" "$form2" && [ "$above" = main ] && above=form2
  done
  [ "$above" = form2 ]
}
exited() { seen="still running; visible windows: Form1 $(count Form1), Form2 $(count Form2)"; ! kill -0 "$pid" 2>/dev/null; }

"$exe" &
pid=$!
await "the main window Form1 appearing" first_window Form1
main=$found
activate "$main" "the main window"

step "Button4 before anything: 假"
click "$main" 357 171; expect_box "假"

step "The keypad's Enter clicks the focused button (the focus came back to Button4)"
xdotool key KP_Enter || fail "pressing the keypad's Enter"; expect_box "假"

step "Button3 opens a Form2; Button4 says 真"
click "$main" 364 140; wait_count Form2 1
click "$main" 357 171; expect_box "真"

step "Alt+F4 closes it; Button4 says 假"
second=$(windows Form2 | head -1)
activate "$second" "Form2"; xdotool key alt+F4; wait_count Form2 0
click "$main" 357 171; expect_box "假"

step "Button1 twice, close one by its close box; Button2 reports both entries"
click "$main" 364 36; wait_count Form2 1
click "$main" 364 36; wait_count Form2 2
listed=$(windows Form2 | head -1)
activate "$listed" "the Form2 to close"
x=$(xwininfo -id "$listed" | awk '/Absolute upper-left X/ { print $4 }')
y=$(xwininfo -id "$listed" | awk '/Absolute upper-left Y/ { print $4 }')
width=$(xwininfo -id "$listed" | awk '/Width:/ { print $2 }')
read -r _left right top _bottom <<<"$(xprop -id "$listed" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
# The close box sits at the right end of the title bar.
xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) click 1
wait_count Form2 1
click "$main" 364 76
click "$main" 140 100
copy ctrl+a ctrl+c
[ "$copied" = "$(printf 'Memo1\n真\n真')" ] || fail "memo holds: $copied"

step "The open window belongs to the main window: transient for it, in front of it, and hidden while it is minimised"
form2=$(windows Form2 | head -1)
owner=$(xprop -id "$form2" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
same_window "$owner" "$main" ||
  fail "Form2 ($form2) is transient for $(hex "$owner"), not for the main window ($main)"
# Form2 is made active first, so that bringing the main window forward is a change; the
# stacking is read once the main window is known to be active (openbox has raised it).
activate "$form2" "Form2"
click "$main" 140 100
await "Form2 staying in front of the main window when the main window was clicked" form2_above_main
xdotool windowminimize "$main"
wait_count Form1 0
wait_count Form2 0
xdotool windowactivate "$main" 2>/dev/null || true
wait_count Form1 1
wait_count Form2 1

step "Closing the main window with a secondary window open ends the program; exit code 0"
[ "$(count Form2)" -eq 1 ] || fail "expected the Form2 to be open before closing the main window, saw $(count Form2)"
activate "$main" "the main window"; xdotool key alt+F4
await "Orvex exiting after Alt+F4 on its main window" exited
wait "$pid"; code=$?
pid=""
[ "$code" -eq 0 ] || fail "exit code $code"
echo "1 passed, 0 failed"
