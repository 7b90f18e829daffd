#!/bin/sh
# Runs a Windows program under wine64 in the build tree's own Wine prefix, inside Wine's
# virtual desktop (so windows are activated and focused by Wine itself, with no window
# manager in between). Prepares the prefix on first use. Needs DISPLAY (Xvfb in tests).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$root/build/wine}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/.orvex-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Orvex /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Orvex /d 1280x800 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.orvex-ready"
fi
exec wine "$@"
