#!/usr/bin/env bash
# Runs the built program on Wayland: a headless weston compositor (pixman rendering, so that
# it draws), Qt's wayland platform, a private session bus for the accessibility tree. The
# checker (weston_check.py) starts the program, sees it draw its main window and publish its
# tree, and ends it. The compositor runs only once its socket is there; if that does not
# happen within the deadline, this fails without running the checker.
#   weston.sh path/to/Orvex [screenshot.png [box-screenshot.png]]
set -u
here=$(cd "$(dirname "$0")" && pwd)
deadline=60
runtime=$(mktemp -d /tmp/orvex-wayland.XXXXXX) || exit 1
chmod 0700 "$runtime"
compositor=""
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
# A plain desktop: one colour (0x336699), no panel, no fade-in; --debug lets
# weston-screenshooter take screenshots.
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0

[shell]
startup-animation=none
background-color=0xff336699
panel-position=none
INI
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
  --socket=wayland-orvex --config="$runtime/weston.ini" --debug >"$runtime/weston.log" 2>&1 &
compositor=$!
end=$((SECONDS + deadline))
until [ -S "$runtime/wayland-orvex" ]; do
  if ! kill -0 "$compositor" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
    echo "FAIL: weston did not open its socket within $deadline s; its log:"
    cat "$runtime/weston.log"
    exit 1
  fi
  sleep 0.1
done
export WAYLAND_DISPLAY=wayland-orvex QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exe=$(realpath "$1")
shot=${2:+$(realpath "$2")}
box_shot=${3:+$(realpath "$3")}
cd "$runtime" && dbus-run-session -- /usr/bin/python3 "$here/weston_check.py" "$exe" \
  ${shot:+"$shot"} ${box_shot:+"$box_shot"}
