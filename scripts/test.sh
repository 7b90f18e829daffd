#!/usr/bin/env bash
# Installs what is missing, builds Orvex with its tests (release, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), builds both Windows executables, and runs every test: the Linux
# suites on both builds, the Windows suites under wine64; then builds the release twice in two
# folders and checks that both give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
status=0
echo "== format"
git ls-files '*.cpp' '*.h' | grep -v '^tests/support/win32/' |
  xargs clang-format --dry-run --Werror || status=1
for preset in linux linux-asan; do
  echo "== $preset"
  cmake --preset "$preset" -DORVEX_WERROR="${ORVEX_WERROR:-ON}" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" || status=1
done
echo "== windows"
scripts/test-windows.sh || status=1
echo "== release"
scripts/check-reproducible.sh || status=1
exit $status
