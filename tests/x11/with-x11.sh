#!/usr/bin/env bash
# Runs a command on a private Xvfb server with the openbox window manager, the way a person's
# desktop would host it, then takes the server down again.
set -u
# ORVEX_XVFB_SCREENS, when set, gives the screen arguments instead (a wider screen, say).
Xvfb -displayfd 3 ${ORVEX_XVFB_SCREENS:--screen 0 1280x1024x24} -nolisten tcp 3>/tmp/orvex-display.$$ &
xvfb=$!
for _ in $(seq 50); do [ -s /tmp/orvex-display.$$ ] && break; sleep 0.1; done
export DISPLAY=":$(cat /tmp/orvex-display.$$)"
rm -f /tmp/orvex-display.$$
openbox >/tmp/orvex-openbox.$$ 2>&1 &
wm=$!
# The window manager must have taken the screen before any window maps.
ready=""
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && ready=1 && break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "with-x11: the window manager did not start:" >&2
  cat /tmp/orvex-openbox.$$ >&2
fi
"$@"
status=$?
kill $wm $xvfb 2>/dev/null
wait $wm $xvfb 2>/dev/null
rm -f /tmp/orvex-openbox.$$
exit $status
