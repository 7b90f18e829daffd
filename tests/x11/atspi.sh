#!/usr/bin/env bash
# Runs the AT-SPI checker (atspi_check.py) on the X server with-x11.sh provides, on a private
# session bus: the accessibility bus and registry start on the checker's first call, and the
# checker starts the program once its listeners are registered.
#   atspi.sh path/to/Orvex
set -u
here=$(cd "$(dirname "$0")" && pwd)
export QT_QPA_PLATFORM=xcb
exec dbus-run-session -- /usr/bin/python3 "$here/atspi_check.py" "$1"
