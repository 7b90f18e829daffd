#!/usr/bin/env bash
# Runs a command on a private Xvfb server with a window manager, the way a person's desktop
# would host it, then takes the server down again; exits with the command's status.
# The command runs only once the server answers and the window manager has taken the screen
# (and its task list, where it has one, holds its place): if any of it does not happen within
# the deadline, this fails without running it.
#   with-x11.sh COMMAND [ARGS...]
# ORVEX_XVFB_SCREENS, when set, gives the screen arguments instead (a wider screen, say).
# ORVEX_WM picks the desktop: openbox (the default); icewm (with its own taskbar); xfwm4 (with
# xfce4-panel and its task list); kwin (kwin_x11, Breeze frames); mutter (on X11). All but
# openbox want a session bus (run this inside dbus-run-session) and write settings in HOME.
set -u
deadline=60  # seconds for each step of the start-up; generous, for a loaded machine
tmp=$(mktemp -d /tmp/orvex-x11.XXXXXX) || exit 1
xvfb="" wm="" panel_pid="" cmd=""
stop() {  # ends a child: TERM, then KILL if it is still there after 10 s
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
cleanup() {
  stop "$cmd"
  stop "$panel_pid"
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

# Services the session bus starts on demand (the accessibility bus, the desktops' settings and
# key daemons) must find the display too; without it they fail, and whoever asked waits for
# the bus's time-out.
if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  timeout "$deadline" dbus-update-activation-environment DISPLAY ||
    setup_failed "giving the session bus the display failed" /dev/null
fi

wm_name=${ORVEX_WM:-openbox}
panel=""  # the task list's program, where it is not the window manager itself
case $wm_name in
  openbox) wm_cmd=(openbox) ;;
  icewm) wm_cmd=(icewm) ;;
  xfwm4) wm_cmd=(xfwm4 --compositor=off) panel=xfce4-panel ;;
  # Without compositing, as on a machine without 3D: its frames come from the Breeze style.
  kwin) wm_cmd=(env KWIN_COMPOSE=N kwin_x11) ;;
  mutter) wm_cmd=(mutter --x11 --replace --sm-disable) ;;
  *) echo "with-x11: unknown ORVEX_WM '$wm_name' (openbox, icewm, xfwm4, kwin, mutter)" >&2; exit 2 ;;
esac
"${wm_cmd[@]}" >"$tmp/wm.log" 2>&1 &
wm=$!
# The window manager must have taken the screen before any window maps: it names its check
# window on the root (_NET_SUPPORTING_WM_CHECK) once it manages the screen.
end=$((SECONDS + deadline))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # 0x"; do
  kill -0 "$wm" 2>/dev/null || { wait "$wm"; setup_failed "$wm_name exited with status $? before taking the screen; its log:" "$tmp/wm.log"; }
  [ "$SECONDS" -ge "$end" ] &&
    setup_failed "$wm_name taking the screen (_NET_SUPPORTING_WM_CHECK on the root window) did not happen within $deadline s; its log:" "$tmp/wm.log"
  sleep 0.1
done
if [ -n "$panel" ]; then
  "$panel" >"$tmp/panel.log" 2>&1 &
  panel_pid=$!
fi
# A desktop with a task list is ready once the list holds its place: the work area the window
# manager gives (_NET_WORKAREA) no longer covers the whole screen.
work_area_reduced() {
  local screen area
  screen=$(xwininfo -root | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}')
  area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\), *\([0-9]*\).*/\1x\2/p')
  [ -n "$area" ] && [ "$area" != "$screen" ]
}
if [ "$wm_name" = icewm ] || [ -n "$panel" ]; then
  end=$((SECONDS + deadline))
  until work_area_reduced; do
    kill -0 "$wm" 2>/dev/null || { wait "$wm"; setup_failed "$wm_name exited with status $? before its task list took its place; its log:" "$tmp/wm.log"; }
    if [ -n "$panel" ] && ! kill -0 "$panel_pid" 2>/dev/null; then
      wait "$panel_pid"; setup_failed "$panel exited with status $? before taking its place; its log:" "$tmp/panel.log"
    fi
    [ "$SECONDS" -ge "$end" ] &&
      setup_failed "the task list taking its place (_NET_WORKAREA smaller than the screen) did not happen within $deadline s; _NET_WORKAREA: $(xprop -root _NET_WORKAREA 2>&1); the logs:" "$tmp/$([ -n "$panel" ] && echo panel || echo wm).log"
    sleep 0.1
  done
fi

# In the background so that a signal reaches the trap at once; stdin is passed on as it is.
"$@" <&0 &
cmd=$!
wait "$cmd"
status=$?
cmd=""
# A command that ran without its window manager or server did not test what it meant to.
if ! kill -0 "$wm" 2>/dev/null; then
  echo "with-x11: $wm_name exited while the command ran; its log:" >&2
  tail -n 40 "$tmp/wm.log" | sed 's/^/  | /' >&2
  [ "$status" -eq 0 ] && status=1
fi
if ! kill -0 "$xvfb" 2>/dev/null; then
  echo "with-x11: Xvfb exited while the command ran; Xvfb's log:" >&2
  tail -n 40 "$tmp/xvfb.log" | sed 's/^/  | /' >&2
  [ "$status" -eq 0 ] && status=1
fi
exit $status
