#!/usr/bin/env bash
# Builds both Windows executables and runs the Windows suites: the resource test on both,
# and the tests that run programs (core rules, behaviour, failures, smoke) under wine64 on a
# private Xvfb server.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh || exit 1
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
status=0
ctest --preset windows-x86 || status=1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/tmp/orvex-wine-display.$$ &
xvfb=$!
for _ in $(seq 50); do [ -s /tmp/orvex-wine-display.$$ ] && break; sleep 0.1; done
export DISPLAY=":$(cat /tmp/orvex-wine-display.$$)"
rm -f /tmp/orvex-wine-display.$$
# One Wine server for the whole run, started apart from CTest: a server (and the desktop and
# services it starts) born inside a test would hold that test's output pipe open after the
# test ends. The first program prepares the prefix and brings the desktop up.
wineserver -p >/dev/null 2>&1 </dev/null
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 </dev/null
ctest --preset windows-x64 -E '^smoke$' "$@" || status=1
# Under Wine on a bare X server a run of real input now and then loses its clicks to the X
# focus; the smoke test gets up to three runs to pass.
ctest --preset windows-x64 -R '^smoke$' --repeat until-pass:3 --output-on-failure || status=1
wineserver -k 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
