#!/usr/bin/env bash
# Runs the built program on Wayland under sway, headless, where a virtual keyboard types (the
# checker, sway_check.py, walks the keyboard road and reads what shows through AT-SPI on a
# private session bus). wlroots compositors refuse to run as root: sway runs as the
# unprivileged user nobody, with a runtime folder of its own; the checker and the program
# reach its socket from here. sway's configuration binds no key, so every key goes to the
# focused window. If sway has not opened its sockets within the deadline, this fails without
# running the checker.
#   sway.sh path/to/Orvex [screenshot.png]
set -u
here=$(cd "$(dirname "$0")" && pwd)
deadline=60
user=65534  # nobody
runtime=$(mktemp -d /tmp/orvex-sway.XXXXXX) || exit 1
compositor=""
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null && wait "$compositor" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT
cat >"$runtime/config" <<'CONFIG'
output HEADLESS-1 resolution 1024x768 background #336699 solid_color
default_border normal
default_floating_border normal
focus_on_window_activation focus
CONFIG
chmod 0700 "$runtime"
chown -R "$user:$user" "$runtime"
setpriv --reuid="$user" --regid="$user" --clear-groups \
  env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$runtime/config" >"$runtime/sway.log" 2>&1 &
compositor=$!
end=$((SECONDS + deadline))
until display=$(cd "$runtime" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n 1) &&
  [ -n "$display" ] && ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null) && [ -n "$ipc" ]; do
  if ! kill -0 "$compositor" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
    echo "FAIL: sway did not open its sockets within $deadline s; its log:"
    cat "$runtime/sway.log"
    exit 1
  fi
  sleep 0.1
done
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$display SWAYSOCK=$ipc QT_QPA_PLATFORM=wayland
exe=$(realpath "$1")
shot=${2:+$(realpath "$2")}
cd "$runtime" && dbus-run-session -- /usr/bin/python3 "$here/sway_check.py" "$exe" ${shot:+"$shot"}
