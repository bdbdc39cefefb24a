#!/usr/bin/python3
"""Crowded labels: many linear symbols on one image, read with the every-symbol scan.

Lays out real encoders' symbols (zint: Code 128, GS1-128, EAN-13, EAN-8, UPC-A, UPC-E, ITF,
ITF-14, Code 39) as product labels, component reel labels, shipping labels and sheets of
tags: 3 to 15 symbols an image, of mixed sizes and orientations, captions and print between
them. Each label is drawn at print resolution, turned (0/90/180/270 and a small tilt),
brought down to 1 to 3 pixels a narrow bar and photographed: perspective, blur, JPEG, uneven
light, or all of them. The seed is fixed, so every run makes the same set.

Scores every symbol (its text read exactly; a text that is no symbol of the image is wrong),
Quillon next to ZBar, and prints Markdown tables by distortion, narrow-bar width, symbology
and layout.

Usage: scripts/crowded-labels.py [--labels N] [--seed S] [--scan PATH] [--scan-args ARGS]
                                 [--keep DIR] [--no-zbar] [--json FILE]
Needs zint, python3-pil, python3-numpy, fonts-dejavu-core and (for the peer) python3-zbar.
"""
import argparse
import json
import math
import os
import random
import shlex
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from sweep_images import homography, jpeg, noise, zbar_texts

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONTS = ['/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
         '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',
         '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf']
GS = '\x1d'
# Pixels a module at print resolution for a symbol of size 1; the label is brought down from
# there to its narrow-bar width.
PRINT_MODULE = 4


def check_digit(digits):
    total = sum(int(c) * (3 if (len(digits) - i) % 2 == 1 else 1) for i, c in enumerate(digits))
    return str((10 - total % 10) % 10)


def digits(rng, n):
    return ''.join(str(rng.randrange(10)) for _ in range(n))


def alnum(rng, n, alphabet='ABCDEFGHJKLMNPQRSTUVWXYZ0123456789'):
    return ''.join(rng.choice(alphabet) for _ in range(n))


# Symbologies: zint options and a maker of (zint data, expected text, caption).
def code128(rng):
    kind = rng.randrange(5)
    if kind == 0:
        text = rng.choice(['1P', 'P', '30P']) + alnum(rng, rng.randrange(6, 14), 'ABCDEFGHJKLMNPRSTUVWXYZ0123456789-')
        caption = 'PART NO'
    elif kind == 1:
        text = rng.choice(['Q', '7Q']) + str(rng.randrange(1, 100000))
        caption = 'QTY'
    elif kind == 2:
        text = rng.choice(['1T', '10D', '9D', 'S']) + digits(rng, rng.randrange(4, 12))
        caption = rng.choice(['LOT', 'DATE CODE', 'SERIAL'])
    elif kind == 3:
        text = digits(rng, 2 * rng.randrange(3, 10))  # code set C: short and dense
        caption = 'REF'
    else:
        text = alnum(rng, rng.randrange(3, 9), 'abcdefghijkmnopqrstuvwxyz0123456789') + '-' + alnum(rng, 3)
        caption = 'ID'
    return text, text, caption


def gs1_128(rng):
    kind = rng.randrange(3)
    if kind == 0:
        body = '0' + digits(rng, 16)
        sscc = body + check_digit(body)
        return '[00]' + sscc, '00' + sscc, 'SSCC'
    if kind == 1:
        zipcode = digits(rng, 5)
        return '[420]' + zipcode, '420' + zipcode, 'SHIP TO POSTAL CODE'
    body = digits(rng, 13)
    g = body + check_digit(body)
    batch = alnum(rng, rng.randrange(3, 8))
    return '[01]%s[10]%s' % (g, batch), '01' + g + '10' + batch, 'GTIN / BATCH'


def ean13(rng):
    body = rng.choice(['40', '50', '73', '87', '90']) + digits(rng, 10)
    return body, body + check_digit(body), ''


