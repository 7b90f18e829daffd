#!/usr/bin/env bash
# Installs what is missing, builds the bench-windows-x64 preset (Orvex.exe and the programs of
# bench/windows/, 64-bit, release) and runs every Windows measurement under wine64, on a
# private Xvfb server with one Wine server, in the build tree's Wine prefix: Orvex's handlers
# against the Windows API alone (Button2, Button1, the end of the program, memory per window),
# the start-up of the shipped Orvex.exe against a bare Windows API program, and the soak.
# Prints the figures with a verdict for each goal.
# BENCH_ARCH=x86 measures the 32-bit build instead (the bench-windows-x86 preset, in
# build/bench-windows-x86, Wine prefix build/wine-x86): every 32-bit process then runs under
# qemu-i386 in user mode (scripts/wine32-setup.sh), so its figures are the emulator's, labelled
# so, and say nothing of the program's speed on Windows.
#   REPETITIONS=5 LARGE_REPETITIONS=3 STARTUP_RUNS=30 BUTTON2_SIZES=1000,10000,100000 \
#     SOAK=1 SOAK_CYCLES=30000 SOAK_EVERY=1000 SOAK_FLOOR=1 SOAK_FLOOR_CYCLES=30000 \
#     scripts/bench-windows.sh
# Growing the window list costs a real window opened and closed per entry, about 20 ms each
# under Wine on a two-core machine: the 100,000-entry report takes about 45 minutes, the soak's
# 30,000 cycles (two windows each) about 35 minutes and the soak's floor (the same cycles with
# the Windows API alone) about 30. Under Wine a process ends, without a word and with exit code
# 0, after about 65,000 top-level windows, the bare Windows API program as well as Orvex: a soak
# longer than about 32,000 cycles cannot finish there. For a quick look:
# BUTTON2_SIZES=1000,10000 SOAK_CYCLES=2000 SOAK_EVERY=100. Results go to
# build/bench-windows/results/
# (summary.txt, results.json, and each program's own output: bench.txt, startup.txt, soak.csv,
# soak-floor.csv).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

scripts/deps.sh bench-windows || exit 1

arch=${BENCH_ARCH:-x64}
case $arch in
  x64) build=build/bench-windows label="" ;;
  x86)
    build=build/bench-windows-x86
    label="EMULATED: the 32-bit build, every 32-bit process run by qemu-i386 in user mode under Wine; the emulator's figures, not Windows' own"
    scripts/wine32-setup.sh || exit 1
    PATH=$PWD/build/wine32/bin:$PATH
    : "${WINEPREFIX:=$PWD/build/wine-x86}"
    ;;
  *) echo "bench-windows.sh: BENCH_ARCH is x64 or x86, not $arch" >&2; exit 2 ;;
esac
[ -z "$label" ] || echo "== $label"

cmake --preset "bench-windows-$arch" >/dev/null || exit 1
cmake --build --preset "bench-windows-$arch" -j"${BENCH_JOBS:-$(nproc)}" || exit 1

programs=$build/bench/windows
results=$build/results
mkdir -p "$results"
rm -f "$results"/{summary.txt,results.json,bench.txt,startup.txt,soak.csv,soak.txt,soak-floor.csv,soak-floor.txt}
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wine}" WINEDEBUG=-all PATH
mkdir -p "$WINEPREFIX"

# One Wine server serves a prefix, whatever display its programs were started for: while
# another run (the Windows tests) uses this prefix, wait for it to end rather than share it.
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
prefix_busy() {
  local pid
  for pid in $(pgrep -x wineserver64; pgrep -x wineserver); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$server_dir" ] && return 0
  done
  return 1
}
end=$((SECONDS + 1800))
while prefix_busy; do
  if [ "$SECONDS" -ge "$end" ]; then
    echo "bench-windows.sh: $WINEPREFIX is still in use by another Wine server after 30 minutes" >&2
    exit 1
  fi
  [ -n "${announced:-}" ] || echo "== waiting for another run's Wine server on $WINEPREFIX to end"
  announced=1
  sleep 5
done

me=bench-windows.sh
. scripts/wine-setup.sh
trap end_wine EXIT
trap 'exit 130' INT TERM
start_display || exit 1

# The prefix is prepared (by wine-run.sh, on its first use) under a server of its own, which
# ends with it; then one server serves the whole run, so that the desktop and the services
# stay up between programs and no program's time includes starting them.
echo "== preparing the Wine prefix $WINEPREFIX"
serve_prefix "$WINEPREFIX" || exit 1

status=0
started=$SECONDS
echo "== benchmarks: Orvex against the Windows API alone (medians of ${REPETITIONS:-5} repetitions," \
  "${LARGE_REPETITIONS:-3} where a round opens 1,000 windows)"
