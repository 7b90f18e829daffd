#!/usr/bin/env bash
# Starts Orvex on an X server with a window manager (run it through tests/x11/with-x11.sh) and
# checks that its main window and a secondary window carry the program's icon in every size
# it embeds, the main window's pixel for pixel as the images are drawn, and that the main
# window names the program for the desktop (WM_CLASS). Each wait polls with a long deadline
# and fails with what it last saw.
#   icon.sh path/to/Orvex
set -u
exe=$1
deadline=60  # seconds for any one thing to happen
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
window() {  # the first viewable window with this name
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk -v n="\"$1\":" '$2 == n { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && { echo "$id"; return; }
  done
}
wait_window() {  # name; leaves the window in $w
  local end=$((SECONDS + deadline))
  until w=$(window "$1"); [ -n "$w" ]; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}
# The sizes in a window's _NET_WM_ICON, smallest first: "16x16 32x32 48x48 64x64 128x128".
icon_sizes() {
  xprop -id "$1" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)):.*/\1x\2/p' |
    sort -t x -n | uniq | tr '\n' ' ' | sed 's/ $//'
}
expected="16x16 32x32 48x48 64x64 128x128"
# Polls a window's icon until it holds the expected sizes; fails with what it last held.
check_icon() {  # window, name
  local sizes end=$((SECONDS + deadline))
  until sizes=$(icon_sizes "$1"); [ "$sizes" = "$expected" ]; do
    if [ "$SECONDS" -ge "$end" ]; then
      fail "$2's _NET_WM_ICON holds '$sizes' after $deadline s, expected '$expected'"
      return
    fi
    sleep 0.1
  done
}

# Whether the window's icon shows the program's images pixel for pixel, each size against its
# PNG image; prints what differs.
icons=$(cd "$(dirname "$0")/../../resources/icon" && pwd)
check_pixels() {  # window, name
  local differs
  differs=$(xprop -notype -f _NET_WM_ICON 32c -id "$1" _NET_WM_ICON |
    /usr/bin/python3 -c '
import sys
from PIL import Image
words = [int(w) for w in sys.stdin.read().split("=", 1)[1].replace(",", " ").split()]
at = 0
while at + 2 <= len(words):
    width, height = words[at], words[at + 1]
    shown = words[at + 2:at + 2 + width * height]
    at += 2 + width * height
    image = Image.open(f"{sys.argv[1]}/orvex-{width}.png").convert("RGBA")
    # Qt keeps pixmaps premultiplied: a colour may come back off by what its alpha rounds away.
    def same(word, rgba):
        r, g, b, a = rgba
        if word >> 24 != a:
            return False
        shown_rgb = (word >> 16 & 255, word >> 8 & 255, word & 255)
        return a == 0 or all(abs(x - y) <= 255 // a + 1 for x, y in zip(shown_rgb, (r, g, b)))
    drawn = list(image.getdata())
    wrong = sum(1 for word, rgba in zip(shown, drawn) if not same(word, rgba))
    if image.size != (width, height) or len(shown) != len(drawn) or wrong:
        print(f"{width}x{height}: {wrong} of {width * height} pixels differ from orvex-{width}.png")
' "$icons" 2>&1)
  [ -z "$differs" ] || fail "$2's icon is not the program's images: $differs"
}

"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
wait_window Form1 ||
  { echo "FAIL: the main window Form1 did not appear within $deadline s"; echo "0 passed, 1 failed"; exit 1; }
main=$w
check_icon "$main" Form1
check_pixels "$main" Form1
# Qt sets WM_CLASS before it maps the window.
class=$(xprop -id "$main" WM_CLASS)
[[ $class == *'"Orvex", "Orvex"'* ]] || fail "Form1's WM_CLASS is $class"

# Button1 (at 320,24 size 89x25 in the client area at scale 1) opens a secondary window.
timeout "$deadline" xdotool windowactivate --sync "$main" >/dev/null 2>&1 ||
  fail "Form1 did not become the active window within $deadline s"
xdotool mousemove --window "$main" 364 36 click 1
if wait_window Form2; then
  check_icon "$w" Form2
else
  fail "Button1 opened no window Form2 within $deadline s"
fi

if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failures" -eq 0 ]
