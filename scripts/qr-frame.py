#!/usr/bin/env python3
"""Writes a camera-like frame (PGM): a QR symbol from qrencode, or with --zint a linear symbol
from zint, centred on a white frame."""
import argparse
import subprocess


def qr_modules(text, encoding=None):
    """The modules of a QR symbol; with an encoding, the text's bytes in it as one byte segment
    without ECI."""
    if encoding is None:
        command, data = ["qrencode", "-t", "ASCII", "-m", "0", text], None
    else:
        command, data = ["qrencode", "-8", "-t", "ASCII", "-m", "0"], text.encode(encoding)
    ascii_art = subprocess.run(command, input=data, check=True,
                               capture_output=True).stdout.decode("ascii")
    return [[line[i] == "#" for i in range(0, len(line), 2)]
            for line in ascii_art.splitlines() if line.strip()]


def linear_row(symbology, text):
    """The bars of a linear symbol, one flag a module; zint dumps them as hex digits."""
    dump = subprocess.run(["zint", "--dump", "-b", str(symbology), "-d", text],
                          check=True, capture_output=True, text=True).stdout
    bits = "".join(format(int(byte, 16), "08b") for byte in dump.split())
    return [bit == "1" for bit in bits.rstrip("0")]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("text")
    parser.add_argument("output", help="the frame, a binary PGM file")
    parser.add_argument("--size", default="640x480", help="frame size WxH (default 640x480)")
    parser.add_argument("--fill", type=float, default=0.7,
                        help="share of the frame height (QR) or width (linear) the symbol "
                             "takes (default 0.7)")
    parser.add_argument("--encoding", metavar="NAME",
                        help="QR: the text's bytes in this character set (Python's name)")
    parser.add_argument("--zint", type=int, metavar="TYPE",
                        help="a linear symbol of zint's barcode TYPE (13: EAN-13, 20: Code 128)")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.lower().split("x"))

    if args.zint is None:
        modules = qr_modules(args.text, args.encoding)
        count = len(modules)
        scale = max(1, int(min(width, height) * args.fill) // count)
        if count * scale > min(width, height):
            raise SystemExit("the symbol does not fit into %dx%d" % (width, height))
        rows = [(row, scale) for row in modules]
    else:
        row = linear_row(args.zint, args.text)
        quiet = 10
        scale = max(1, int(width * args.fill) // (len(row) + 2 * quiet))
        if (len(row) + 2 * quiet) * scale > width:
            raise SystemExit("the symbol does not fit into %dx%d" % (width, height))
        rows = [(row, height // 3)]
    symbol_width = len(rows[0][0]) * scale
    symbol_height = sum(h for _, h in rows)
    left = (width - symbol_width) // 2
    top = (height - symbol_height) // 2

    pixels = bytearray(b"\xff" * (width * height))
    y = top
    for line, line_height in rows:
        for column, dark in enumerate(line):
            if not dark:
                continue
            for row_y in range(y, y + line_height):
                start = row_y * width + left + column * scale
                pixels[start:start + scale] = b"\x00" * scale
        y += line_height
    with open(args.output, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (width, height))
        out.write(pixels)


if __name__ == "__main__":
    main()
