# Shell helpers for tests that start a process and wait for it; source this file.

# Whether process PID ends (exits, or is left a zombie for its parent to reap) within SECONDS:
# status 0 once it has, 1 when the deadline passed first. The caller reaps it with `wait`.
ends_within() {
  local pid=$1 end=$((SECONDS + $2))
  while kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
  return 0
}
