# shellcheck shell=sh disable=SC2154  # step_log and the other settings come from the caller
# One step of a script, with a deadline and a checked status: its output goes to a log, and a
# step that fails or outlasts its deadline is named, with the end of its output, and the
# script exits 1. POSIX sh; sourced by sh and bash scripts alike. Set before calling:
#   step_me      who speaks (the script's name)
#   step_log     the log file
#   step_append  when set, each step's output follows the earlier ones in the log, after a
#                "$ command" line, and a failure names the log, which stays; otherwise the
#                log holds the last step's output alone
#   step_where   when set, said after a failure (the Wine prefix concerned)
#   step_tail    the lines of output shown (20 unless set)
step() {  # what it does, the deadline in seconds, then the command
  step_what=$1
  step_limit=$2
  shift 2
  if [ -n "${step_append:-}" ]; then echo "$ $*" >>"$step_log"; else : >"$step_log"; fi
  step_status=0
  timeout -k 10 "$step_limit" "$@" >>"$step_log" 2>&1 </dev/null || step_status=$?
  [ "$step_status" -eq 0 ] && return 0
  if [ "$step_status" -eq 124 ] || [ "$step_status" -eq 137 ]; then
    echo "$step_me: $step_what did not end within $step_limit s${step_where:+ ($step_where)}" >&2
  else
    echo "$step_me: $step_what failed with exit status $step_status${step_where:+ ($step_where)}" >&2
  fi
  echo "$step_me: the end of its output${step_append:+ ($step_log)}:" >&2
  tail -n "${step_tail:-20}" "$step_log" | sed 's/^/  | /' >&2
  exit 1
}
