#!/usr/bin/env bash
# Runs every test of a GoogleTest binary in a process of its own on a real X server with a
# window manager (see with-x11.sh), and closes with "N passed, N failed".
set -u
here=$(dirname "$(readlink -f "$0")")
binary=$1
exec "$here/with-x11.sh" bash -c '
  binary=$1
  export QT_QPA_PLATFORM=xcb
  passed=0; failed=0
  suite=""
  while IFS= read -r line; do
    case "$line" in
      " "*) name=${line#  }; name=${name%%  #*}
            if timeout 60 "$binary" --gtest_filter="$suite$name" >/tmp/orvex-x11-test.log 2>&1; then
              passed=$((passed + 1))
            else
              failed=$((failed + 1)); echo "FAILED: $suite$name"; cat /tmp/orvex-x11-test.log
            fi ;;
      *) suite=$line ;;
    esac
  done < <("$binary" --gtest_list_tests)
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
' run-each "$binary"
