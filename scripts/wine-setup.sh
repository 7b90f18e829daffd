# shellcheck shell=bash
# What the scripts that run Windows programs under Wine on a private X server share
# (scripts/test-windows.sh, scripts/bench-windows.sh): the X server, and Wine prefixes first
# prepared under a Wine server that ends with them, then served by one persistent server each.
# Every step has a deadline and a checked status: a step that fails prints what failed, with
# the end of its output, and returns non-zero, and the caller exits. Sourced by bash, from the
# repository's root, with $me set to the caller's name for its messages.
#   ORVEX_WINE_DEADLINE  seconds for one step of a prefix's preparation (default 300)

server_deadline=120  # seconds for a Wine server to end once its last program has
# A preparation (scripts/wine-run.sh) makes the prefix and sets it up, each step with the
# deadline, then awaits its server's end: all of it within this.
prepare_deadline=$((${ORVEX_WINE_DEADLINE:-300} * 2 + server_deadline))
wine_setup_logs=$(mktemp -d /tmp/orvex-wine-setup.XXXXXX) || exit 1
xvfb=""
served=()  # the prefixes whose servers end_wine ends: each one this has run a program in

setup_failed() {  # message, then a log whose end to show
  echo "${me:?}: $1" >&2
  if [ -n "${2:-}" ] && [ -s "$2" ]; then
    echo "$me: the end of its output:" >&2
    tail -n 30 "$2" | sed 's/^/  | /' >&2
  fi
  return 1
}

# Starts Xvfb and sets DISPLAY once it accepts connections: Xvfb writes its display number and
# a newline then ('read' fails until the newline is there).
start_display() {
  local number end
  : >"$wine_setup_logs/display"
  # -noreset: no reset (refusing connections meanwhile) each time the last client leaves.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$wine_setup_logs/display" 2>"$wine_setup_logs/xvfb.log" &
  xvfb=$!
  end=$((SECONDS + 60))
  until IFS= read -r number <"$wine_setup_logs/display" && [[ $number =~ ^[0-9]+$ ]]; do
    kill -0 "$xvfb" 2>/dev/null ||
      { setup_failed "no display: Xvfb exited before giving its display number" "$wine_setup_logs/xvfb.log"; return; }
    [ "$SECONDS" -lt "$end" ] ||
      { setup_failed "no display: Xvfb did not give its display number within 60 s" "$wine_setup_logs/xvfb.log"; return; }
    sleep 0.1
  done
  export DISPLAY=":$number"
}

# Runs a first program in a prefix, which scripts/wine-run.sh prepares on its first use, with
# the variables given; fails when it fails or outlives the deadline.
prepare_prefix() {  # prefix, then NAME=VALUE ...
  local prefix=$1 log status
  shift
  served+=("$prefix")  # a preparation cut short leaves its server and programs behind
  log=$wine_setup_logs/prepare-$(basename "$prefix").log
  timeout -k 10 "$prepare_deadline" env WINEPREFIX="$prefix" "$@" \
    scripts/wine-run.sh cmd /c exit >>"$log" 2>&1 </dev/null
  status=$?
  [ "$status" -eq 0 ] && return 0
  # What wine-run.sh says of a failing step, or else where it was when the deadline came.
  [ -s "$log" ] || log=$prefix/.orvex-prepare.log
  case $status in
    124|137) setup_failed "preparing the Wine prefix $prefix did not end within $prepare_deadline s" "$log" ;;
    *) setup_failed "preparing the Wine prefix $prefix failed (exit status $status)" "$log" ;;
  esac
}

# Waits for the prefix's Wine server to end, as it does once its last program has (Debian's
# wineserver gives it no grace time). A server started with 'wineserver -p' never ends by
# itself: that wait would fail here at the deadline.
await_server_end() {  # prefix
  WINEPREFIX=$1 timeout -k 10 "$server_deadline" wineserver -w >/dev/null 2>&1 </dev/null && return 0
  setup_failed "the Wine server of $1 did not end within $server_deadline s of its programs' end"
}

# Starts a Wine server for the prefix that stays until end_wine ends it, apart from any test's
# output: a server born inside a test would hold that test's output pipe open after it ends.
start_server() {  # prefix
  served+=("$1")
  WINEPREFIX=$1 timeout -k 10 60 wineserver -p >/dev/null 2>&1 </dev/null && return 0
  setup_failed "starting a persistent Wine server for $1 failed or did not return within 60 s"
}

# Prepares a prefix under a server that ends with its preparation, then serves it: the second
# program brings the desktop and the services up under the persistent server.
serve_prefix() {  # prefix, then NAME=VALUE ...
  prepare_prefix "$@" && await_server_end "$1" && start_server "$1" && prepare_prefix "$@"
}

# Serves the three prefixes one build's suite runs in (see tests/behaviour/win32.cmake): the
# default one, one at 144 dpi, and one with no face with Chinese characters in reach. For x86,
# first makes the 32-bit loaders (scripts/wine32-setup.sh), through which the prefixes are
# made: WoW64 prefixes, whose syswow64 the 32-bit system fills.
serve_build() {  # x64 or x86
  case $1 in
    x64) serve_prefixes "$PWD/build/windows-x64" "$PWD/build/wine" ;;
    x86) scripts/wine32-setup.sh &&
      PATH=$PWD/build/wine32/bin:$PATH serve_prefixes "$PWD/build/windows-x86" "$PWD/build/wine-x86" ;;
    *) setup_failed "no Windows build called '$1'" ;;
  esac
}
serve_prefixes() {  # the build's folder, the prefixes' common start
  local without_cjk=$1/tests/behaviour/without-system-cjk.conf
  serve_prefix "$2" &&
    serve_prefix "$2-144" ORVEX_WINE_DPI=144 ORVEX_WINE_FONTCONFIG="$without_cjk" &&
    serve_prefix "$2-without-cjk" ORVEX_WINE_FONTCONFIG="$without_cjk"
}

# Ends every served prefix's server and the X server; a trap on EXIT calls it.
end_wine() {
  local prefix
  for prefix in "${served[@]}"; do
    WINEPREFIX=$prefix timeout -k 5 60 wineserver -k >/dev/null 2>&1 </dev/null
  done
  if [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  xvfb=""
  rm -rf "$wine_setup_logs"
}
