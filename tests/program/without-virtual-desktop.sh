#!/usr/bin/env bash
# Runs a Windows program under wine64 as a Linux user runs it: in a Wine prefix of its own
# with no virtual desktop, so that each window is an X window placed, iconified and restored
# by the X window manager. Run it through tests/x11/with-x11.sh, which provides the X server
# and the window manager; exits with the program's status.
#   without-virtual-desktop.sh PREFIX PROGRAM.exe [ARGS...]
# The prefix is made on first use. Its Wine server, and the services Wine starts in it, are
# started here with no hold on this script's output, and ended here.
set -u
export WINEPREFIX=$1 WINEDEBUG=-all
shift
# No Mono or Gecko installer prompts: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.orvex-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 </dev/null
  wineserver -w
  touch "$WINEPREFIX/.orvex-ready"
fi
trap 'wineserver -k 2>/dev/null' EXIT
wineserver -p >/dev/null 2>&1 </dev/null
# Whatever the prefix holds, no virtual desktop (a fresh prefix has none). This first program
# also brings up the prefix's services, away from the output of the program under test.
wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 </dev/null
wine "$@"
