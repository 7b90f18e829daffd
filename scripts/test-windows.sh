#!/usr/bin/env bash
# Builds both Windows executables and runs the Windows suites: the resource test on both,
# and the tests that run programs (core rules, behaviour, failures, start-up requests, smoke)
# under wine64 on a private Xvfb server. The minimise-and-restore test brings its own Xvfb,
# window manager and Wine prefix (tests/program/without-virtual-desktop.sh).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh || exit 1
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
status=0
ctest --preset windows-x86 || status=1
: >/tmp/orvex-wine-display.$$
# -noreset: no reset (refusing connections meanwhile) each time the last client leaves.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>/tmp/orvex-wine-display.$$ &
xvfb=$!
# Xvfb writes its display number and a newline once it accepts connections ('read' fails
# until the newline is there); without a display no Windows suite can run.
end=$((SECONDS + 60))
until IFS= read -r number </tmp/orvex-wine-display.$$ && [[ $number =~ ^[0-9]+$ ]]; do
  if ! kill -0 "$xvfb" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
    if kill -0 "$xvfb" 2>/dev/null; then
      echo "test-windows.sh: no display: Xvfb giving its display number did not happen within 60 s" >&2
    else
      echo "test-windows.sh: no display: Xvfb exited before giving its display number" >&2
    fi
    kill "$xvfb" 2>/dev/null
    rm -f /tmp/orvex-wine-display.$$
    exit 1
  fi
  sleep 0.1
done
export DISPLAY=":$number"
rm -f /tmp/orvex-wine-display.$$
# One Wine server for the whole run, started apart from CTest: a server (and the desktop and
# services it starts) born inside a test would hold that test's output pipe open after the
# test ends. The first program prepares the prefix and brings the desktop up.
wineserver -p >/dev/null 2>&1 </dev/null
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 </dev/null
# The prefixes of the tests that need the system set up otherwise (see
# tests/behaviour/win32.cmake): at 144 dpi, and with no face with Chinese characters in reach.
# Each is prepared first and left to its server's end, then served the same way.
without_cjk="$PWD/build/windows-x64/tests/behaviour/without-system-cjk.conf"
serve() {  # the prefix, then the variables it is made with
  local prefix=$1
  shift
  env WINEPREFIX="$prefix" "$@" scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 </dev/null
  WINEPREFIX="$prefix" wineserver -w
  WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1 </dev/null
  env WINEPREFIX="$prefix" "$@" scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 </dev/null
}
serve "$PWD/build/wine-144" ORVEX_WINE_DPI=144 ORVEX_WINE_FONTCONFIG="$without_cjk"
serve "$PWD/build/wine-without-cjk" ORVEX_WINE_FONTCONFIG="$without_cjk"
ctest --preset windows-x64 "$@" || status=1
for prefix in wine-144 wine-without-cjk; do WINEPREFIX="$PWD/build/$prefix" wineserver -k 2>/dev/null; done
wineserver -k 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
