#!/usr/bin/env bash
# The box's caption is the program's title as it computes it from the executable's name, as the
# window manager is told it: the program copied under other names, Button4 clicked with the
# mouse, the box's _NET_WM_NAME and WM_NAME read. An empty title stays empty (Qt would put the
# executable's name in place of an empty window title). Run it through tests/x11/with-x11.sh.
#   box-caption.sh path/to/Orvex
set -u
. "$(dirname "$0")/../support/process.sh"
exe=$1
deadline=60
pid=""
folder=$(mktemp -d) || { echo "FAIL: mktemp"; exit 1; }
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

seen=""
await() { # what, then the condition; fails after the deadline with what it last saw
  local what=$1 end=$((SECONDS + deadline))
  shift
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || fail "Orvex exited while awaiting $what; last seen: $seen"
    [ "$SECONDS" -ge "$end" ] && fail "$what did not happen within $deadline s; last seen: $seen"
    sleep 0.1
  done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
managed() { xprop -root _NET_CLIENT_LIST 2>/dev/null | sed 's/.*# //; s/,//g'; }
main="" box=""
main_up() {
  local id
  for id in $(managed); do
    [ "$(xprop -notype -id "$id" WM_NAME 2>/dev/null)" = 'WM_NAME = "Form1"' ] && viewable "$id" &&
      main=$id && return 0
  done
  seen="managed windows: $(managed | tr '\n' ' ')"
  return 1
}
box_up() { # a managed, viewable window transient for the main window
  local id
  for id in $(managed); do
    [ "$((id))" -eq "$((main))" ] && continue
    xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q "# $main\$" && viewable "$id" &&
      box=$id && return 0
  done
  seen="managed windows: $(managed | tr '\n' ' ')"
  return 1
}
box_gone() { ! viewable "$box"; }
active_is() { [ "$(($(xdotool getactivewindow 2>/dev/null || echo 0)))" -eq "$(($1))" ]; }
# A text property as the window manager reads it; one not set reads as empty.
name_of() { # window, property
  xprop -notype -id "$1" "$2" 2>/dev/null | sed -n "s/^$2 = \"\(.*\)\"\$/\1/p"
}

for case in ".hidden:" "ORVEXI.bin:Orvexi" "Orvex:Orvex"; do
  file=${case%%:*} title=${case#*:}
  cp "$exe" "$folder/$file" || fail "copying the program to $folder/$file"
  "$folder/$file" &
  pid=$!
  await "Form1 of '$file' to appear" main_up
  xdotool windowactivate "$main" 2>/dev/null
  await "Form1 of '$file' to be the active window" active_is "$main"
  xdotool mousemove --window "$main" 357 171 click 1 || fail "clicking Button4"
  await "Button4's box to appear ('$file')" box_up
  for property in _NET_WM_NAME WM_NAME; do
    caption=$(name_of "$box" "$property")
    [ "$caption" = "$title" ] ||
      fail "'$file': the box's $property is '$caption', not '$title' ($(xprop -id "$box" "$property"))"
  done
  echo "ok: '$file' gives the box the caption '$title'"
  xdotool windowactivate "$box" 2>/dev/null
  await "the box to be the active window" active_is "$box"
  xdotool key Escape || fail "pressing Escape on the box"
  await "Escape to close the box" box_gone
  kill -TERM "$pid"
  ends_within "$pid" "$deadline" || fail "'$file' did not end within $deadline s of SIGTERM"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "'$file' ended with exit code $status"
done
echo "3 passed, 0 failed"
