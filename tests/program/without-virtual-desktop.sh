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
# No Mono or Gecko installer prompts: the programs need neither. (The 32-bit suite's
# settings also keep Wine's automatic debugger away, as scripts/wine32-run.sh says.)
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
deadline=${ORVEX_WINE_DEADLINE:-300}  # seconds for each step of the preparation
log=$(mktemp /tmp/orvex-without-desktop.XXXXXX) || exit 1
. "$(dirname "$0")/../../scripts/step.sh"
step_me=without-virtual-desktop.sh
step_log=$log
step_where=$WINEPREFIX
trap 'timeout -k 5 60 wineserver -k 2>/dev/null; rm -f "$log"' EXIT
if [ ! -f "$WINEPREFIX/.orvex-ready" ]; then
  mkdir -p "$WINEPREFIX"
  step "making the prefix (wineboot -i)" "$deadline" wineboot -i
  # The prefix is on disk once its server, started by wineboot, has ended.
  step "the end of the prefix's Wine server (wineserver -w)" "$deadline" wineserver -w
  touch "$WINEPREFIX/.orvex-ready"
fi
step "starting a persistent Wine server (wineserver -p)" "$deadline" wineserver -p
# Whatever the prefix holds, no virtual desktop (a fresh prefix has none): the value is set
# first so that its removal has to succeed. These first programs also bring up the prefix's
# services, away from the output of the program under test.
step "naming a virtual desktop, to be removed" "$deadline" \
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Orvex /f
step "removing the virtual desktop" "$deadline" \
  wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f
# The Windows version, as in the other prefixes (scripts/wine-run.sh).
step "setting the Windows version" "$deadline" \
  wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f
wine "$@"
