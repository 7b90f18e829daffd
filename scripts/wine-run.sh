#!/bin/sh
# Runs a Windows program under wine64 in the build tree's own Wine prefix, inside Wine's
# virtual desktop (so windows are activated and focused by Wine itself, with no window
# manager in between). Prepares the prefix on first use. Needs DISPLAY (Xvfb in tests).
# ORVEX_WINE_DPI, when set, is the DPI the prefix's system runs at (96 when never set); a
# prefix keeps the DPI it was given until another is asked for.
# ORVEX_WINE_FONTCONFIG, when set as the prefix is made, is the fontconfig file through which
# every program in that prefix finds the system's fonts (Wine asks fontconfig for them and
# remembers each face it was once shown, so the file is the prefix's from its start); such a
# prefix gets no link to a CJK face either. Tests use it to hide the faces with Chinese
# characters.
# Each step of a preparation has a deadline (ORVEX_WINE_DEADLINE seconds, 300 by default; 120
# for the prefix's Wine server to end) and a checked status: one that fails says so, with the
# end of its output and of Wine's errors and unimplemented calls (ORVEX_WINE_PREPARE_DEBUG, a
# WINEDEBUG, to choose others), and this exits 1.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$root/build/wine}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
deadline=${ORVEX_WINE_DEADLINE:-300}
. "$root/scripts/step.sh"
step_me=wine-run.sh
step_log=$WINEPREFIX/.orvex-prepare.log
step_append=1
step_where=$WINEPREFIX
# No Mono or Gecko installer prompts: the program needs neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/.orvex-ready" ]; then
  mkdir -p "$WINEPREFIX"
  if [ -n "${ORVEX_WINE_FONTCONFIG:-}" ]; then
    echo "$ORVEX_WINE_FONTCONFIG" >"$WINEPREFIX/.orvex-fontconfig"
    touch "$WINEPREFIX/.orvex-fontlink"  # nothing to link to
  fi
fi
if [ -n "${ORVEX_WINE_FONTCONFIG:-}" ] &&
   [ "$(cat "$WINEPREFIX/.orvex-fontconfig" 2>/dev/null)" != "$ORVEX_WINE_FONTCONFIG" ]; then
  echo "wine-run.sh: $WINEPREFIX was made with other fonts; remove it to make it anew" >&2
  exit 1
fi
if [ -f "$WINEPREFIX/.orvex-fontconfig" ]; then
  FONTCONFIG_FILE=$(cat "$WINEPREFIX/.orvex-fontconfig")
  export FONTCONFIG_FILE
fi
# Wine's own errors go to the preparation's log too, so that a step that fails without a word
# of its own still says something.
run_debug=$WINEDEBUG
WINEDEBUG=${ORVEX_WINE_PREPARE_DEBUG:-err+all,fixme+all}
# No automatic debugger while the prefix is prepared: a Wine helper that crashes then (as an
# emulated 32-bit helper with threads can under qemu-i386) would start winedbg, which waits
# for ever under emulation and holds the step to its deadline. Without it the helper ends and
# the step's status tells whether the preparation went through.
run_overrides=$WINEDLLOVERRIDES
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
if [ ! -f "$WINEPREFIX/.orvex-ready" ]; then
  step "making the prefix (wineboot -i)" "$deadline" wineboot -i
  step "setting the virtual desktop" "$deadline" \
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Orvex /f
  step "setting the virtual desktop's size" "$deadline" \
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Orvex /d 1280x800 /f
  # The prefix is on disk once its Wine server has ended. A server started with
  # 'wineserver -p' never ends by itself: prepare a prefix before serving it.
  step "the end of the prefix's Wine server (wineserver -w)" 120 wineserver -w
  touch "$WINEPREFIX/.orvex-ready"
fi
if [ ! -f "$WINEPREFIX/.orvex-fontlink" ]; then
  # Windows links Tahoma to its CJK faces, so "真" and "假" are drawn from one of those; a
  # fresh prefix has none. Link it to Debian's WenQuanYi Micro Hei (fonts-wqy-microhei).
  step "linking Tahoma to a CJK face" "$deadline" \
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f
  touch "$WINEPREFIX/.orvex-fontlink"
fi
if [ ! -f "$WINEPREFIX/.orvex-versions" ]; then
  # The Windows version the prefix reports, made explicit (a fresh prefix's is Wine's choice):
  # Windows 7, where a form makes its window as it is first shown; and Windows 8.1 for the
  # copy of the behaviour tests named Orvex.win81-tests.exe, where it makes it at once.
  step "setting the Windows version" "$deadline" \
    wine reg add 'HKCU\Software\Wine' /v Version /d win7 /f
  step "setting the Windows version of Orvex.win81-tests.exe" "$deadline" \
    wine reg add 'HKCU\Software\Wine\AppDefaults\Orvex.win81-tests.exe' /v Version /d win81 /f
  touch "$WINEPREFIX/.orvex-versions"
fi
if [ -n "${ORVEX_WINE_DPI:-}" ] &&
   [ "$(cat "$WINEPREFIX/.orvex-dpi" 2>/dev/null)" != "$ORVEX_WINE_DPI" ]; then
  # Where Wine reads the system's DPI, as Windows keeps it: the user's setting and the
  # current hardware profile's. Each program reads it when it starts.
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    step "setting the system's DPI" "$deadline" \
      wine reg add "$key" /v LogPixels /t REG_DWORD /d "$ORVEX_WINE_DPI" /f
  done
  echo "$ORVEX_WINE_DPI" >"$WINEPREFIX/.orvex-dpi"
fi
WINEDEBUG=$run_debug
WINEDLLOVERRIDES=$run_overrides
exec wine "$@"
