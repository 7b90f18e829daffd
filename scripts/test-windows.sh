#!/usr/bin/env bash
# Builds both Windows executables and runs the Windows suites on each: the resource test, and
# the tests that run programs (core rules, behaviour, failures, start-up requests, smoke) under
# Wine on a private Xvfb server. The 64-bit build runs under wine64; the 32-bit build, the
# product, runs with every 32-bit process emulated by qemu-i386 (scripts/wine32-setup.sh
# installs and prepares that, scripts/wine32-run.sh runs a program so). The
# minimise-and-restore test brings its own Xvfb, window manager and Wine prefix
# (tests/program/without-virtual-desktop.sh).
#   ORVEX_WINDOWS_BUILDS  which builds' suites to run: "x64 x86" (the default), "x64" or "x86"
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
builds=${ORVEX_WINDOWS_BUILDS:-x64 x86}
started=$SECONDS
scripts/build-windows.sh || exit 1
echo "   (built in $((SECONDS - started)) s)"
export WINEDEBUG=-all
status=0
me=test-windows.sh
. scripts/wine-setup.sh
trap end_wine EXIT
trap 'exit 130' INT TERM
start_display || exit 1
# One Wine server per prefix for the whole run, started apart from CTest (see start_server),
# each once its prefix is prepared: a preparation waits for its prefix's server to end. The
# prefixes of the tests that need the system set up otherwise (see
# tests/behaviour/win32.cmake): at 144 dpi, and with no face with Chinese characters in reach.
serve_prefixes() {  # the build's folder, the prefixes' common start
  local without_cjk=$1/tests/behaviour/without-system-cjk.conf
  serve_prefix "$2" &&
    serve_prefix "$2-144" ORVEX_WINE_DPI=144 ORVEX_WINE_FONTCONFIG="$without_cjk" &&
    serve_prefix "$2-without-cjk" ORVEX_WINE_FONTCONFIG="$without_cjk"
}
took() { echo "   ($((SECONDS - $1)) s)"; }
if [[ " $builds " == *" x64 "* ]]; then
  echo "== windows-x64 (wine64)"
  started=$SECONDS
  serve_prefixes "$PWD/build/windows-x64" "$PWD/build/wine" || exit 1
  took "$started"
  started=$SECONDS
  WINEPREFIX=$PWD/build/wine ctest --preset windows-x64 "$@" || status=1
  took "$started"
fi
if [[ " $builds " == *" x86 "* ]]; then
  echo "== windows-x86 (wine64 with every 32-bit process emulated by qemu-i386)"
  started=$SECONDS
  scripts/wine32-setup.sh || exit 1
  took "$started"
  # The prefixes are made by the loaders' folder's wineboot: WoW64 prefixes, whose
  # syswow64 the 32-bit system fills.
  started=$SECONDS
  PATH=$PWD/build/wine32/bin:$PATH serve_prefixes "$PWD/build/windows-x86" "$PWD/build/wine-x86" ||
    exit 1
  took "$started"
  started=$SECONDS
  ctest --preset windows-x86 "$@" || status=1
  took "$started"
fi
exit $status
