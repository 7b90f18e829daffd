#!/usr/bin/env bash
# Runs chosen tests many times under chosen conditions and prints how often each passed: the
# way to see whether a test holds on machines unlike this one (few cores or many, CTest's -j
# beyond the cores, the sanitizer build, busy cores). A test that fails once in twenty is a
# fault to find; this finds it, it never counts as a pass.
#
#   scripts/suite-soak.sh [options] [-- more ctest arguments]
#     -p PRESET   linux, linux-asan (the default), windows-x64 or windows-x86; the build must
#                 be there (scripts/test.sh, or scripts/build-windows.sh, makes it)
#     -R REGEX    the tests whose names match (default: all of the preset's)
#     -L LABEL    the tests with a label that matches (x11, wayland ...)
#     -n RUNS     how many times (default 10)
#     -c CORES    the processes pinned to the first CORES cores (taskset; default: all)
#     -j JOBS     tests at once (default: the cores used; 1 for the Windows presets, whose
#                 tests share one Wine desktop, where one test's clicks and keys would reach
#                 another's windows, and run one at a time in scripts/test-windows.sh too);
#                 more than the cores is allowed
#     -H HOGS     that many busy processes on the cores used, for the whole soak (default 0)
#     -d SECONDS  a deadline for one run of the chosen tests (default 3600)
#
# Examples:
#   scripts/suite-soak.sh -p linux-asan -R '^x11\.orca$' -n 20 -c 2 -H 2
#   scripts/suite-soak.sh -p linux -L x11 -n 5 -j 8
#   scripts/suite-soak.sh -p windows-x86 -R 'new-window-active' -n 20 -H 2
# The figures per test go to standard output at the end, with each failure's first line of
# reason; every run's full output stays in the folder named there.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
me=suite-soak.sh
preset=linux-asan regex="" label="" runs=10 cores=$(nproc) jobs="" hogs=0 deadline=3600
while getopts "p:R:L:n:c:j:H:d:h" option; do
  case $option in
    p) preset=$OPTARG ;;
    R) regex=$OPTARG ;;
    L) label=$OPTARG ;;
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    j) jobs=$OPTARG ;;
    H) hogs=$OPTARG ;;
    d) deadline=$OPTARG ;;
    *) sed -n '/^#   scripts/,/^# reason/p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
for n in "$runs" "$cores" "$hogs" "$deadline" ${jobs:+"$jobs"}; do
  [[ $n =~ ^[0-9]+$ ]] || { echo "$me: '$n' is not a number" >&2; exit 2; }
done
[ "$cores" -ge 1 ] && [ "$cores" -le "$(nproc)" ] ||
  { echo "$me: -c takes 1 to $(nproc) cores" >&2; exit 2; }
: "${jobs:=$([[ $preset == windows-* ]] && echo 1 || echo "$cores")}"
case $preset in
  linux|linux-asan|windows-x64|windows-x86) ;;
  *) echo "$me: no preset '$preset' (linux, linux-asan, windows-x64, windows-x86)" >&2; exit 2 ;;
esac
build=build/$preset
[ -f "$build/CTestTestfile.cmake" ] ||
  { echo "$me: $build holds no built tests: build it first (scripts/test.sh)" >&2; exit 1; }

out=$(mktemp -d /tmp/orvex-soak.XXXXXX) || exit 1
pin=(taskset -c "0-$((cores - 1))")
hog_pids=()
end_hogs() {
  [ ${#hog_pids[@]} -gt 0 ] && kill "${hog_pids[@]}" 2>/dev/null
  hog_pids=()
}
wine_ready=""
finish() {
  end_hogs
  [ -n "$wine_ready" ] && end_wine
}
trap finish EXIT
trap 'exit 130' INT TERM

if [[ $preset == windows-* ]]; then
  # What scripts/test-windows.sh sets up: an X server, and the build's prefixes, each served by
  # a Wine server of its own; made once, before the hogs start.
  export WINEDEBUG=-all
  . scripts/wine-setup.sh
  wine_ready=1
  start_display || exit 1
  echo "$me: serving the ${preset#windows-} prefixes"
  serve_build "${preset#windows-}" || exit 1
fi

for _ in $(seq "$hogs"); do
  "${pin[@]}" sh -c 'while :; do :; done' &
  hog_pids+=($!)
done

selection=(${regex:+-R "$regex"} ${label:+-L "$label"})
echo "$me: $runs runs of ${regex:-${label:-every test}} ($preset) on $cores of $(nproc) cores," \
  "-j$jobs, beside $hogs busy processes; output in $out"
started=$SECONDS
for run in $(seq "$runs"); do
  begun=$SECONDS
  timeout -k 30 "$deadline" "${pin[@]}" ctest --preset "$preset" -j"$jobs" "${selection[@]}" \
    --output-junit "$out/run-$run.xml" "$@" >"$out/run-$run.log" 2>&1 </dev/null
  status=$?
  summary=$(grep -E '^[0-9]+% tests passed' "$out/run-$run.log" || echo "no summary (exit $status)")
  echo "  run $run: $summary ($((SECONDS - begun)) s)"
  [ "$status" -eq 124 ] && echo "  run $run: did not end within $deadline s" &&
    touch "$out/run-$run.timeout"
done
end_hogs

# Pass counts per test, read from CTest's JUnit files: a test missing from a run (a run cut
# short) counts as not passed.
/usr/bin/python3 - "$out" "$runs" <<'PY'
import glob, os, sys
import xml.etree.ElementTree as ET
folder, runs = sys.argv[1], int(sys.argv[2])
passed, skipped, seen, reasons = {}, {}, {}, {}
for run in range(1, runs + 1):
    path = os.path.join(folder, f"run-{run}.xml")
    if not os.path.exists(path):
        print(f"run {run}: no results (cut short; its log says why)")
        continue
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        seen[name] = seen.get(name, 0) + 1
        status = case.get("status")
        if status == "run":
            passed[name] = passed.get(name, 0) + 1
        elif status == "notrun" and case.find("skipped") is not None:  # skipped, saying why
            passed[name] = passed.get(name, 0) + 1
            skipped[name] = skipped.get(name, 0) + 1
        else:
            out = case.findtext("system-out") or ""
            lines = [l for l in out.splitlines() if "FAIL" in l or "Failure" in l or "did not" in l]
            reasons.setdefault(name, []).append(f"run {run}: " + (lines[0].strip()[:200] if lines else status or "failed"))
names = sorted(seen)
width = max((len(n) for n in names), default=4)
print(f"{'test':<{width}}  passed of {runs}")
bad = 0
for name in names:
    p = passed.get(name, 0)
    mark = "" if p == runs else "   <-- not every run"
    bad += p != runs
    note = f" ({skipped[name]} skipped)" if name in skipped else ""
    print(f"{name:<{width}}  {p:>3}/{runs}{note}{mark}")
    for r in reasons.get(name, []):
        print(f"{'':<{width}}    {r}")
print(f"{len(names) - bad} passed, {bad} failed")
sys.exit(1 if bad or not names else 0)
PY
status=$?
echo "$me: $((SECONDS - started)) s; every run's output is in $out"
exit $status
