#!/usr/bin/env python3
"""pixels.py DIR LIST: checks small areas of a page test's screenshots.
LIST holds lines "FILE X Y W H RRGGBB" ('#' starts a comment): every pixel
of the W x H area at X,Y of DIR/FILE must have that colour (within 8).
Only the standard library; 8-bit RGB(A) PNGs as lumen writes them."""
import struct
import sys
import zlib


def rows_of(path, last):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        (n,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(min(last + 1, height)):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, bpp, rows


def main():
    folder, listing = sys.argv[1], sys.argv[2]
    checks = []
    for number, text in enumerate(open(listing), 1):
        text = text.split("#", 1)[0].split()
        if text:
            checks.append((number, text[0], *map(int, text[1:5]), text[5]))
    cache, failed = {}, 0
    for number, name, x, y, w, h, want in checks:
        if name not in cache:
            last = max(c[3] + c[5] for c in checks if c[1] == name)
            cache[name] = rows_of(folder + "/" + name, last)
        width, height, bpp, rows = cache[name]
        exp = tuple(int(want[i:i + 2], 16) for i in (0, 2, 4))
        bad = None
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                if not (0 <= xx < width and yy < len(rows)):
                    bad = (xx, yy, "outside")
                    break
                got = tuple(rows[yy][xx * bpp:xx * bpp + 3])
                if any(abs(g - e) > 8 for g, e in zip(got, exp)):
                    bad = (xx, yy, bytes(got).hex())
                    break
            if bad:
                break
        if bad:
            failed += 1
            print(f"{listing}:{number}: {name} at {bad[0]},{bad[1]} is {bad[2]}, not {want}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
