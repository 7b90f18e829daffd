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
# The check the README gives, as it stands there, from the clone's root.
if ! (cd "$first" && (cd dist && sha256sum --check SHA256SUMS)); then
  echo "FAIL: the README's check of a release fails on the release just made"
  status=1
fi
# Each zip's read-me as Notepad reads it: UTF-8 by its byte-order mark, lines ended by CR LF.
for zip in "$first"/dist/*.zip; do
  if ! python3 - "$zip" <<'PY'; then
import sys, zipfile
data = zipfile.ZipFile(sys.argv[1]).read("README.txt")
faults = []
if not data.startswith(b"\xef\xbb\xbf"):
    faults.append("no UTF-8 byte-order mark at its start (Notepad would read it in the code page)")
text = data.removeprefix(b"\xef\xbb\xbf").decode("utf-8")
if "\u771f" not in text or "\u5047" not in text:
    faults.append("the texts 真 and 假 are not in it")
if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
    faults.append("a line not ended by CR LF")
for fault in faults:
    print(f"FAIL: README.txt in {sys.argv[1]}: {fault}")
sys.exit(1 if faults else 0)
PY
    status=1
  else
    echo "ok: README.txt in $(basename "$zip") is UTF-8 with its byte-order mark and CR LF lines"
  fi
done
echo "-- $first/dist/SHA256SUMS"
cat "$first/dist/SHA256SUMS"
echo "-- $second/dist/SHA256SUMS"
cat "$second/dist/SHA256SUMS"
[ "$status" -eq 0 ] && echo "The two releases are identical."
exit $status
