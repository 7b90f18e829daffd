#!/usr/bin/env bash
# Runs a command on a private Xvfb server with the openbox window manager, the way a person's
# desktop would host it, then takes the server down again; exits with the command's status.
# The command runs only once the server answers and openbox has taken the screen: if either
# does not happen within the deadline, this fails without running it.
#   with-x11.sh COMMAND [ARGS...]
# ORVEX_XVFB_SCREENS, when set, gives the screen arguments instead (a wider screen, say).
set -u
deadline=60  # seconds for each step of the start-up; generous, for a loaded machine
tmp=$(mktemp -d /tmp/orvex-x11.XXXXXX) || exit 1
xvfb="" wm="" cmd=""
stop() {  # ends a child: TERM, then KILL if it is still there after 10 s
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  stop "$cmd"
  stop "$wm"
  stop "$xvfb"
  rm -rf "$tmp"
}
trap cleanup EXIT
for signal in HUP INT TERM; do
  # shellcheck disable=SC2064
  trap "exit $((128 + $(kill -l $signal)))" "$signal"
done
setup_failed() {  # message, then a log to show
  echo "with-x11: $1" >&2
  [ -s "$2" ] && tail -n 40 "$2" | sed 's/^/  | /' >&2
  exit 1
}

: >"$tmp/display"
# -noreset: an X server resets when its last client leaves, and refuses connections while it
# does; a probe leaving just as the window manager connects would fail the window manager.
# shellcheck disable=SC2086
Xvfb -displayfd 3 ${ORVEX_XVFB_SCREENS:--screen 0 1280x1024x24} -nolisten tcp -noreset \
  3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
# Xvfb writes its display number and a newline once it accepts connections ('read' fails
# until the newline is there).
end=$((SECONDS + deadline))
until IFS= read -r number <"$tmp/display" && [[ $number =~ ^[0-9]+$ ]]; do
  kill -0 "$xvfb" 2>/dev/null || { wait "$xvfb"; setup_failed "Xvfb exited with status $? before giving its display number:" "$tmp/xvfb.log"; }
  [ "$SECONDS" -ge "$end" ] &&
    setup_failed "Xvfb giving its display number did not happen within $deadline s; Xvfb's log:" "$tmp/xvfb.log"
  sleep 0.1
done
export DISPLAY=":$number"
# Clients can connect once the server answers one.
end=$((SECONDS + deadline))
until xprop -root >/dev/null 2>&1; do
  kill -0 "$xvfb" 2>/dev/null || { wait "$xvfb"; setup_failed "Xvfb exited with status $? before answering a client:" "$tmp/xvfb.log"; }
  [ "$SECONDS" -ge "$end" ] &&
    setup_failed "Xvfb answering a client on $DISPLAY did not happen within $deadline s; Xvfb's log:" "$tmp/xvfb.log"
  sleep 0.1
done

openbox >"$tmp/openbox.log" 2>&1 &
wm=$!
# The window manager must have taken the screen before any window maps: openbox names its
# check window on the root (_NET_SUPPORTING_WM_CHECK) once it manages the screen.
end=$((SECONDS + deadline))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # 0x"; do
  kill -0 "$wm" 2>/dev/null || { wait "$wm"; setup_failed "openbox exited with status $? before taking the screen; openbox's log:" "$tmp/openbox.log"; }
  [ "$SECONDS" -ge "$end" ] &&
    setup_failed "openbox taking the screen (_NET_SUPPORTING_WM_CHECK on the root window) did not happen within $deadline s; openbox's log:" "$tmp/openbox.log"
  sleep 0.1
done

# In the background so that a signal reaches the trap at once; stdin is passed on as it is.
"$@" <&0 &
cmd=$!
wait "$cmd"
status=$?
cmd=""
# A command that ran without its window manager or server did not test what it meant to.
if ! kill -0 "$wm" 2>/dev/null; then
  echo "with-x11: openbox exited while the command ran; openbox's log:" >&2
  tail -n 40 "$tmp/openbox.log" | sed 's/^/  | /' >&2
  [ "$status" -eq 0 ] && status=1
fi
if ! kill -0 "$xvfb" 2>/dev/null; then
  echo "with-x11: Xvfb exited while the command ran; Xvfb's log:" >&2
  tail -n 40 "$tmp/xvfb.log" | sed 's/^/  | /' >&2
  [ "$status" -eq 0 ] && status=1
fi
exit $status
