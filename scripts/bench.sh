#!/usr/bin/env bash
# Installs what is missing, builds the bench preset (release, no sanitizers) and runs every
# measurement of the Linux build: the benchmarks of bench/OrvexBench.cpp, the start-up of
# Orvex against a bare Qt program (offscreen to the first paint, and on Xvfb with openbox to
# the main window mapped) and the soak (bench/soak/Soak.cpp). Then it runs the Windows build's
# measurements under Wine (scripts/bench-windows.sh) and plots both soaks in one image.
# Prints the figures and a verdict for each goal of docs/performance.md.
# WINDOWS_X86=1 measures the 32-bit Windows build as well, emulated by qemu-i386 under Wine
# (scripts/bench-windows.sh with BENCH_ARCH=x86): figures of the emulator, labelled so.
#   REPETITIONS=5 STARTUP_RUNS=40 SOAK_CYCLES=100000 WINDOWS=1 WINDOWS_X86=0 scripts/bench.sh
# Results go to build/bench/results/ (bench.json, startup.txt, startup-x11.txt, soak.csv,
# soak.txt, summary.txt, soak.png); the Windows results to build/bench-windows/results/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh bench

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

echo "== start-up: exec to the main window mapped (Xvfb, openbox)"
QT_QPA_PLATFORM=xcb ORVEX_PROBE_AT=mapped tests/x11/with-x11.sh \
  env LD_PRELOAD="$PWD/$build/bench/libfirst-paint-probe.so" "$build/bench/startup-driver" \
  --runs "${STARTUP_RUNS:-40}" --warmup 3 \
  orvex="$PWD/$build/src/orvex/Orvex" bare="$PWD/$build/bench/bare-startup" | tee "$results/startup-x11.txt"

echo "== soak: ${SOAK_CYCLES:-100000} cycles of Button3 + close, Button1 + close (offscreen)"
QT_LOGGING_RULES="default.warning=false" "$build/bench/orvex-soak" "${SOAK_CYCLES:-100000}" 1000 "$results/soak.csv" 2>"$results/soak.log" |
  tee "$results/soak.txt"

/usr/bin/python3 - "$results/bench.json" "$results/startup.txt" "$results/startup-x11.txt" \
  "$results/soak.txt" <<'EOF' | tee "$results/summary.txt"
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

def startup_of(name):
    figures = {}
    for line in open(name):
        parts = line.split()
        if len(parts) == 5 and parts[0] in ("orvex", "bare"):
            figures[parts[0]] = float(parts[1])
    return figures

startup = startup_of(sys.argv[2])
startup_x11 = startup_of(sys.argv[3])
soak = open(sys.argv[4]).read()

b2_1k = median("BM_Button2Report/1000")
b2_100k = median("BM_Button2Report/100000")
per_1k = seconds(b2_1k) / b2_1k["entries"]
per_100k = seconds(b2_100k) / b2_100k["entries"]
mem_orvex = median("BM_MemoryPerWindow/bare:0/windows:500/iterations:1")["bytes_per_window"]
mem_bare = median("BM_MemoryPerWindow/bare:1/windows:500/iterations:1")["bytes_per_window"]
end_1k = median("BM_EndOfProgram/1000")
end_run_1k = median("BM_EndOfProgramRun/1000/iterations:3/manual_time")

def verdict(ok): return "met" if ok else "NOT met"
def ratio_row(what, orvex, bare, unit, goal):
    r = orvex / bare
    return (what, f"{orvex:.1f} {unit} / {bare:.1f} {unit} = {r:.3f}", f"<= {goal}", r <= goal)

b1 = {n: seconds(median(f"BM_Button1OpenAndClose/{n}")) * 1e3 for n in (100, 1000)}
bare1 = {n: seconds(median(f"BM_BareQtOpenAndClose/{n}")) * 1e3 for n in (100, 1000)}
rows = [
    ratio_row("start-up offscreen, Orvex / bare Qt", startup['orvex'], startup['bare'], "ms", 1.05),
    ratio_row("start-up on X11 to mapped, Orvex / bare Qt", startup_x11['orvex'],
              startup_x11['bare'], "ms", 1.05),
    ratio_row("Button1 x100 and close, Orvex / bare Qt", b1[100], bare1[100], "ms", 1.3),
    ratio_row("Button1 x1,000 and close, Orvex / bare Qt", b1[1000], bare1[1000], "ms", 1.3),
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
soak_line = [l for l in soak.splitlines() if l.startswith("growth after warm-up")]
if soak_line:
    rows.append(("soak: growth after warm-up", soak_line[0].split(" (")[0].replace(
        "growth after warm-up (peak) ", ""), "see line", soak_line[0].endswith(": met")))
print("== goals (medians)")
for what, figure, goal, ok in rows:
    print(f"{what:52} {figure:40} {goal:9} {verdict(ok)}")
EOF

if [ "${WINDOWS:-1}" != 0 ]; then
  echo "== the Windows build, under Wine"
  scripts/bench-windows.sh
fi
if [ "${WINDOWS_X86:-0}" != 0 ]; then
  echo "== the 32-bit Windows build, under Wine with qemu-i386 (emulated figures)"
  BENCH_ARCH=x86 scripts/bench-windows.sh
fi

# Both soaks in one image (the Windows one and its floor where they ran).
plots=("Linux, Qt offscreen=$results/soak.csv")
[ -f build/bench-windows/results/soak.csv ] &&
  plots+=("Windows x64, Wine=build/bench-windows/results/soak.csv")
[ -f build/bench-windows/results/soak-floor.csv ] &&
  plots+=("Windows API alone, Wine=build/bench-windows/results/soak-floor.csv")
[ "${WINDOWS_X86:-0}" != 0 ] && [ -f build/bench-windows-x86/results/soak.csv ] &&
  plots+=("Windows x86, emulated by qemu-i386=build/bench-windows-x86/results/soak.csv")
/usr/bin/python3 scripts/plot-soak.py "$results/soak.png" "${plots[@]}"
echo "soak plot: $results/soak.png"
