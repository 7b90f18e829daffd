#!/usr/bin/env bash
# Starts Orvex where no thread can be started: each thread's stack (the stack limit, 2 GB) is
# larger than all the address space the process may use (1.5 GB), while the program itself
# needs far less. The start must fail as out of memory, saying so, with exit code 1, within the
# deadline: Qt's accessibility bridge waits for ever for a thread that never started, and a
# program that let it would hang, deaf to signals. Run it through tests/x11/with-x11.sh.
#   no-threads.sh path/to/Orvex
set -u
. "$(dirname "$0")/../support/process.sh"
exe=$1
deadline=60
out=$(mktemp)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -f "$out"' EXIT
(ulimit -s 2000000 && ulimit -v 1500000 && exec env --default-signal "$exe") >"$out" 2>&1 &
pid=$!
if ! ends_within "$pid" "$deadline"; then
  echo "FAIL: Orvex, unable to start a thread, did not end within $deadline s; it wrote:"
  cat "$out"
  exit 1
fi
wait "$pid"
status=$?
pid=""
echo "Orvex ended with exit code $status; it wrote:"
cat "$out"
failed=0
if [ "$status" -ne 1 ]; then
  echo "FAIL: the exit code is $status, not 1"
  failed=1
fi
if ! grep -q "Exception EOutOfMemory in module Orvex" "$out" || ! grep -qx "Out of memory\." "$out"; then
  echo "FAIL: it did not say that memory ran out (\"Exception EOutOfMemory in module Orvex\", \"Out of memory.\")"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "ok: without threads, the start fails as out of memory with exit code 1"
exit "$failed"
