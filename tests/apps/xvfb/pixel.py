#!/usr/bin/env python3
"""pixel.py FILE X Y RRGGBB: true when the PNG's pixel at X,Y has that colour
(within a small tolerance). Reads PNGs with the page tests' reader."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "pages"))
from pixels import rows_of  # noqa: E402


def main():
    path, x, y, want = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    width, height, bpp, rows = rows_of(path, y)
    if not (0 <= x < width and 0 <= y < height):
        print(f"{path}: {x},{y} is outside {width}x{height}")
        return 1
    got = tuple(rows[y][x * bpp:x * bpp + 3])
    exp = tuple(int(want[i:i + 2], 16) for i in (0, 2, 4))
    if any(abs(g - e) > 8 for g, e in zip(got, exp)):
        print(f"{path}: pixel {x},{y} is {bytes(got).hex()}, not {want}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
