#!/usr/bin/env bash
# Builds both Windows executables and runs the Windows suites: the resource test on both,
# and the tests that run programs (core rules, behaviour, failures, start-up requests, smoke)
# under wine64 on a private Xvfb server. The minimise-and-restore test brings its own Xvfb,
# window manager and Wine prefix (tests/program/without-virtual-desktop.sh).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/build-windows.sh || exit 1
export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
status=0
ctest --preset windows-x86 || status=1
me=test-windows.sh
. scripts/wine-setup.sh
trap end_wine EXIT
trap 'exit 130' INT TERM
start_display || exit 1
# One Wine server per prefix for the whole run, started apart from CTest (see start_server),
# each once its prefix is prepared: a preparation waits for its prefix's server to end. The
# prefixes of the tests that need the system set up otherwise (see
# tests/behaviour/win32.cmake): at 144 dpi, and with no face with Chinese characters in reach.
without_cjk="$PWD/build/windows-x64/tests/behaviour/without-system-cjk.conf"
serve_prefix "$WINEPREFIX" || exit 1
serve_prefix "$PWD/build/wine-144" ORVEX_WINE_DPI=144 ORVEX_WINE_FONTCONFIG="$without_cjk" || exit 1
serve_prefix "$PWD/build/wine-without-cjk" ORVEX_WINE_FONTCONFIG="$without_cjk" || exit 1
ctest --preset windows-x64 "$@" || status=1
exit $status
