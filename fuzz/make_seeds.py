#!/usr/bin/env python3
"""Writes seed inputs for every fuzz target into DIR/<target>/, from qrencode and zint symbols
laid out as each target reads its input (see the comment at the top of each *_fuzz.cpp)."""
import os
import random
import struct
import subprocess
import sys
import tempfile


def run(args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def qr_modules(text, level, version=None):
    args = ['qrencode', '-t', 'ASCII', '-m', '0', '-l', level] + (['-v', str(version)] if version else [])
    rows = [row for row in run(args + [text]).splitlines() if row]
    return [[row[2 * i] == '#' for i in range(len(row) // 2)] for row in rows]


def zint_modules(symbology, data):
    """The first row of zint's dump, four modules a hexadecimal digit, padding dropped."""
    bits = []
    for digit in run(['zint', '-b', str(symbology), '--dump', '-d', data]).splitlines()[0].replace(' ', ''):
        bits += [(int(digit, 16) >> b) & 1 == 1 for b in (3, 2, 1, 0)]
    while bits and not bits[-1]:
        bits.pop()
    return bits


def zint_rows(symbology, args, data):
    """Every row of zint's dump, four modules a hexadecimal digit, padding dropped."""
    rows = []
    for line in run(['zint', '-b', symbology, '--dump'] + args + ['-d', data]).splitlines():
        bits = []
        for digit in line.replace(' ', ''):
            bits += [(int(digit, 16) >> b) & 1 == 1 for b in (3, 2, 1, 0)]
        rows.append(bits)
    width = max(max((i + 1 for i, b in enumerate(r) if b), default=0) for r in rows)
    return [r[:width] for r in rows]


def pack_bits(bits):
    return [sum((1 << (7 - k)) for k in range(8) if i + k < len(bits) and bits[i + k])
            for i in range(0, len(bits), 8)]


def run_widths(bits):
    widths, colour, n = [], False, 0
    for b in bits:
        if b == colour:
            n += 1
        else:
            widths.append(n)
            colour, n = b, 1
    return widths + [n]


def bit_stream(fields):
    s = ''.join(format(value, '0%db' % width) for value, width in fields)
    s += '0' * (-len(s) % 8)
    return [int(s[i:i + 8], 2) for i in range(0, len(s), 8)]


QR_SYMBOLS = [('HELLO WORLD', 'M', None), ('0123456789012345', 'L', None),
              ('http://example.com/x?y=1', 'Q', None), ('日本語テキスト', 'H', None),
              ('mixed 123 ABC abc', 'L', 7), ('A' * 40, 'M', 12)]
LINEAR_SYMBOLS = [(20, 'HELLO123'), (25, 'CODE93TEST'), (3, '12345678'), (13, '590123412345'),
                  (13, '5901234'), (34, '01234567890'), (13, '590123412345+12'),
                  (13, '590123412345+12345'), (37, '0123456+12'), (8, 'CODE39'),
                  (9, 'Ab!'), (18, 'A40156B')]
# Mode indicator and fields of one segment each: numeric, alphanumeric, byte, ECI UTF-8 and
# byte, Kanji, Hanzi, structured append, FNC1 first and second position.
BIT_STREAMS = [
    [(1, 4), (8, 10), (12, 10), (345, 10), (67, 7)],
    [(2, 4), (5, 9), (17 * 45 + 14, 11), (21 * 45 + 21, 11), (24, 6)],
    [(4, 4), (3, 8), (0x61, 8), (0x62, 8), (0xC3, 8)],
    [(7, 4), (26, 8), (4, 4), (2, 8), (0xE4, 8), (0xB8, 8)],
    [(8, 4), (1, 8), (0x1AAA, 13)],
    [(0xD, 4), (1, 4), (1, 8), (0x0AAA, 13)],
    [(3, 4), (0x12, 8), (0x77, 8), (4, 4), (1, 8), (0x41, 8)],
    [(5, 4), (2, 4), (2, 9), (0, 11)],
    [(9, 4), (65, 8), (4, 4), (1, 8), (0x41, 8)],
]


# Aztec symbols: compact and full sizes, binary, GS1, ECI, structured append, a rune.
AZTEC_SYMBOLS = [(['-b', '92', '--vers=1'], 'Hello'), (['-b', '92', '--vers=4'], 'Aa 09 ,.:;!? \r\n'),
                 (['-b', '92', '--vers=7'], 'FULL 0123456789'), (['-b', '92', '--gs1'], '[01]09501101530003[10]AB'),
                 (['-b', '92', '--eci=7'], 'Привет'), (['-b', '92', '--structapp=2,3,ID'], 'PART'),
                 (['-b', '92', '--vers=16'], 'x' * 300), (['-b', '128'], '42')]

# MaxiCode symbols: the structured carrier message of modes 2 and 3, and modes 4 to 6.
MAXICODE_SYMBOLS = [(['--mode=2', '--primary=152382802840001'], 'PARCEL'), (['--mode=3', '--primary=B1050056999'], 'BOX'),
                    (['--mode=4'], 'Hello MaxiCode 0123456789'), (['--mode=5'], 'ENHANCED'), (['--mode=6'], 'PROGRAM')]

# GS1 element strings, the separator as character 29: fixed and variable lengths, a decimal in
# the AI, dates, check digits and an unknown AI.
GS1_STRINGS = ['010952123454321317250101\x1d10ABC', '00123456789012345675', '3103001750\x1d3922199',
               '8010AB#C\x1d7003250101235921XY', '2399\x1d10A']


# DataBar symbols by zint name and data, and the bits of two Expanded symbols' data characters.
DATABAR_SYMBOLS = [('DBAR_OMN', '0952123454321'), ('DBAR_STK', '1234567890123'), ('DBAR_LTD', '1234567890123'),
                   ('DBAR_EXP', '[01]09521234543213[17]250101[10]ABC'), ('DBAR_EXPSTK', '[10]abc-DEF+ 12[21]X')]
EXPANDED_BITS = ['010000001110111000000111101101110001100101000001001101001000110001001000100100100110000100000100001100010001',
                 '001111011101111001110110110010000111110011010010001100111101011110011001010111111111']


def zint_row_widths(symbology, data):
    """Every row of zint's dump as run widths from its first dark module, rows of separators left out."""
    rows = []
    for line in run(['zint', '-b', symbology, '--cols=2', '--dump', '-d', data]).splitlines():
        bits = []
        for digit in line.replace(' ', ''):
            bits += [(int(digit, 16) >> b) & 1 == 1 for b in (3, 2, 1, 0)]
        while bits and not bits[-1]:
            bits.pop()
        while bits and not bits[0]:
            bits.pop(0)
        widths = run_widths(bits)[1:] if bits else []
        if len(widths) > 20 and max(widths) > 1:
            rows.append(widths)
    return rows


def pnm(kind, modules, scale, plain):
    """A PBM (kind 1), PGM (2) or PPM (3) of the module grid, plain or raw."""
    side = len(modules) * scale
    dark = [[modules[y // scale][x // scale] for x in range(side)] for y in range(side)]
    header = b'P%d\n# seed\n%d %d\n' % (kind if plain else kind + 3, side, side) + (b'' if kind == 1 else b'255\n')
    if plain:
        values = {1: lambda d: [int(d)], 2: lambda d: [0 if d else 255], 3: lambda d: [0 if d else 255, 40, 200]}[kind]
        return header + '\n'.join(' '.join(str(v) for d in row for v in values(d)) for row in dark).encode() + b'\n'
    if kind == 1:
        return header + b''.join(bytes(pack_bits(row)) for row in dark)
    return header + bytes(v for row in dark for d in row for v in ([0 if d else 255] * (3 if kind == 3 else 1)))


def bmp8(modules, scale):
    """An 8-bit BMP with a two-colour palette, bottom-up rows padded to four bytes."""
    side = len(modules) * scale
    rows = [bytes(1 if modules[y // scale][x // scale] else 0 for x in range(side)) for y in reversed(range(side))]
    stride = (side + 3) // 4 * 4
    pixels = b''.join(row + b'\0' * (stride - side) for row in rows)
    palette = b'\xff\xff\xff\0' + b'\0\0\0\0'
    offset = 14 + 40 + len(palette)
    return (b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) +
            struct.pack('<IiiHHIIiiII', 40, side, side, 1, 8, 0, len(pixels), 2835, 2835, 2, 0) + palette + pixels)


def exif_turned(jpeg, orientation):
    """The JPEG with an EXIF segment saying how to turn it, right after its start marker."""
    tiff = b'II*\0' + struct.pack('<IHHHIHH', 8, 1, 0x0112, 3, 1, orientation, 0) + b'\0\0\0\0'
    payload = b'Exif\0\0' + tiff
    return jpeg[:2] + b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload + jpeg[2:]


def image_files():
    """Small files of every format the image loader reads, each holding a QR symbol."""
    files = {}
    symbol = qr_modules('IMAGE FILE 42', 'M')
    quiet = [False] * (len(symbol) + 8)
    modules = [quiet] * 4 + [[False] * 4 + row + [False] * 4 for row in symbol] + [quiet] * 4
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)

        for kind in ('PNG', 'GIF', 'TIF', 'BMP'):
            name = 'qr.' + kind.lower()
            run(['zint', '-b', '58', '--scale=2', '--filetype=' + kind, '-o', path(name), '-d', 'IMAGE FILE 42'])
            files[name] = open(path(name), 'rb').read()
        with open(path('qr.ppm'), 'wb') as f:
            f.write(pnm(3, modules, 3, False))
        for name, args in (('qr.jpg', []), ('qr_progressive.jpg', ['-progressive']), ('qr_grey.jpg', ['-grayscale'])):
            run(['cjpeg', '-quality', '85'] + args + ['-outfile', path(name), path('qr.ppm')])
            files[name] = open(path(name), 'rb').read()
        files['qr_turned.jpg'] = exif_turned(files['qr.jpg'], 6)
        for name, args in (('qr.webp', ['-q', '80']), ('qr_lossless.webp', ['-lossless'])):
            run(['cwebp', '-quiet'] + args + [path('qr.png'), '-o', path(name)])
            files[name] = open(path(name), 'rb').read()
    for kind, extension in ((1, 'pbm'), (2, 'pgm'), (3, 'ppm')):
        files['qr.' + extension] = pnm(kind, modules, 2, False)
        files['qr_plain.' + extension] = pnm(kind, modules, 1, True)
    files['qr8.bmp'] = bmp8(modules, 2)
    return files


PDF417_SYMBOLS = [('PDF417', ['--cols=2'], 'PDF417'), ('PDF417COMP', ['--cols=2'], 'compact 1'),
                  ('PDF417', ['--cols=3', '--structapp=1,2,77'], 'macro'),
                  ('PDF417', ['--cols=4', '--secure=1'], '0123456789' * 4)]
MICROPDF417_SYMBOLS = [('MICROPDF417', ['--cols=1'], 'MICRO'), ('MICROPDF417', ['--cols=2'], 'micro 2'),
                       ('MICROPDF417', ['--cols=3'], '0123456789' * 3),
                       ('MICROPDF417', ['--cols=4', '--structapp=1,2,77'], 'macro')]
# Data Matrix symbols: zint's --vers picks the size (1..24 squares, 25..30 rectangles, 31..48
# the rectangular extensions); encodations, GS1, ECI and structured append.
DATAMATRIX_SYMBOLS = [(1, [], '12'), (3, [], 'case-173'), (8, ['--gs1'], '[01]09501101530003'),
                      (27, ['--eci=7'], 'Привет'), (31, ['--structapp=1,2'], 'ABC'),
                      (15, [], 'Data Matrix ' * 8)]
# Data codewords for the encodation parser: C40 with shifts, Text, X12, EDIFACT, Base 256, ECI,
# FNC1, upper shift and pad.
DATAMATRIX_CODEWORDS = [[230, 91, 11, 254, 66], [239, 91, 11, 254], [238, 89, 233, 254, 66],
                        [240, 4, 39, 192, 123], [231, 44, 199, 90, 221], [241, 8, 235, 81, 66],
                        [232, 131, 141, 129, 30], [66, 67, 68, 129, 101, 251]]
# Data codewords (the length first is added): text with shifts, bytes 901 and 924, numeric,
# ECI, reader initialisation and a Macro PDF417 block with every optional field.
PDF417_MESSAGES = [
    (40, [27 * 30 + 0, 29 * 30 + 3, 28 * 30 + 1, 25 * 30 + 4, 29 * 30 + 9, 913, 200, 1]),
    (41, [901, 1, 2, 3, 4, 5, 6, 7, 900, 924, 100, 200, 300, 400, 500]),
    (42, [902, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 902, 11, 100]),
    (43, [921, 927, 26, 1, 926, 3, 4, 925, 5, 0]),
    (44, [1, 928, 111, 100, 123, 456, 923, 0, 1, 2, 923, 1, 111, 103, 923, 2, 1, 2, 3, 923, 3, 4,
          923, 4, 5, 923, 5, 111, 200, 923, 6, 111, 300, 922]),
    (3, [903, 1, 2, 3]),
]


def main(top):
    def write(target, name, data):
        os.makedirs(os.path.join(top, target), exist_ok=True)
        with open(os.path.join(top, target, name), 'wb') as f:
            f.write(bytes(data))

    images = []
    for n, (text, level, version) in enumerate(QR_SYMBOLS):
        modules = qr_modules(text, level, version)
        size = len(modules)
        write('qr_decoder', 'qr%d' % n, [(size - 17) // 4 - 1, 0] + pack_bits(sum(modules, [])))
        scale, quiet = (3 if size < 40 else 2), 4
        side = (size + 2 * quiet) * scale
        image = [modules[y // scale - quiet][x // scale - quiet]
                 if quiet <= y // scale < size + quiet and quiet <= x // scale < size + quiet else False
                 for y in range(side) for x in range(side)]
        width_bits = [(side - 1) & 0xFF]
        wide = 0x80 if side - 1 >= 256 else 0
        write('scan', 'qr%d_bits' % n, [4 | 8 | wide] + width_bits + pack_bits(image))
        if side <= 150:
            write('scan', 'qr%d_grey' % n, [8 | wide] + width_bits + [0 if p else 255 for p in image])
        # Every symbol, QR Code only (option 2), no pass skipped.
        write('scan_all', 'qr%d_bits' % n, [4 | 2 | wide] + width_bits + pack_bits(image))
        images.append((side, image))
    # Two symbols side by side, for the search of every symbol.
    (side_a, a), (side_b, b) = images[0], images[1]
    side = max(side_a, side_b)
    pair = [(a[y * side_a + x] if y < side_a and x < side_a else False) if x < side
            else (b[y * side_b + x - side] if y < side_b and x - side < side_b else False)
            for y in range(side) for x in range(2 * side)]
    write('scan_all', 'qr_pair_bits', [4 | 2 | (0x80 if 2 * side - 1 >= 256 else 0),
                                       (2 * side - 1) & 0xFF] + pack_bits(pair))
    for n, (symbology, data) in enumerate(LINEAR_SYMBOLS):
        modules = zint_modules(symbology, data)
        row = ([False] * 20 + [m for m in modules for _ in range(2)] + [False] * 20)[:512]
        write('scan', 'linear%d_bits' % n, [4 | (0x80 if len(row) > 256 else 0), (len(row) - 1) & 0xFF]
              + pack_bits(row * 40))
        widths = run_widths([False] * 30 + [m for m in modules for _ in range(3)] + [False] * 30)
        for reader in range(10):
            write('linear_row', 'linear%d_reader%d' % (n, reader), [reader, 0] + [min(w, 255) for w in widths])
    for n, fields in enumerate(BIT_STREAMS):
        padding = [0xEC, 0x11] * 3
        write('bitstream', 'stream%d' % n, [0, n % 4] + bit_stream(fields) + padding)
        write('bitstream', 'stream%d_v20' % n, [19, n % 4 | 8] + bit_stream(fields) + padding)
    for name, data in image_files().items():
        write('image_file', name, data)
    for n, (symbology, data) in enumerate(DATABAR_SYMBOLS):
        rows = [[min(3 * w, 255) for w in widths] for widths in zint_row_widths(symbology, data)]
        write('databar', 'databar%d' % n, [2 * n] + sum((widths + [0] for widths in rows), []))
    for n, bits in enumerate(EXPANDED_BITS):
        write('databar', 'bits%d' % n, [1] + pack_bits([b == '1' for b in bits]))
    for n, (args, data) in enumerate(AZTEC_SYMBOLS):
        grid = zint_rows(args[1], args[2:], data)
        side = len(grid)
        grid = [(row + [False] * side)[:side] for row in grid]
        write('aztec_decoder', 'aztec%d' % n, [(side - 11) // 2] + pack_bits(sum(grid, [])))
        if side <= 60:
            scale, quiet = 2, 4
            width = (side + 2 * quiet) * scale
            image = [grid[y // scale - quiet][x // scale - quiet]
                     if quiet <= y // scale < side + quiet and quiet <= x // scale < side + quiet else False
                     for y in range(width) for x in range(width)]
            write('bullseye', 'aztec%d' % n, [width - 1] + pack_bits(image))
    for n, (args, data) in enumerate(MAXICODE_SYMBOLS):
        grid = zint_rows('57', args, data)
        grid = [(row + [False] * 30)[:30] for row in grid]
        write('maxicode_decoder', 'maxicode%d' % n, [0x80] + pack_bits(sum(grid, [])))
        scale, quiet = 3, 4
        width = (30 + 2 * quiet) * scale
        image = [grid[y // scale - quiet][x // scale - quiet]
                 if quiet <= y // scale < 33 + quiet and quiet <= x // scale < 30 + quiet else False
                 for y in range((33 + 2 * quiet) * scale) for x in range(width)]
        write('bullseye', 'maxicode%d' % n, [width - 1] + pack_bits(image))
    write('aztec_decoder', 'stream_binary', [0x80] + bit_stream([(31, 5), (0, 5), (2, 11)] + [(i, 8) for i in range(33)]))
    write('aztec_decoder', 'stream_flags', [0x80] + bit_stream([(0, 5), (0, 5), (0, 3), (0, 5), (0, 5), (2, 3), (4, 4), (8, 4), (2, 5)]))
    for n, text in enumerate(GS1_STRINGS):
        write('gs1', 'gs1_%d' % n, text.encode())
    # Rows 3 modules high for PDF417, 2 for MicroPDF417.
    for target, height, symbols in (('pdf417_detect', 3, PDF417_SYMBOLS),
                                    ('micropdf417_detect', 2, MICROPDF417_SYMBOLS)):
        for n, (symbology, args, data) in enumerate(symbols):
            rows = zint_rows(symbology, args, data)
            scale, quiet = 2, 4
            width = (len(rows[0]) + 2 * quiet) * scale
            image = [False] * (width * quiet * scale)
            for row in rows:
                line = [False] * (quiet * scale) + [m for m in row for _ in range(scale)] + [False] * (quiet * scale)
                image += line * (height * scale)
            image += [False] * (width * quiet * scale)
            if width <= 512:
                write(target, '%s_%d_bits' % (target.split('_')[0], n),
                      [4 | (0x80 if width - 1 >= 256 else 0), (width - 1) & 0xFF] + pack_bits(image))
    for n, (first, codewords) in enumerate(PDF417_MESSAGES):
        write('pdf417_decoder', 'message%d' % n, [first, 2 if first < 34 else 0]
              + sum(([c >> 8, c & 0xFF] for c in [len(codewords) + 1] + codewords), []))
    for n, (version, args, data) in enumerate(DATAMATRIX_SYMBOLS):
        rows = zint_rows('DATAMATRIX', args + ['--vers=%d' % version], data)
        write('datamatrix_decoder', 'symbol%d' % n, [version - 1, 0] + pack_bits(sum(rows, [])))
        scale, quiet = 3, 2
        width = (len(rows[0]) + 2 * quiet) * scale
        image = [False] * (width * quiet * scale)
        for row in rows:
            line = [False] * (quiet * scale) + [m for m in row for _ in range(scale)] + [False] * (quiet * scale)
            image += line * scale
        image += [False] * (width * quiet * scale)
        if width <= 512:
            write('datamatrix_detect', 'symbol%d_bits' % n,
                  [4 | (0x80 if width - 1 >= 256 else 0), (width - 1) & 0xFF] + pack_bits(image))
        # The same symbol dot-peened (each module a 2-pixel dot in 4, with gaps between), read
        # with TRY_HARDER (option bit 0).
        scale = 4
        width = (len(rows[0]) + 2 * quiet) * scale
        dotted = [False] * (width * quiet * scale)
        for row in rows:
            dots = [False] * (quiet * scale) + [m and 0 < i < 3 for m in row for i in range(scale)] \
                + [False] * (quiet * scale)
            dotted += [False] * width + dots * 2 + [False] * width
        dotted += [False] * (width * quiet * scale)
        if width <= 512:
            write('datamatrix_detect', 'symbol%d_dotted' % n,
                  [4 | 1 | (0x80 if width - 1 >= 256 else 0), (width - 1) & 0xFF] + pack_bits(dotted))
    for n, codewords in enumerate(DATAMATRIX_CODEWORDS):
        write('datamatrix_decoder', 'codewords%d' % n, [0x80, 0] + codewords)
    random.seed(1)
    write('reed_solomon', 'zero', [0, 10] + [0] * 26)
    for field in range(8):
        write('reed_solomon', 'random%d' % field, [field, random.randrange(256)] + [random.randrange(256) for _ in range(40)])


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: make_seeds.py DIR')
    main(sys.argv[1])
