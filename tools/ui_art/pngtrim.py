"""Minimal PNG reading and writing for trimming sprites to their visible content.

Only what rsvg-convert writes is read: 8-bit RGBA, not interlaced. The rows are
unfiltered with whole-row integer arithmetic where the filter allows it (Up, Sub),
which keeps large panels quick without any imaging library.
"""
import struct
import zlib

_SIG = b"\x89PNG\r\n\x1a\n"


def _swar_masks(n):
    lo = int.from_bytes(b"\x7f" * n, "big")
    hi = int.from_bytes(b"\x80" * n, "big")
    return lo, hi


def _add_bytes(a, b, lo, hi):
    """Byte-wise a + b (mod 256) on two equally long rows held as big integers."""
    return ((a & lo) + (b & lo)) ^ ((a ^ b) & hi)


def _sub_bytes(a, b, lo, hi):
    """Byte-wise a - b (mod 256)."""
    return ((a | hi) - (b & lo)) ^ ((a ^ ~b) & hi)


def read_rgba(data):
    """Returns (width, height, rows) with rows a list of bytes objects (RGBA).
    Opaque drawings come out of rsvg-convert as RGB; they are read as fully opaque RGBA."""
    if data[:8] != _SIG:
        raise ValueError("not a PNG")
    pos = 8
    idat = []
    width = height = None
    while pos < len(data):
        length, = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace != 0:
                raise ValueError("only 8-bit RGB(A), non-interlaced PNGs are read")
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(b"".join(idat))
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    lo, hi = _swar_masks(stride)
    rows = []
    prev = bytes(stride)
    prev_int = 0
    for y in range(height):
        start = y * (stride + 1)
        ftype = raw[start]
        line = raw[start + 1:start + 1 + stride]
        if ftype == 0:
            cur = line
        elif ftype == 2:
            cur_int = _add_bytes(int.from_bytes(line, "big"), prev_int, lo, hi)
            cur = cur_int.to_bytes(stride, "big")
        elif ftype == 1:
            # Prefix sum per channel: add the row shifted by 1, 2, 4 ... pixels.
            acc = int.from_bytes(line, "big")
            shift = 8 * bpp
            while shift < stride * 8:
                acc = _add_bytes(acc, (acc >> shift), lo, hi)
                shift *= 2
            cur = acc.to_bytes(stride, "big")
        elif ftype == 3:
            out = bytearray(line)
            for i in range(stride):
                left = out[i - bpp] if i >= bpp else 0
                out[i] = (out[i] + ((left + prev[i]) >> 1)) & 0xFF
            cur = bytes(out)
        elif ftype == 4:
            out = bytearray(line)
            for i in range(stride):
                if i >= bpp:
                    a = out[i - bpp]
                    c = prev[i - bpp]
                else:
                    a = c = 0
                b = prev[i]
                p = a + b - c
                pa = p - a if p > a else a - p
                pb = p - b if p > b else b - p
                pc = p - c if p > c else c - p
                if pa <= pb and pa <= pc:
                    out[i] = (out[i] + a) & 0xFF
                elif pb <= pc:
                    out[i] = (out[i] + b) & 0xFF
                else:
                    out[i] = (out[i] + c) & 0xFF
            cur = bytes(out)
        else:
            raise ValueError("bad PNG filter %d" % ftype)
        prev = cur
        prev_int = int.from_bytes(cur, "big")
        if bpp == 3:
            rgba = bytearray(width * 4)
            rgba[0::4] = cur[0::3]
            rgba[1::4] = cur[1::3]
            rgba[2::4] = cur[2::3]
            rgba[3::4] = b"\xff" * width
            cur = bytes(rgba)
        rows.append(cur)
    return width, height, rows


def alpha_bbox(width, rows):
    """(left, top, right, bottom) of the pixels with any opacity, right/bottom exclusive;
    None for a fully transparent image."""
    top = None
    bottom = 0
    left = width
    right = 0
    for y, row in enumerate(rows):
        alpha = row[3::4]
        if not alpha.strip(b"\x00"):
            continue
        if top is None:
            top = y
        bottom = y + 1
        first = len(alpha) - len(alpha.lstrip(b"\x00"))
        last = len(alpha.rstrip(b"\x00"))
        left = min(left, first)
        right = max(right, last)
    if top is None:
        return None
    return left, top, right, bottom


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_rgba(width, height, rows):
    """Encodes RGBA rows; each row is Up-filtered, which suits flat artwork well."""
    stride = width * 4
    lo, hi = _swar_masks(stride)
    parts = []
    prev_int = 0
    for row in rows:
        cur_int = int.from_bytes(row, "big")
        parts.append(b"\x02")
        parts.append(_sub_bytes(cur_int, prev_int, lo, hi).to_bytes(stride, "big"))
        prev_int = cur_int
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (_SIG + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", zlib.compress(b"".join(parts), 6))
            + _chunk(b"IEND", b""))


def trim(data):
    """Crops a PNG to its visible pixels. Returns (png_bytes, (w, h), (left, top))."""
    width, height, rows = read_rgba(data)
    box = alpha_bbox(width, rows)
    if box is None:
        return data, (width, height), (0, 0)
    left, top, right, bottom = box
    if (left, top, right, bottom) == (0, 0, width, height):
        return data, (width, height), (0, 0)
    cropped = [r[left * 4:right * 4] for r in rows[top:bottom]]
    return write_rgba(right - left, bottom - top, cropped), (right - left, bottom - top), (left, top)
