#!/usr/bin/env bash
# Runs a command on one of the desktops with-x11.sh provides, as a fresh user's session would
# hold it: a private session bus (dbus-run-session), and a HOME and runtime folder of its own,
# in which the desktop writes its first settings; all of it is removed afterwards.
#   desktop.sh WM COMMAND [ARGS...]     (WM: openbox, icewm, xfwm4, kwin, mutter)
set -u
here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || { echo "usage: $0 WM COMMAND [ARGS...]" >&2; exit 2; }
home=$(mktemp -d /tmp/orvex-desktop.XXXXXX) || exit 1
session=""
cleanup() {
  # What the bus started on demand (a settings daemon, the accessibility bus) may outlive it
  # for a moment: the session's own processes, found by its id, are ended before HOME goes.
  if [ -n "$session" ]; then
    for signal in TERM KILL; do
      pids=$(ps -o pid= -s "$session" | tr -d ' ')
      [ -n "$pids" ] || break
      # shellcheck disable=SC2086
      kill -s "$signal" $pids 2>/dev/null
      for _ in $(seq 100); do [ -z "$(ps -o pid= -s "$session")" ] && break; sleep 0.1; done
    done
  fi
  rm -rf "$home"
}
trap cleanup EXIT
for signal in HUP INT TERM; do
  # shellcheck disable=SC2064
  trap "exit $((128 + $(kill -l $signal)))" "$signal"
done
mkdir -m 0700 "$home/run" || exit 1
wm=$1
shift
# A session of its own (setsid), in the background so that a signal reaches the trap at once.
setsid env -u DBUS_SESSION_BUS_ADDRESS -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
  -u XDG_SESSION_TYPE -u WAYLAND_DISPLAY \
  HOME="$home" XDG_RUNTIME_DIR="$home/run" ORVEX_WM="$wm" QT_QPA_PLATFORM=xcb \
  dbus-run-session -- "$here/with-x11.sh" "$@" <&0 &
session=$!
wait "$session"
