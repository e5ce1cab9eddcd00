#!/usr/bin/env python3
"""Checks a windowed run: the screenshots taken from the real window show the game (not a
black or empty picture), and the sound device's recording is loud while the map greets the
child and silent while the full-screen ad mutes the game.

    check_window_run.py LOG RAW_AUDIO SCREENSHOT...
"""
import re
import struct
import sys
import zlib


def png_pixels(path):
    """Decodes an 8-bit RGB or RGBA PNG (what SDL_image writes) into rows of bytes."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype in (2, 6), "unexpected PNG format in " + path
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, bpp, rows


def colour_count(path):
    w, h, bpp, rows = png_pixels(path)
    seen = set()
    for y in range(0, h, 8):
        r = rows[y]
        for x in range(0, w, 8):
            seen.add(r[x * bpp:x * bpp + 3])
    return w, h, len(seen)


def main():
    log_path, raw_path, shots = sys.argv[1], sys.argv[2], sys.argv[3:]
    log = open(log_path, encoding="utf-8", errors="replace").read()
    m = re.search(r"audio: (\w+) device, (\d+) Hz, (\d+) channels, format (\d+)", log)
    assert m, "the game logged no sound device"
    driver, rate, channels, fmt = m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4))
    assert driver == "disk", "the sound went to %s, not to the recording" % driver
    assert fmt in (0x8010, 0x9010), "expected 16-bit samples, got format %#x" % fmt
    marks = {k: float(v) for k, v in re.findall(r"\[audio-mark\] (\S+) ([0-9.]+)", log)}
    for k in ("map", "greeting-done", "muted-from", "muted-to"):
        assert k in marks, "mark %s missing from the log" % k

    pcm = open(raw_path, "rb").read()
    frame = 2 * channels
    total = len(pcm) // frame

    def peak(t0, t1):
        a, b = max(0, int(t0 * rate)), min(total, int(t1 * rate))
        if b <= a:
            return None
        samples = struct.unpack("<%dh" % ((b - a) * channels), pcm[a * frame:b * frame])
        return max(abs(s) for s in samples)

    loud = peak(marks["map"], marks["greeting-done"])
    quiet = peak(marks["muted-from"] + 0.3, marks["muted-to"] - 0.1)
    assert loud is not None and quiet is not None, "the recording is shorter than the run (%d frames)" % total
    print("recording: %d Hz, %d channels, %.1f s; greeting peak %d, ad peak %d" % (rate, channels, total / rate, loud, quiet))
    assert loud > 1500, "the greeting was silent in the recording"
    assert quiet < 50, "the game was not silent under the ad"

    for s in shots:
        w, h, n = colour_count(s)
        print("%s: %dx%d, %d colours" % (s, w, h, n))
        assert w >= 640 and h >= 360, s + " is not a window picture"
        assert n > 20, s + " shows no game (%d colours)" % n
    print("window and sound: ok")


if __name__ == "__main__":
    main()
