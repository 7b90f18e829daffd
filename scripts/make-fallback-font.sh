#!/usr/bin/env bash
# Regenerates src/forms/fonts/OrvexFallback.ttf: the two report glyphs cut from Debian's Droid
# Sans Fallback (Apache 2.0) and the printable ASCII glyphs cut from DejaVu Sans (Bitstream
# Vera licence), in one face. With the Latin letters in it, a control whose own face lacks the
# report glyphs can show its whole text in this face: a window's text ("Memo1" and the report
# lines below it) is drawn in one face on Windows. Needs fonts-droid-fallback,
# fonts-dejavu-core and python3-fonttools.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/bin/python3 - /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf \
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf src/forms/fonts/OrvexFallback.ttf <<'PY'
import os
import sys
import tempfile

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

droid, dejavu, out = sys.argv[1:4]


def cut(path, text="", unicodes=()):
    options = subset.Options()
    options.name_IDs = ["*"]
    options.hinting = False
    options.layout_features = []
    options.notdef_outline = True
    # Tables only one of the two faces has cannot be merged; the face needs none of them.
    options.drop_tables += ["vhea", "vmtx", "MATH", "GDEF", "GPOS", "GSUB"]
    font = TTFont(path)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text, unicodes=list(unicodes))
    subsetter.subset(font)
    return font


reports = cut(droid, text="真假")
latin = cut(dejavu, unicodes=range(0x20, 0x7F))
scale_upem(reports, latin["head"].unitsPerEm)  # both on one grid, as merging needs
with tempfile.TemporaryDirectory() as folder:
    parts = [os.path.join(folder, "reports.ttf"), os.path.join(folder, "latin.ttf")]
    reports.save(parts[0])
    latin.save(parts[1])
    # The first part's names: the face stays "Droid Sans Fallback".
    Merger().merge(parts).save(out)
PY
