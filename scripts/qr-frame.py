#!/usr/bin/env python3
"""Writes a camera-like frame: a QR symbol from qrencode, centred on a white frame (PGM)."""
import argparse
import subprocess


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("text")
    parser.add_argument("output", help="the frame, a binary PGM file")
    parser.add_argument("--size", default="640x480", help="frame size WxH (default 640x480)")
    parser.add_argument("--fill", type=float, default=0.7,
                        help="share of the frame height the symbol takes (default 0.7)")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.lower().split("x"))

    ascii_art = subprocess.run(["qrencode", "-t", "ASCII", "-m", "0", args.text],
                               check=True, capture_output=True, text=True).stdout
    modules = [[line[i] == "#" for i in range(0, len(line), 2)]
               for line in ascii_art.splitlines() if line.strip()]
    count = len(modules)
    scale = max(1, int(min(width, height) * args.fill) // count)
    if count * scale > min(width, height):
        raise SystemExit("the symbol does not fit into %dx%d" % (width, height))
    left = (width - count * scale) // 2
    top = (height - count * scale) // 2

    pixels = bytearray(b"\xff" * (width * height))
    for row, line in enumerate(modules):
        for column, dark in enumerate(line):
            if not dark:
                continue
            for y in range(top + row * scale, top + (row + 1) * scale):
                start = y * width + left + column * scale
                pixels[start:start + scale] = b"\x00" * scale
    with open(args.output, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (width, height))
        out.write(pixels)


if __name__ == "__main__":
    main()
