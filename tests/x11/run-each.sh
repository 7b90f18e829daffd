#!/usr/bin/env bash
# Runs every test of a GoogleTest binary in a process of its own, each on a fresh X server with
# a window manager (see with-x11.sh), so that no test inherits the window manager's state from
# the one before; closes with "N passed, N failed".
#   run-each.sh BINARY [GTEST_NEGATIVE_FILTER]
set -u
here=$(dirname "$(readlink -f "$0")")
binary=$1
skip=${2:-}
export QT_QPA_PLATFORM=xcb
passed=0
failed=0
suite=""
log=$(mktemp)
while IFS= read -r line; do
  case "$line" in
    " "*)
      name=${line#  }
      name=${name%%  #*}
      test="$suite$name"
      if [ -n "$skip" ] && [[ "$test" == $skip ]]; then continue; fi
      if timeout 120 "$here/with-x11.sh" "$binary" --gtest_filter="$test" >"$log" 2>&1; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "FAILED: $test"
        cat "$log"
      fi
      ;;
    *) suite=$line ;;
  esac
done < <("$binary" --gtest_list_tests)
rm -f "$log"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
