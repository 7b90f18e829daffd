#!/usr/bin/env bash
# Starts Orvex on an X server with a window manager (run it through tests/x11/with-x11.sh) and
# checks that its main window and a secondary window carry the program's icon in every size
# it embeds, and that the main window names the program for the desktop (WM_CLASS).
#   icon.sh path/to/Orvex
set -u
exe=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
window() {  # the first viewable window with this name
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v n="\"$1\":" '$2 == n { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return; }
  done
}
wait_window() { for _ in $(seq 100); do w=$(window "$1"); [ -n "$w" ] && return 0; sleep 0.1; done; return 1; }
# The sizes in a window's _NET_WM_ICON, smallest first: "16 32 48 64 128".
icon_sizes() {
  xprop -id "$1" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' |
    sort -t x -n | uniq | tr '\n' ' ' | sed 's/ $//'
}
expected="16x16 32x32 48x48 64x64 128x128"

"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wait_window Form1 || { echo "FAIL: the main window Form1 did not appear"; echo "0 passed, 1 failed"; exit 1; }
main=$w
sleep 0.3
sizes=$(icon_sizes "$main")
[ "$sizes" = "$expected" ] || fail "Form1's _NET_WM_ICON holds '$sizes', expected '$expected'"
class=$(xprop -id "$main" WM_CLASS)
[[ $class == *'"Orvex", "Orvex"'* ]] || fail "Form1's WM_CLASS is $class"

# Button1 (at 320,24 size 89x25 in the client area at scale 1) opens a secondary window.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool mousemove --window "$main" 364 36 click 1
if wait_window Form2; then
  sizes=$(icon_sizes "$w")
  [ "$sizes" = "$expected" ] || fail "Form2's _NET_WM_ICON holds '$sizes', expected '$expected'"
else
  fail "Button1 opened no window Form2"
fi

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
