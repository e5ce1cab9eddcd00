"""Checks of the opacity table writer on small PNGs made here (every row filter, with and
without an alpha channel), and of its caching."""
import json
import os
import struct
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scan_opacity  # noqa: E402


def png(width, height, pixels, ctype=6, filters=(0,), trns=False):
    """pixels(x, y) -> tuple of channel values; rows use the given filters in turn."""
    bpp = 4 if ctype == 6 else 3
    raw = bytearray()
    prev = bytes(width * bpp)
    for y in range(height):
        row = bytes(c for x in range(width) for c in pixels(x, y)[:bpp])
        f = filters[y % len(filters)]
        out = bytearray(row)
        for i in range(len(row)):
            left = row[i - bpp] if i >= bpp else 0
            up = prev[i]
            up_left = prev[i - bpp] if i >= bpp else 0
            pred = {0: 0, 1: left, 2: up, 3: (left + up) >> 1, 4: scan_opacity._paeth(left, up, up_left)}[f]
            out[i] = (row[i] - pred) & 0xFF
        raw += bytes([f]) + out
        prev = row

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    data = scan_opacity.SIG + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, ctype, 0, 0, 0))
    if trns:
        data += chunk(b"tRNS", b"\x00\x00\x00\x00\x00\x00")
    return data + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")


class OpacityTest(unittest.TestCase):
    def test_cases(self):
        solid = lambda x, y: (10 * x % 256, 20 * y % 256, 7, 255)
        hole_last = lambda x, y: (x, y, 0, 0 if (x, y) == (5, 6) else 255)
        cases = [
            ("RGB without transparency", png(6, 4, solid, ctype=2), True),
            ("RGB with a transparent key colour", png(6, 4, solid, ctype=2, trns=True), False),
            ("RGBA, every filter, all opaque", png(8, 10, solid, filters=(0, 1, 2, 3, 4)), True),
            ("RGBA, one clear pixel in the last row", png(6, 7, hole_last, filters=(4, 3, 2, 1)), False),
            ("RGBA, clear first pixel", png(3, 3, lambda x, y: (0, 0, 0, 0 if x == y == 0 else 255)), False),
        ]
        for name, data, opaque in cases:
            with self.subTest(name):
                self.assertEqual(scan_opacity.is_opaque(data), opaque)

    def test_tables_are_written_per_folder_and_kept_while_the_images_stay(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "Sprites", "Map")
            os.makedirs(folder)
            with open(os.path.join(folder, "tile-half.png"), "wb") as f:
                f.write(png(4, 4, lambda x, y: (1, 2, 3, 255), ctype=2))
            with open(os.path.join(folder, "cloud-half.png"), "wb") as f:
                f.write(png(4, 4, lambda x, y: (1, 2, 3, 0)))
            with open(os.path.join(folder, "broken-half.png"), "wb") as f:
                f.write(b"not a picture")
            self.assertEqual(scan_opacity.main(["scan", root]), 0)
            table_path = os.path.join(folder, "_opacity.json")
            with open(table_path, encoding="utf-8") as f:
                self.assertEqual(json.load(f), {"tile-half": 1, "cloud-half": 0, "broken-half": 0})
            stamp = os.path.getmtime(table_path)
            time.sleep(0.01)
            self.assertFalse(scan_opacity.scan_folder(folder, os.listdir(folder)), "nothing changed")
            self.assertEqual(os.path.getmtime(table_path), stamp)
            with open(os.path.join(folder, "new-half.png"), "wb") as f:
                f.write(png(2, 2, lambda x, y: (0, 0, 0, 255)))
            self.assertTrue(scan_opacity.scan_folder(folder, os.listdir(folder)), "a new image")


if __name__ == "__main__":
    unittest.main()
