#!/usr/bin/env bash
# Starts the built program as a person would, on an X server with a window manager (run it
# through tests/x11/with-x11.sh), and walks a short road with the mouse and keyboard,
# reading what the windows say through the clipboard.
#   smoke.sh path/to/Orvex
set -u
exe=$1
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; echo "0 passed, 1 failed"; exit 1; }
step() { echo "-- $*"; }

# Visible windows with exactly this name. (Read with xwininfo: an early 'xdotool search' can
# keep a window that is just being mapped from ever being shown under openbox.)
windows() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v n="\"$1\":" '$2 == n { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && echo "$id"
  done
}
count() { windows "$1" | wc -l; }
wait_count() {  # name, expected count
  for _ in $(seq 50); do [ "$(count "$1")" -eq "$2" ] && return 0; sleep 0.1; done
  fail "expected $2 visible window(s) named '$1', saw $(count "$1")"
}
click() {  # window, x, y in client coordinates
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
# Copies the open box with Ctrl+C into $copied, then dismisses it with Escape.
read_box() {
  local box=""
  for _ in $(seq 50); do box=$(windows "$title" | head -1); [ -n "$box" ] && break; sleep 0.1; done
  [ -n "$box" ] || fail "no box captioned '$title' appeared"
  printf '' | xclip -selection clipboard
  xdotool windowactivate --sync "$box" 2>/dev/null || true
  xdotool key ctrl+c
  sleep 0.3
  copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
  xdotool key Escape
  for _ in $(seq 50); do [ -z "$(windows "$title")" ] && return 0; sleep 0.1; done
  fail "the box did not go away on Escape"
}
expect_box() {  # expected text
  local rule=---------------------------
  read_box
  [ "$copied" = "$(printf '%s\n%s\n%s\n%s\n%s\nOK   \n%s' $rule "$title" $rule "$1" $rule $rule)" ] ||
    fail "box said: $copied"
}

title=$(basename "$exe"); title=${title%%.*}; title=${title:0:1}$(echo "${title:1}" | tr '[:upper:]' '[:lower:]')

"$exe" &
pid=$!
main=""
for _ in $(seq 100); do main=$(windows Form1 | head -1); [ -n "$main" ] && break; sleep 0.1; done
[ -n "$main" ] || fail "the main window Form1 did not appear"
sleep 0.3

step "Button4 before anything: 假"
click "$main" 357 171; expect_box "假"

step "Button3 opens a Form2; Button4 says 真"
click "$main" 364 140; wait_count Form2 1
click "$main" 357 171; expect_box "真"

step "Alt+F4 closes it; Button4 says 假"
second=$(windows Form2 | head -1)
xdotool windowactivate --sync "$second"; xdotool key alt+F4; wait_count Form2 0
click "$main" 357 171; expect_box "假"

step "Button1 twice, close one by its close box; Button2 reports both entries"
click "$main" 364 36; wait_count Form2 1
click "$main" 364 36; wait_count Form2 2
listed=$(windows Form2 | head -1)
xdotool windowactivate --sync "$listed"
x=$(xwininfo -id "$listed" | awk '/Absolute upper-left X/ { print $4 }')
y=$(xwininfo -id "$listed" | awk '/Absolute upper-left Y/ { print $4 }')
width=$(xwininfo -id "$listed" | awk '/Width:/ { print $2 }')
read -r _left right top _bottom <<<"$(xprop -id "$listed" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
# The close box sits at the right end of the title bar.
xdotool mousemove $((x + width + right - 10)) $((y - top / 2)) click 1
wait_count Form2 1
click "$main" 364 76
click "$main" 140 100
xdotool key ctrl+a ctrl+c
sleep 0.3
memo=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
[ "$memo" = "$(printf 'Memo1\n真\n真')" ] || fail "memo holds: $memo"

step "The open window belongs to the main window: in front of it, and hidden while it is minimised"
form2=$(windows Form2 | head -1)
xprop -id "$form2" WM_TRANSIENT_FOR; echo "main $main"
click "$main" 140 100
sleep 0.3
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
above=""
for id in $stacking; do
  [ $((id)) -eq $((main)) ] && above=main
  [ $((id)) -eq $((form2)) ] && [ "$above" = main ] && above=form2
done
[ "$above" = form2 ] || fail "Form2 went behind the main window when the main window was clicked"
xdotool windowminimize "$main"
wait_count Form1 0
wait_count Form2 0
xdotool windowactivate "$main" 2>/dev/null || true
wait_count Form1 1
wait_count Form2 1

step "Closing the main window takes the open window with it; exit code 0"
xdotool windowactivate --sync "$main"; xdotool key alt+F4
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after its main window closed"
wait "$pid"; code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
[ "$(count Form2)" -eq 0 ] || fail "a secondary window outlived the program"
echo "1 passed, 0 failed"
