#!/usr/bin/env bash
# Runs a command with two monitors side by side on one 2560x1024 X screen (run it through
# tests/x11/with-x11.sh with ORVEX_XVFB_SCREENS="-screen 0 2560x1024x24"): RandR monitors
# of 1280x1024 each, which Qt takes as two screens.
set -eu
xrandr --setmonitor left 1280/338x1024/270+0+0 screen >/dev/null
xrandr --setmonitor right 1280/338x1024/270+1280+0 none >/dev/null
exec "$@"