def ean8(rng):
    body = digits(rng, 7)
    return body, body + check_digit(body), ''


def upca(rng):
    body = rng.choice('0136') + digits(rng, 10)
    return body, body + check_digit(body), ''


def upce(rng):
    # A last digit of 5 to 9 keeps the expansion simple: the manufacturer's five digits (the
    # fifth not 0), then 0000 and that digit.
    body = '0' + digits(rng, 4) + str(rng.randrange(1, 10)) + str(rng.randrange(5, 10))
    d = body[1:]
    expanded = '0' + d[:5] + '0000' + d[5]
    return body, body + check_digit(expanded), ''


def itf(rng):
    text = digits(rng, 2 * rng.randrange(4, 8))
    return text, text, 'CARTON'


def itf14(rng):
    body = rng.choice('123') + digits(rng, 12)
    return body, body + check_digit(body), 'CASE CODE'


def code39(rng):
    text = alnum(rng, rng.randrange(4, 11), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-')
    return text, text, 'ASSET'


SYMBOLOGIES = {
    'Code 128': ('-b 20', code128),
    'GS1-128': ('-b 16 --gs1', gs1_128),
    'EAN-13': ('-b 13', ean13),
    'EAN-8': ('-b 13', ean8),
    'UPC-A': ('-b 34', upca),
    'UPC-E': ('-b 37', upce),
    'ITF': ('-b 3', itf),
    'ITF-14': ('-b 89', itf14),
    'Code 39': ('-b 8', code39),
}


def render(name, data, path, size, height):
    """The symbol with its quiet zones at size modules' worth of print pixels (zint's scale 1
    is 2 pixels a module), height in modules for the symbologies that take one."""
    options = SYMBOLOGIES[name][0].split()
    scale = PRINT_MODULE * size / 2
    if name not in ('EAN-13', 'EAN-8', 'UPC-A', 'UPC-E', 'ITF-14'):
        options.append('--height=%d' % height)
    subprocess.run(['zint'] + options + ['--quietzones', '--scale=%g' % scale, '-o', path, '-d', data],
                   check=True, capture_output=True)
    return Image.open(path).convert('L')


class Font:
    def __init__(self):
        self.cache = {}

    def get(self, rng, size):
        path = rng.choice(FONTS)
        key = (path, size)
        if key not in self.cache:
            self.cache[key] = ImageFont.truetype(path, size)
        return self.cache[key]


def text_block(font, rng, lines, size):
    f = font.get(rng, size)
    widths = [f.getbbox(line)[2] for line in lines]
    image = Image.new('L', (max(widths) + 4, int(len(lines) * size * 1.25) + 4), 255)
    draw = ImageDraw.Draw(image)
    for n, line in enumerate(lines):
        draw.text((2, 2 + n * size * 1.25), line, fill=rng.randrange(0, 60), font=f)
    return image


WORDS = ('MADE IN', 'BATCH', 'NET WT', 'BEST BEFORE', 'STORE DRY', 'ROHS', 'MSL 3', 'REEL',
         'TAPE', 'ESD', 'HANDLE WITH CARE', 'FRAGILE', 'FROM', 'TO', 'WAREHOUSE', 'DOCK 4',
         'PO NUMBER', 'INVOICE', 'COUNTRY', 'MFR', 'DESCRIPTION', 'CAPACITOR 10uF 25V',
         'RESISTOR 4K7 1%', 'ORGANIC', 'INGREDIENTS: WATER, SUGAR, SALT', 'KEEP REFRIGERATED')


def filler_lines(rng, n):
    return [' '.join(rng.choice(WORDS) for _ in range(rng.randrange(1, 4))) +
            ' ' + alnum(rng, rng.randrange(0, 8)) for _ in range(n)]


# Layouts: which symbologies, how many, how they turn within the label.
LAYOUTS = {
    'product': (['EAN-13', 'UPC-A', 'EAN-8', 'UPC-E', 'Code 128', 'GS1-128'], (3, 6), 0.1),
    'reel': (['Code 128', 'Code 128', 'Code 128', 'Code 39', 'GS1-128'], (4, 9), 0.05),
    'shipping': (['GS1-128', 'Code 128', 'ITF-14', 'Code 39', 'ITF', 'Code 128'], (3, 7), 0.3),
    'sheet': (list(SYMBOLOGIES), (8, 15), 0.25),
}


def symbol_item(rng, work, font, name, index, used, captioned):
    """A symbol with its caption beside or above it: (image, text, symbology, size, where),
    where the bars' centre and a point 10 pixels on in the reading direction."""
    while True:
        data, text, caption = SYMBOLOGIES[name][1](rng)
        if text not in used:
            used.add(text)
            break
    size = rng.choice([1, 1, 1, 1.5, 2])
    # Bars at least 12 modules high: the shortest that labels print (about 3 mm at 0.25 mm).
    height = rng.randrange(12, 37)
    image = render(name, data, os.path.join(work, 's%d.png' % index), size, height)
    cx, cy = image.width / 2, image.height / 2
    if captioned and caption and rng.random() < 0.8:
        words = text_block(font, rng, ['(%s) %s' % (caption[0], caption) if rng.random() < 0.5 else caption + ':'],
                           int(PRINT_MODULE * rng.uniform(5, 8)))
        # A caption beside the bars reaches into their quiet zone (10 modules), leaving 6 to 10
        # modules of it clear; others sit above.
        if rng.random() < 0.5:
            overlap = int(PRINT_MODULE * size * rng.uniform(0, 4))
            canvas = Image.new('L', (words.width - overlap + image.width, max(words.height, image.height)), 255)
            canvas.paste(image, (words.width - overlap, 0))
            cx += words.width - overlap
            canvas.paste(words, (0, (image.height - words.height) // 2), Image.eval(words, lambda v: 255 - v))
        else:
            canvas = Image.new('L', (max(words.width, image.width), words.height + image.height), 255)
            canvas.paste(words, (0, 0))
            canvas.paste(image, (0, words.height))
            cy += words.height
        image = canvas
    return image, text, name, size, [(cx, cy), (cx + 10, cy)]


def turned_points(points, degrees, width, height):
    """Points of a width x height image after PIL's rotate(degrees, expand=True)."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    nw = abs(width * c) + abs(height * s)
    nh = abs(width * s) + abs(height * c)
    return [((x - width / 2) * c + (y - height / 2) * s + nw / 2,
             -(x - width / 2) * s + (y - height / 2) * c + nh / 2) for x, y in points]


def compose(rng, work, font, layout):
    names, (low, high), turn_chance = LAYOUTS[layout]
    count = rng.randrange(low, high + 1)
    used = set()
    items = []
    for n in range(count):
        image, text, name, size, where = symbol_item(rng, work, font, rng.choice(names), n, used, layout != 'sheet')
        if rng.random() < turn_chance:
            turn = rng.choice([90, 180, 270])
            where = turned_points(where, turn, image.width, image.height)
            image = image.rotate(turn, expand=True, fillcolor=255)
        items.append((image, text, name, size, where))
    for _ in range(rng.randrange(1, 4)):
        items.append((text_block(font, rng, filler_lines(rng, rng.randrange(1, 5)),
                                 int(PRINT_MODULE * rng.uniform(5, 9))), None, None, None, None))
    rng.shuffle(items)
    # Rows filled left to right up to a width a few symbols wide.
    area = sum(im.width * im.height for im, *_ in items)
    width = max(max(im.width for im, *_ in items), int(math.sqrt(area * rng.uniform(1.3, 2.2))))
    gap = PRINT_MODULE * rng.randrange(2, 8)  # beyond the symbols' own quiet zones
    rows, row, row_width = [], [], 0
    for item in items:
        if row and row_width + gap + item[0].width > width:
            rows.append(row)
            row, row_width = [], 0
        row.append(item)
        row_width += item[0].width + gap
    rows.append(row)
    height = sum(max(im.height for im, *_ in r) for r in rows) + gap * (len(rows) + 1)
    canvas = Image.new('L', (width + 2 * gap, height), 255)
    y = gap
    symbols = []
    for r in rows:
        x = gap
        for image, text, name, size, where in r:
            canvas.paste(image, (x, y))
            if text is not None:
                symbols.append((text, name, size, [(px + x, py + y) for px, py in where]))
            x += image.width + gap
        y += max(im.height for im, *_ in r) + gap
    # The label's own border, and the paper round it.
    draw = ImageDraw.Draw(canvas)
    draw.rectangle((2, 2, canvas.width - 3, canvas.height - 3), outline=0, width=PRINT_MODULE)
    return canvas, symbols


def apply(h, points):
    out = []
    for x, y in points:
        d = h[6] * x + h[7] * y + 1
        out.append(((h[0] * x + h[1] * y + h[2]) / d, (h[3] * x + h[4] * y + h[5]) / d))
    return out


def perspective(image, rng, strength, fill, points):
    """image seen at an angle, and points as they move with it."""
    w, h = image.size
    d = strength * min(w, h)
    corners = [(rng.uniform(0, d), rng.uniform(0, d)), (w - rng.uniform(0, d), rng.uniform(0, d)),
               (w - rng.uniform(0, d), h - rng.uniform(0, d)), (rng.uniform(0, d), h - rng.uniform(0, d))]
    source = [(0, 0), (w, 0), (w, h), (0, h)]
    points[:] = apply(homography(source, corners), points)
    return image.transform((w, h), Image.PERSPECTIVE, tuple(homography(corners, source)), Image.BILINEAR,
                           fillcolor=fill)


def uneven_light(image, rng):
    """Light falling off across the label and a soft shadow over part of it, with the print's
    contrast lowered."""
    array = np.asarray(image, dtype=np.float32)
    h, w = array.shape
    array = 40 + array * rng.uniform(0.6, 0.8)
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    angle = rng.uniform(0, 2 * math.pi)
    ramp = ((xx - w / 2) * math.cos(angle) + (yy - h / 2) * math.sin(angle)) / max(w, h)
    array *= 1 + rng.uniform(0.3, 0.55) * ramp
    cx, cy, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(0.2, 0.5) * max(w, h)
    array *= 1 - rng.uniform(0.2, 0.4) * np.exp(-((xx - cx) ** 2 + (yy - cy) ** 2) / (r * r))
    return Image.fromarray(np.clip(array, 0, 255).astype(np.uint8))


DISTORTIONS = ['plain', 'perspective', 'blur', 'jpeg', 'uneven light', 'all']
# Narrow-bar widths of a label's smallest symbols, in final pixels.
WIDTHS = [1.0, 1.25, 1.5, 1.5, 2.0, 2.0, 2.5, 3.0]


def photograph(canvas, rng, distortion, width, points):
    """The label on darker paper, turned, in perspective, brought down so that a module of
    size 1 is width pixels, then blurred, unevenly lit, noisy and compressed as the
    distortion asks. points (of the canvas) move with the label."""
    pad = PRINT_MODULE * 30
    paper = Image.new('L', (canvas.width + 2 * pad, canvas.height + 2 * pad), 200)
    paper.paste(canvas, (pad, pad))
    points[:] = [(x + pad, y + pad) for x, y in points]
    turn = rng.choice([0, 90, 180, 270]) + rng.uniform(-6, 6)
    points[:] = turned_points(points, turn, paper.width, paper.height)
    image = paper.rotate(turn, Image.BILINEAR, expand=True, fillcolor=200)
    if distortion in ('perspective', 'all'):
        image = perspective(image, rng, rng.uniform(0.06, 0.12), 200, points)
    factor = PRINT_MODULE / width
    points[:] = [(x / factor, y / factor) for x, y in points]
    image = image.resize((max(1, round(image.width / factor)), max(1, round(image.height / factor))),
                         Image.BOX)
    # The print's own levels: no label is printed at 0 and 255.
    array = np.asarray(image, dtype=np.float32)
    image = Image.fromarray(np.clip(25 + array * 0.85, 0, 255).astype(np.uint8))
    # Blur up to half the narrowest bar (the deviation of the Gaussian): more, and narrow
    # elements between wide ones fade below the noise.
    if distortion in ('blur', 'all'):
        image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.3, 0.5) * width))
    else:
        image = image.filter(ImageFilter.GaussianBlur(0.3))
    if distortion in ('uneven light', 'all'):
        image = uneven_light(image, rng)
    image = noise(image, rng, rng.uniform(2, 5))
    if distortion in ('jpeg', 'all'):
        image = jpeg(image, rng.randrange(45, 76))
    return image


def make_set(args, work):
    rng = random.Random(args.seed)
    font = Font()
    labels = []
    layouts = list(LAYOUTS)
    for n in range(args.labels):
        layout = layouts[n % len(layouts)]
        distortion = DISTORTIONS[(n // len(layouts)) % len(DISTORTIONS)]
        width = rng.choice(WIDTHS)
        canvas, symbols = compose(rng, work, font, layout)
        points = [p for *_, where in symbols for p in where]
        image = photograph(canvas, rng, distortion, width, points)
        path = os.path.join(work, 'label%03d.png' % n)
        image.save(path)
        entries = []
        for k, (t, s, size, _) in enumerate(symbols):
            (x, y), (x2, y2) = points[2 * k], points[2 * k + 1]
            angle = math.degrees(math.atan2(y2 - y, x2 - x)) % 360
            entries.append({'text': t, 'symbology': s, 'bar': width * size,
                            'centre': [round(x, 1), round(y, 1)], 'direction': round(angle, 1)})
        labels.append({'path': path, 'layout': layout, 'distortion': distortion, 'width': width,
                       'symbols': entries})
    return labels


def quillon_texts(scan, scan_args, paths):
    command = [scan, '--json'] + shlex.split(scan_args) + ['-j', str(min(8, os.cpu_count() or 2))] + paths
    out = subprocess.run(command, capture_output=True, text=True).stdout
    texts = {}
    for line in out.splitlines():
        record = json.loads(line)
        texts[record['file']] = [r['text'] for r in record.get('results', [])]
    return texts


def zbar_label_texts(path):
    texts = []
    for text in zbar_texts(path):
        # ZBar gives UPC-A as EAN-13 with a leading zero, and GS1-128 without its separators.
        texts.append(text)
        if len(text) == 13 and text.startswith('0') and text.isdigit():
            texts.append(text[1:])
    return texts


def bar_bin(bar):
    if bar < 1.2:
        return '1-1.2 px'
    if bar < 1.6:
        return '1.25-1.5 px'
    if bar < 2.3:
        return '2 px'
    return '2.5-6 px'


def table(title, rows, key, keys, with_zbar):
    print('\n%s\n' % title)
    print('| %s | symbols | Quillon | %s' % (key, 'ZBar |' if with_zbar else ''))
    print('|---|---|---|%s' % ('---|' if with_zbar else ''))
    total = [0, 0, 0]
    for k in keys:
        cell = rows.get(k)
        if not cell:
            continue
        n, q, z = cell
        total = [total[0] + n, total[1] + q, total[2] + z]
        zb = ' %d (%.1f %%) |' % (z, 100.0 * z / n) if with_zbar else ''
        print('| %s | %d | %d (%.1f %%) |%s' % (k, n, q, 100.0 * q / n, zb))
    n, q, z = total
    zb = ' **%d (%.1f %%)** |' % (z, 100.0 * z / n) if with_zbar else ''
    print('| **all** | %d | **%d (%.1f %%)** |%s' % (n, q, 100.0 * q / n, zb))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--labels', type=int, default=72)
    parser.add_argument('--seed', type=int, default=22)
    parser.add_argument('--scan', default=os.path.join(TOP, 'build', 'cli', 'quillon-scan'))
    parser.add_argument('--scan-args', default='--all')
    parser.add_argument('--keep', help='keep the images (and a list of misses) in this folder')
    parser.add_argument('--reuse', action='store_true', help='scan the images kept in --keep again')
    parser.add_argument('--no-zbar', action='store_true')
    parser.add_argument('--json', help='write per-label results here')
    args = parser.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix='crowded-labels-')
    os.makedirs(work, exist_ok=True)
    manifest = os.path.join(work, 'labels.json')
    if args.reuse and os.path.exists(manifest):
        with open(manifest) as f:
            labels = json.load(f)
    else:
        labels = make_set(args, work)
        with open(manifest, 'w') as f:
            json.dump(labels, f)
    found = quillon_texts(args.scan, args.scan_args, [label['path'] for label in labels])
    with_zbar = not args.no_zbar
    by = {'distortion': {}, 'bar': {}, 'symbology': {}, 'layout': {}}
    wrong_q = wrong_z = repeated = 0
    complete = 0
    misses = []
    for label in labels:
        expected = {s['text'] for s in label['symbols']}
        got = found.get(label['path'], [])
        zgot = zbar_label_texts(label['path']) if with_zbar else []
        wrong = [t for t in got if t not in expected]
        wrong_q += len(wrong)
        repeated += len(got) - len(set(got))  # a symbol reported twice
        wrong_z += len({t for t in zgot if t not in expected and t[1:] not in expected})
        missed = [s for s in label['symbols'] if s['text'] not in got]
        complete += not missed
        if missed or wrong:
            misses.append('%s\t%s\t%s\t%.2f\tmissed %r\twrong %r' % (
                os.path.basename(label['path']), label['layout'], label['distortion'], label['width'],
                [(s['symbology'], s['text'], s['bar'], s.get('centre'), s.get('direction')) for s in missed], wrong))
        for s in label['symbols']:
            q = s['text'] in got
            z = s['text'] in zgot
            for name, key in (('distortion', label['distortion']), ('bar', bar_bin(s['bar'])),
                              ('symbology', s['symbology']), ('layout', label['layout'])):
                cell = by[name].setdefault(key, [0, 0, 0])
                cell[0] += 1
                cell[1] += q
                cell[2] += z
    symbols = sum(len(label['symbols']) for label in labels)
    print('Crowded labels: %d images, %d symbols (seed %d), scan arguments "%s".'
          % (len(labels), symbols, args.seed, args.scan_args))
    table('By distortion', by['distortion'], 'distortion', DISTORTIONS, with_zbar)
    table('By narrow-bar width', by['bar'], 'narrow bar', ['1-1.2 px', '1.25-1.5 px', '2 px', '2.5-6 px'], with_zbar)
    table('By symbology', by['symbology'], 'symbology', list(SYMBOLOGIES), with_zbar)
    table('By layout', by['layout'], 'layout', list(LAYOUTS), with_zbar)
    print('\nWrong texts: Quillon %d%s. Symbols Quillon reported twice: %d. Images with every symbol '
          'read by Quillon: %d of %d.'
          % (wrong_q, ', ZBar %d' % wrong_z if with_zbar else '', repeated, complete, len(labels)))
    if args.keep:
        with open(os.path.join(work, 'misses.txt'), 'w') as f:
            f.write('\n'.join(misses) + '\n')
    else:
        subprocess.run(['rm', '-rf', work])
    if args.json:
        with open(args.json, 'w') as f:
            json.dump({'labels': labels, 'found': found}, f)
    return 0


if __name__ == '__main__':
    sys.exit(main())
