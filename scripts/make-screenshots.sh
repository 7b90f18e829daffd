#!/usr/bin/env bash
# Takes the screenshots of the main window with Button4's message box at scale factors 1 and
# 1.5 that docs/desktops.md shows, on Xvfb with openbox: docs/scale-1.png and docs/scale-1.5.png.
# Needs the test packages (scripts/deps.sh test) and a built Orvex.
#   scripts/make-screenshots.sh [path/to/Orvex]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=$(readlink -f "${1:-build/linux/src/orvex/Orvex}")

shoot() {  # factor, output
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$1 tests/x11/with-x11.sh bash -c '
    set -eu
    exe=$1; factor=$2; out=$3
    window() {  # the first viewable window with this name
      for w in $(xwininfo -root -tree | awk -v n="\"$1\":" "\$2 == n { print \$1 }"); do
        xwininfo -id "$w" | grep -q IsViewable && { echo "$w"; return; }
      done
    }
    wait_window() { for _ in $(seq 100); do id=$(window "$1"); [ -n "$id" ] && return 0; sleep 0.1; done
                    echo "no window $1" >&2; exit 1; }
    # Left, top, right, bottom of a window with its frame, on the root window.
    frame() {
      local x y w h l r t b
      x=$(xwininfo -id "$1" | awk "/Absolute upper-left X/ { print \$4 }")
      y=$(xwininfo -id "$1" | awk "/Absolute upper-left Y/ { print \$4 }")
      w=$(xwininfo -id "$1" | awk "/Width:/ { print \$2 }")
      h=$(xwininfo -id "$1" | awk "/Height:/ { print \$2 }")
      read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
      echo $((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))
    }
    "$exe" & pid=$!
    wait_window Form1; main=$id
    sleep 0.5
    # Button4 sits at 320,159 and is 75 by 25 in the designed client area.
    xdotool mousemove --window "$main" "$(echo "357 * $factor / 1" | bc)" "$(echo "171 * $factor / 1" | bc)" click 1
    wait_window Orvex; box=$id
    xdotool mousemove 0 0
    sleep 0.7
    read -r l1 t1 r1 b1 < <(frame "$main")
    read -r l2 t2 r2 b2 < <(frame "$box")
    l=$(( (l1 < l2 ? l1 : l2) - 12 )); t=$(( (t1 < t2 ? t1 : t2) - 12 ))
    r=$(( (r1 > r2 ? r1 : r2) + 12 )); b=$(( (b1 > b2 ? b1 : b2) + 12 ))
    (( l < 0 )) && l=0; (( t < 0 )) && t=0
    import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$out"
    kill $pid
  ' shoot "$exe" "$1" "$(pwd)/$2"
  echo "$2: $(identify -format '%wx%h' "$2")"
}

shoot 1 docs/scale-1.png
shoot 1.5 docs/scale-1.5.png
