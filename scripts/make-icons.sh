#!/usr/bin/env bash
# Draws Orvex's icon images from resources/icon/orvex.svg: one PNG per size and the Windows
# icon file orvex.ico (six 32-bit images, 256 to 16 pixels). The results are committed, so the
# build never needs these tools; run this again after changing the SVG.
# Needs rsvg-convert (Debian: librsvg2-bin) and python3.
set -euo pipefail
dir=$(cd "$(dirname "$0")/../resources/icon" && pwd)
sizes=(256 128 64 48 32 16)
for size in "${sizes[@]}"; do
  rsvg-convert --width "$size" --height "$size" "$dir/orvex.svg" --output "$dir/orvex-$size.png"
done
/usr/bin/python3 - "$dir" "${sizes[@]}" <<'PY'
# Writes the .ico: the 256-pixel image stays PNG-compressed, as Windows expects for that size;
# the others become bottom-up 32-bit DIBs with an empty AND mask, which every reader takes.
import struct, sys, zlib

def read_png_rgba(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, chunks = 8, {}
    idat = b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and colour == 6 and interlace == 0, path
        elif kind == b'IDAT':
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1: line[i] = (line[i] + a) & 255
            elif kind == 2: line[i] = (line[i] + b) & 255
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows

def dib(width, height, rows):
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes(row[i + j] for i in range(0, len(row), 4) for j in (2, 1, 0, 3))
                      for row in reversed(rows))
    mask_stride = ((width + 31) // 32) * 4
    return header + pixels + b'\0' * (mask_stride * height)

folder, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
images = []
for size in sizes:
    path = f'{folder}/orvex-{size}.png'
    if size >= 256:
        images.append((size, open(path, 'rb').read()))
    else:
        w, h, rows = read_png_rgba(path)
        assert (w, h) == (size, size)
        images.append((size, dib(w, h, rows)))
out = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, blob in images:
    out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
    offset += len(blob)
out += b''.join(blob for _, blob in images)
open(f'{folder}/orvex.ico', 'wb').write(out)
PY
echo "Wrote $dir/orvex.ico and orvex-{$(IFS=,; echo "${sizes[*]}")}.png"
