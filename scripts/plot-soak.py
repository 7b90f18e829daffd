#!/usr/bin/python3
# Draws the soak's resident memory against the cycles, one line per build, into a PNG.
#   /usr/bin/python3 scripts/plot-soak.py out.png "Linux (Qt)=linux.csv" "Windows (Wine)=win.csv"
# Each CSV is what orvex-soak writes: cycle,resident_kib,list_entries,live_forms.
import csv
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__ or "usage: plot-soak.py out.png label=file.csv ...")
    out = sys.argv[1]
    fig, ax = plt.subplots(figsize=(8, 4.2), dpi=100)
    end = 0
    for spec in sys.argv[2:]:
        label, _, name = spec.partition("=")
        with open(name, newline="") as f:
            rows = list(csv.DictReader(f))
        cycles = [int(r["cycle"]) for r in rows]
        mib = [int(r["resident_kib"]) / 1024 for r in rows]
        # Shown against its own warm-up value (a tenth of the run), so both builds share
        # one scale: what matters is growth, not the size each toolkit starts at.
        warm = mib[min(range(len(cycles)), key=lambda i: abs(cycles[i] - cycles[-1] // 10))]
        ax.plot(cycles, [m - warm for m in mib], label=f"{label} (at warm-up {warm:.1f} MiB)")
        end = max(end, cycles[-1])
    warm_up = end // 10
    ax.axvline(warm_up, color="grey", linestyle=":", linewidth=1)
    # What may grow after the warm-up: the window list's entries (8 bytes each on a 64-bit
    # build) and one MiB.
    ax.plot([warm_up, end], [1, 1 + (end - warm_up) * 8 / 1048576], color="red",
            linestyle="--", linewidth=1, label="allowed growth: 8 bytes per list entry + 1 MiB")
    ax.set_xlabel("cycles (each: Button3 + close, Button1 + close)")
    ax.set_ylabel("resident memory since warm-up (MiB)")
    ax.set_title(f"Orvex soak: resident memory over {end:,} open-and-close cycles")
    ax.grid(True, linewidth=0.3)
    ax.legend(loc="center right", fontsize=8)
    fig.tight_layout()
    fig.savefig(out)


main()
