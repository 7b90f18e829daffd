#!/bin/sh
# Runs a 32-bit Windows program as scripts/wine-run.sh does, with the loaders that
# scripts/wine32-setup.sh makes (build/wine32) first on PATH: the 32-bit process runs under
# qemu-i386, in a WoW64 prefix (build/wine-x86 unless WINEPREFIX says otherwise). What the
# program starts and every other tool the tests call (wine, wineboot) go through them too.
root=$(cd "$(dirname "$0")/.." && pwd)
loaders=$root/build/wine32/bin
if [ ! -x "$loaders/wine" ]; then
  echo "wine32-run.sh: no 32-bit Wine loaders in $loaders: run scripts/wine32-setup.sh" >&2
  exit 1
fi
PATH=$loaders:$PATH
# No Mono or Gecko installer prompts, and no automatic debugger: under emulation winedbg
# waits for ever, so a crash would hold a test to its deadline instead of failing it at once.
: "${WINEDLLOVERRIDES:=mscoree,mshtml=;winedbg.exe=d}"
export WINEDLLOVERRIDES
: "${WINEPREFIX:=$root/build/wine-x86}"
export PATH WINEPREFIX
exec "$root/scripts/wine-run.sh" "$@"
