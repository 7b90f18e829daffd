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
# each once its prefix is prepared: a preparation waits for its prefix's server to end.
took() { echo "   ($((SECONDS - $1)) s)"; }
for build in $builds; do
  case $build in
    x64) echo "== windows-x64 (wine64)" ;;
    x86) echo "== windows-x86 (wine64 with every 32-bit process emulated by qemu-i386)" ;;
  esac
  started=$SECONDS
  serve_build "$build" || exit 1
  took "$started"
  started=$SECONDS
  ctest --preset "windows-$build" "$@" || status=1
  took "$started"
done
exit $status
