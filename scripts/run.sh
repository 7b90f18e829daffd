#!/usr/bin/env bash
# Installs what is missing, builds Orvex and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake --preset linux >/dev/null
cmake --build build/linux --target Orvex -j"$(nproc)"
exe=build/linux/src/orvex/Orvex
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Orvex is built ($exe), but there is no display to show its window on."
  echo "Start it on a virtual display instead:  xvfb-run -a $exe"
  exit 1
fi
exec "$exe"