scripts/wine-run.sh "$programs/orvex-bench.exe" --repetitions "${REPETITIONS:-5}" \
  --large-repetitions "${LARGE_REPETITIONS:-3}" --button2-sizes "${BUTTON2_SIZES:-1000,10000,100000}" </dev/null | tee "$results/bench.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
echo "   ($((SECONDS - started)) s)"

started=$SECONDS
echo "== start-up: CreateProcess to the main window painted (WaitForInputIdle, checked)"
scripts/wine-run.sh "$programs/startup-driver.exe" --runs "${STARTUP_RUNS:-30}" --warmup 3 \
  orvex="Z:$PWD/$build/src/orvex/Orvex.exe" bare="Z:$PWD/$programs/bare-startup.exe" \
  </dev/null | tee "$results/startup.txt"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
echo "   ($((SECONDS - started)) s)"

if [ "${SOAK:-1}" = 1 ]; then
  started=$SECONDS
  if [ -x "$programs/orvex-soak.exe" ]; then
    echo "== soak: ${SOAK_CYCLES:-30000} cycles of Button3 and Button1, each window closed by its own button"
    scripts/wine-run.sh "$programs/orvex-soak.exe" "${SOAK_CYCLES:-30000}" "${SOAK_EVERY:-1000}" \
      "Z:$PWD/$results/soak.csv" </dev/null | tee "$results/soak.txt"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  else
    echo "== soak: no orvex-soak.exe (bench/soak/Soak.cpp is missing)" | tee "$results/soak.txt"
    status=1
  fi
  echo "   ($((SECONDS - started)) s)"
fi

# The soak's floor: what the window system's own working set does over the same cycles.
if [ "${SOAK_FLOOR:-${SOAK:-1}}" = 1 ]; then
  started=$SECONDS
  echo "== the soak's floor: ${SOAK_FLOOR_CYCLES:-${SOAK_CYCLES:-30000}} cycles of two bare Windows API windows," \
    "each opened and destroyed"
  scripts/wine-run.sh "$programs/bare-soak.exe" "${SOAK_FLOOR_CYCLES:-${SOAK_CYCLES:-30000}}" "${SOAK_EVERY:-1000}" \
    "Z:$PWD/$results/soak-floor.csv" </dev/null | tee "$results/soak-floor.txt"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  echo "   ($((SECONDS - started)) s)"
fi

python3 - "$results" "$label" <<'EOF' | tee "$results/summary.txt"
import json, os, re, sys

folder, label = sys.argv[1], sys.argv[2]
def read(name):
    path = os.path.join(folder, name)
    return open(path, encoding="utf-8", errors="replace").read() if os.path.exists(path) else ""

# "result NAME key=value ..." lines from the programs.
figures = {}
for line in (read("bench.txt") + read("startup.txt")).splitlines():
    parts = line.split()
    if len(parts) >= 2 and parts[0] == "result":
        figures[parts[1]] = {k: float(v) for k, v in (p.split("=", 1) for p in parts[2:])}

goals = []
def goal(what, figure, target, ok):
    goals.append({"what": what, "figure": figure, "goal": target,
                  "verdict": "no figure" if ok is None else ("met" if ok else "NOT met")})

def get(name):
    return figures.get(name)

# Button2: per entry, Orvex against one append of the same text to a bare EDIT control.
sizes = sorted(int(n.split("/")[1]) for n in figures if n.startswith("button2.orvex/"))
over = {}
for n in sizes:
    o, f = get(f"button2.orvex/{n}"), get(f"button2.floor/{n}")
    per_o, per_f = o["median"] / o["entries"], f["median"] / f["entries"]
    over[n] = per_o - per_f
    goal(f"Button2, {n:,} entries: per entry, Orvex / floor",
         f"{per_o * 1e6:.2f} us / {per_f * 1e6:.2f} us = {per_o / per_f:.3f}", "<= 1.3",
         per_o / per_f <= 1.3)
if len(sizes) >= 2:
    lo, hi = sizes[0], sizes[-1]
    if over[lo] > 0:
        ratio = over[hi] / over[lo]
        goal(f"Button2, Orvex over floor per entry, {hi:,} / {lo:,}",
             f"{over[hi] * 1e6:.2f} us / {over[lo] * 1e6:.2f} us = {ratio:.2f}", "<= 1.3 (flat)",
             ratio <= 1.3)
    else:
        # Orvex at or below its floor at the smallest size: the ratio is not defined.
        goals.append({"what": f"Button2, Orvex over floor per entry, {hi:,} / {lo:,}",
                      "figure": f"{over[hi] * 1e6:.2f} us / {over[lo] * 1e6:.2f} us",
                      "goal": "<= 1.3 (flat)",
                      "verdict": f"not defined (Orvex not above its floor at {lo:,})"})
same = get("button2.same_text")
if same is not None:
    goal("Button2, both memos hold the same text", f"{int(same['orvex_chars']):,} characters",
         "same", same["value"] == 1)

