"""Writes, beside the images of every sprite folder, which of them are fully opaque.

    python3 tools/opacity/scan_opacity.py CONTENT_DIR

Each folder under CONTENT_DIR/Sprites that holds PNG files gets "_opacity.json":
{"stem": 1} for an image whose every pixel is opaque, {"stem": 0} otherwise. The game
draws opaque images without blending and so never has to look at their pixels itself.
A folder whose table is newer than all its images is left alone.
"""
import json
import os
import struct
import sys
import zlib

SIG = b"\x89PNG\r\n\x1a\n"


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(ftype, line, prev, bpp):
    if ftype == 0:
        return line
    out = bytearray(line)
    n = len(out)
    if ftype == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif ftype == 2:
        for i in range(n):
            out[i] = (out[i] + prev[i]) & 0xFF
    elif ftype == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif ftype == 4:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            up_left = prev[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + _paeth(left, prev[i], up_left)) & 0xFF
    else:
        raise ValueError("unknown PNG row filter %d" % ftype)
    return bytes(out)


def is_opaque(data):
    """True when every pixel of the PNG in `data` is fully opaque."""
    if data[:8] != SIG:
        raise ValueError("not a PNG")
    pos = 8
    idat = []
    width = height = depth = ctype = interlace = None
    has_trns = False
    while pos + 8 <= len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"tRNS":
            has_trns = True
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if ctype in (0, 2, 3):
        # No alpha channel: opaque unless a transparency chunk says otherwise (which would
        # need the palette or key colour checked: be safe and call it translucent).
        return not has_trns
    if depth != 8 or interlace != 0 or ctype not in (4, 6):
        return False
    bpp = 4 if ctype == 6 else 2
    stride = width * bpp
    raw = zlib.decompress(b"".join(idat))
    # The first pixel of the first row is stored as it is whatever the row's filter: most
    # sprites have a transparent corner and are decided here.
    if raw[bpp] != 255:
        return False
    prev = bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        row = _unfilter(raw[start], raw[start + 1:start + 1 + stride], prev, bpp)
        if row[bpp - 1::bpp].count(255) != width:
            return False
        prev = row
    return True


def scan_folder(folder, names):
    table_path = os.path.join(folder, "_opacity.json")
    pngs = sorted(n for n in names if n.endswith(".png"))
    if os.path.exists(table_path):
        stamp = os.path.getmtime(table_path)
        try:
            with open(table_path, encoding="utf-8") as f:
                old = json.load(f)
        except (OSError, ValueError):
            old = {}
        same_set = sorted(old) == sorted(n[:-4] for n in pngs)
        if same_set and all(os.path.getmtime(os.path.join(folder, n)) <= stamp for n in pngs):
            return False
    table = {}
    for n in pngs:
        with open(os.path.join(folder, n), "rb") as f:
            data = f.read()
        try:
            table[n[:-4]] = 1 if is_opaque(data) else 0
        except (ValueError, zlib.error, struct.error):
            table[n[:-4]] = 0
    tmp = table_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(table, f, sort_keys=True, separators=(",", ":"))
    os.replace(tmp, table_path)
    return True


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.join(argv[1], "Sprites")
    written = 0
    for folder, _dirs, names in os.walk(root):
        if any(n.endswith(".png") for n in names) and scan_folder(folder, names):
            written += 1
    print("opacity: %d folder table(s) written" % written)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
