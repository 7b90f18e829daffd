#!/usr/bin/env bash
# Installs what is missing, builds the bench preset (release, no sanitizers) and runs every
# measurement: the benchmarks of bench/OrvexBench.cpp and the start-up of Orvex against a bare
# Qt program. Prints the figures and the ratio for each goal of docs/performance.md.
#   REPETITIONS=5 STARTUP_RUNS=40 scripts/bench.sh
# Results go to build/bench/results/ (bench.json, startup.txt, summary.txt).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
missing=()
for p in libbenchmark-dev python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset bench -DORVEX_WERROR="${ORVEX_WERROR:-ON}" >/dev/null
cmake --build --preset bench -j"${BENCH_JOBS:-$(nproc)}"

build=build/bench
results=$build/results
mkdir -p "$results"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"

echo "== benchmarks (medians of ${REPETITIONS:-5} repetitions)"
"$build/bench/orvex-bench" \
  --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/bench.json" --benchmark_out_format=json 2>/dev/null

echo "== start-up: exec to the main window painted (offscreen)"
LD_PRELOAD="$PWD/$build/bench/libfirst-paint-probe.so" "$build/bench/startup-driver" \
  --runs "${STARTUP_RUNS:-40}" --warmup 3 \
  orvex="$PWD/$build/src/orvex/Orvex" bare="$PWD/$build/bench/bare-startup" | tee "$results/startup.txt"

python3 - "$results/bench.json" "$results/startup.txt" <<'EOF' | tee "$results/summary.txt"
import json, sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    for b in runs:
        if b.get("run_name") == name and b.get("aggregate_name") == "median":
            return b
    raise SystemExit(f"no median for {name}")

def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

startup = {}
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) == 5 and parts[0] in ("orvex", "bare"):
        startup[parts[0]] = float(parts[1])

b2_1k = median("BM_Button2Report/1000")
b2_100k = median("BM_Button2Report/100000")
per_1k = seconds(b2_1k) / b2_1k["entries"]
per_100k = seconds(b2_100k) / b2_100k["entries"]
mem_orvex = median("BM_MemoryPerWindow/bare:0/windows:500/iterations:1")["bytes_per_window"]
mem_bare = median("BM_MemoryPerWindow/bare:1/windows:500/iterations:1")["bytes_per_window"]
end_1k = median("BM_EndOfProgram/1000")
end_run_1k = median("BM_EndOfProgramRun/1000/iterations:3/manual_time")

def verdict(ok): return "met" if ok else "NOT met"
rows = [
    ("start-up, Orvex / bare Qt", f"{startup['orvex']:.1f} ms / {startup['bare']:.1f} ms = "
     f"{startup['orvex'] / startup['bare']:.3f}", "<= 1.15", startup['orvex'] / startup['bare'] <= 1.15),
    ("Button2 over 100,000 entries", f"{seconds(b2_100k):.3f} s", "< 0.5 s", seconds(b2_100k) < 0.5),
    ("Button2 per entry, 100,000 / 1,000", f"{per_100k * 1e6:.2f} us / {per_1k * 1e6:.2f} us = "
     f"{per_100k / per_1k:.3f}", "<= 1.3", per_100k / per_1k <= 1.3),
    ("memory per window, Orvex / bare Qt", f"{mem_orvex / 1024:.1f} KiB / {mem_bare / 1024:.1f} KiB = "
     f"{mem_orvex / mem_bare:.3f}", "<= 1.2", mem_orvex / mem_bare <= 1.2),
    ("end of program, 1,000 windows (in process)", f"{seconds(end_1k) * 1e3:.1f} ms", "< 300 ms",
     seconds(end_1k) < 0.3),
    ("end of program, 1,000 windows (real Run, to exit)", f"{seconds(end_run_1k) * 1e3:.1f} ms",
     "< 300 ms", seconds(end_run_1k) < 0.3),
]
print("== goals (medians)")
for what, figure, goal, ok in rows:
    print(f"{what:52} {figure:40} {goal:9} {verdict(ok)}")
EOF
