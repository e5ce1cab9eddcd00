"""Just enough PNG reading to find where a picture has drawn pixels."""
import struct
import zlib


def _chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + n]
        pos += 12 + n


def size(data):
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            w, h = struct.unpack(">II", body[:8])
            return w, h
    raise ValueError("PNG without IHDR")


def alpha_bbox(data):
    """Bounding box (x0, y0, x1, y1), exclusive ends, of the pixels with alpha > 0
    in an 8-bit RGBA PNG, or None when the picture is empty.

    PNG filters work per byte with a stride of one pixel, so the alpha channel can
    be unfiltered on its own, which keeps this fast enough in plain Python."""
    w = h = None
    idat = []
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("expected 8-bit RGB(A), not interlaced")
            if ctype == 2:          # fully opaque picture
                return 0, 0, w, h
        elif kind == b"IDAT":
            idat.append(body)
    raw = zlib.decompress(b"".join(idat))
    stride = w * 4 + 1
    prev = bytearray(w)
    x0, y0, x1, y1 = w, h, -1, -1
    for y in range(h):
        row = raw[y * stride:(y + 1) * stride]
        ftype = row[0]
        a = bytearray(row[4::4])
        if ftype == 1:
            for i in range(1, w):
                a[i] = (a[i] + a[i - 1]) & 255
        elif ftype == 2:
            for i in range(w):
                a[i] = (a[i] + prev[i]) & 255
        elif ftype == 3:
            a[0] = (a[0] + (prev[0] >> 1)) & 255
            for i in range(1, w):
                a[i] = (a[i] + ((a[i - 1] + prev[i]) >> 1)) & 255
        elif ftype == 4:
            a[0] = (a[0] + prev[0]) & 255
            for i in range(1, w):
                left, up, ul = a[i - 1], prev[i], prev[i - 1]
                p = left + up - ul
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - ul)
                if pa <= pb and pa <= pc:
                    pr = left
                elif pb <= pc:
                    pr = up
                else:
                    pr = ul
                a[i] = (a[i] + pr) & 255
        prev = a
        if any(a):
            if y < y0:
                y0 = y
            y1 = y
            # first and last non-zero column of this row
            s = a.lstrip(b"\x00")
            first = w - len(s)
            last = len(a.rstrip(b"\x00")) - 1
            if first < x0:
                x0 = first
            if last > x1:
                x1 = last
    if y1 < 0:
        return None
    return x0, y0, x1 + 1, y1 + 1
