#!/usr/bin/env bash
# Regenerates src/forms/fonts/OrvexFallback.ttf: the two report glyphs cut from
# Debian's Droid Sans Fallback (Apache 2.0). Needs fonts-droid-fallback and python3-fonttools.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf \
  --text="真假" --output-file=src/forms/fonts/OrvexFallback.ttf \
  --name-IDs='*' --no-hinting --layout-features=''
