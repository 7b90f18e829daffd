#!/usr/bin/env bash
# Builds the release twice from the last commit, in two clones in folders of different names
# and depths, the second after the first, and checks that both dist/ folders hold the same
# files with the same bytes. Where two files differ, diffoscope says where. Prints both
# SHA256SUMS listings. Uncommitted changes are not part of it.
#   scripts/check-reproducible.sh
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh release >/dev/null || exit 1
command -v diffoscope >/dev/null || scripts/deps.sh test >/dev/null || exit 1
work=$(mktemp -d /tmp/orvex-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
first=$work/first
second=$work/elsewhere/second-clone
commit=$(git rev-parse HEAD)
for clone in "$first" "$second"; do
  # The commit checked out here, whatever branch (or none) the clone would take by itself.
  git clone -q --no-hardlinks --no-checkout "$PWD" "$clone" &&
    git -C "$clone" checkout -q --detach "$commit" || exit 1
  if ! (cd "$clone" && scripts/release.sh) >"$clone.log" 2>&1; then
    echo "FAIL: scripts/release.sh in $clone:"
    tail -40 "$clone.log"
    exit 1
  fi
done

status=0
if ! diff <(cd "$first/dist" && ls) <(cd "$second/dist" && ls); then
  echo "FAIL: the two releases hold different files"
  status=1
fi
for file in "$first"/dist/*; do
  name=$(basename "$file")
  [ -f "$second/dist/$name" ] || continue
  if cmp -s "$file" "$second/dist/$name"; then
    echo "same: $name"
  else
    echo "FAIL: $name differs between the two builds:"
    diffoscope --no-progress --text - "$file" "$second/dist/$name" | head -200
    status=1
  fi
done
echo "-- $first/dist/SHA256SUMS"
cat "$first/dist/SHA256SUMS"
echo "-- $second/dist/SHA256SUMS"
cat "$second/dist/SHA256SUMS"
[ "$status" -eq 0 ] && echo "The two releases are identical."
exit $status
