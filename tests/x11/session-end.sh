#!/usr/bin/env bash
# Sends Orvex SIGTERM (a session ending) and, in a second run, SIGINT (Ctrl+C in a terminal)
# once its main window is up, on an X server with a window manager (run it through
# tests/x11/with-x11.sh): each time the program must end as when its main window is closed,
# with exit code 0. Every wait polls with a long deadline and fails naming what it awaited.
#   session-end.sh path/to/Orvex
set -u
. "$(dirname "$0")/../support/process.sh"
exe=$1
deadline=60
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null' EXIT
passed=0
failed=0

main_window_up() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Form1\":" { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
  done
  return 1
}

for signal in TERM INT; do
  # Started as from a desktop or a terminal's foreground, with every signal at its default (a
  # shell script's background job would start with SIGINT ignored).
  env --default-signal "$exe" &
  pid=$!
  end=$((SECONDS + deadline))
  until main_window_up; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$end" ]; then
      echo "FAIL: SIG$signal: Form1 did not appear within $deadline s (or Orvex exited first)"
      exit 1
    fi
    sleep 0.1
  done
  kill "-$signal" "$pid"
  if ! ends_within "$pid" "$deadline"; then
    echo "FAIL: SIG$signal: Orvex did not end within $deadline s"
    exit 1
  fi
  wait "$pid"
  status=$?
  pid=""
  if [ "$status" -eq 0 ]; then
    echo "ok: SIG$signal ends Orvex with exit code 0"
    passed=$((passed + 1))
  else
    echo "FAIL: SIG$signal: Orvex ended with exit code $status, not 0"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