for n in (100, 1000):
    o, f = get(f"button1.orvex/{n}"), get(f"button1.floor/{n}")
    if o and f:
        goal(f"Button1 x{n:,}, close all, releases: Orvex / floor",
             f"{o['median'] * 1e3:.0f} ms / {f['median'] * 1e3:.0f} ms = "
             f"{o['median'] / f['median']:.2f} (open {o['open'] * 1e3:.0f} / {f['open'] * 1e3:.0f},"
             f" close {o['close'] * 1e3:.0f} / {f['close'] * 1e3:.0f})",
             "<= 1.3", o["median"] / f["median"] <= 1.3)

for name, what in (("end.in_process/1000", "end of program, 1,000 windows (in process)"),
                   ("end.run/1000", "end of program, 1,000 windows (real Run, to exit)")):
    e = get(name)
    if e:
        goal(what, f"{e['median'] * 1e3:.0f} ms", "< 300 ms", e["median"] < 0.3)
for n in (100, 1000):
    e, f = get(f"end.in_process/{n}"), get(f"end.floor/{n}")
    if e and f:
        goals.append({"what": f"end of program, {n:,} windows (in process): Orvex / floor",
                      "figure": f"{e['median'] * 1e3:.0f} ms / {f['median'] * 1e3:.0f} ms = "
                                f"{e['median'] / f['median']:.2f}", "goal": "", "verdict": ""})

o, f = get("memory.orvex"), get("memory.floor")
if o and f:
    goal("memory per window (working set), Orvex / floor",
         f"{o['median'] / 1024:.1f} KiB / {f['median'] / 1024:.1f} KiB = "
         f"{o['median'] / f['median']:.3f}", "<= 1.2", o["median"] / f["median"] <= 1.2)
    private = (f"{o['private'] / 1024:.1f} KiB / {f['private'] / 1024:.1f} KiB"
               if o["private"] or f["private"] else "not reported (0) by Wine")
    goals.append({"what": "memory per window (private bytes), Orvex / floor",
                  "figure": private, "goal": "", "verdict": ""})

o, f = get("startup.orvex"), get("startup.bare")
if o and f:
    goal("start-up to the main window painted, Orvex.exe / bare",
         f"{o['median'] * 1e3:.1f} ms / {f['median'] * 1e3:.1f} ms = "
         f"{o['median'] / f['median']:.3f}", "<= 1.05", o["median"] / f["median"] <= 1.05)
else:
    goal("start-up to the main window painted, Orvex.exe / bare", "", "<= 1.05", None)

# The soak states its own goal and verdict on its last line.
soak = [l for l in read("soak.txt").splitlines() if l.startswith(("cycles ", "growth "))]
growth = re.match(r"growth after warm-up \(peak\) (\S+ KiB), allowed (\S+ KiB) .*: (met|NOT met)$",
                  soak[-1].strip()) if soak else None
if growth:
    goal("soak: memory growth after the warm-up (peak)", growth[1], f"<= {growth[2]}",
         growth[3] == "met")
elif os.path.exists(os.path.join(folder, "soak.txt")):
    goal("soak: memory growth after the warm-up (peak)", "", "", None)

# What Orvex's working set does beyond what Wine's own does over the same cycles: the growth
# of each from the warm-up (a tenth of the soak) to the last cycle both reached.
def samples(name):
    rows = [l.split(",") for l in read(name).splitlines()[1:] if l.strip()]
    return {int(r[0]): int(r[1]) for r in rows if len(r) >= 2}
orvex_soak, floor_soak = samples("soak.csv"), samples("soak-floor.csv")
common = sorted(set(orvex_soak) & set(floor_soak))
if len(common) >= 2:
    start = min(common, key=lambda c: abs(c - max(orvex_soak) / 10))
    end = common[-1]
    beyond = (orvex_soak[end] - orvex_soak[start]) - (floor_soak[end] - floor_soak[start])
    allowed = (end - start) * 8 / 1024 + 1024
    goal(f"soak: growth beyond the floor's, cycles {start:,} to {end:,}",
         f"{orvex_soak[end] - orvex_soak[start]:,} KiB - {floor_soak[end] - floor_soak[start]:,} "
         f"KiB = {beyond:,} KiB", f"<= {allowed:,.0f} KiB", beyond <= allowed)

if label:
    print("== " + label)
print("== goals (medians)")
for g in goals:
    print(f"{g['what']:58} {g['figure']:66} {g['goal']:14} {g['verdict']}".rstrip())
for line in soak:
    print(line)
for line in read("soak-floor.txt").splitlines():
    if line.startswith(("cycles ", "growth ")):
        print("floor:", line)
json.dump({"emulated": bool(label), "note": label, "figures": figures, "goals": goals}, open(os.path.join(folder, "results.json"), "w"),
          indent=2)
EOF
exit $status
