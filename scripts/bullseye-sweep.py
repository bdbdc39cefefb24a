#!/usr/bin/python3
"""Aztec and MaxiCode, the bullseye symbologies: symbols made by zint and by the PostScript
barcode writer (libpostscriptbarcode through Ghostscript), upright and under the distortions of
a camera (any angle, perspective, blur, noise, JPEG, uneven light, inverted, mirrored, all at
once), then photo-like sets: tickets on a phone screen (the screen's pixel grid seen as moire,
glare, a slant) and parcel labels (creases, tilt, low light). No reader we may run reads
either symbology, so only Quillon is scored: symbols read exactly (text, and bytes for binary
payloads) and wrong texts, per kind and distortion, as Markdown tables.

Usage: scripts/bullseye-sweep.py [--samples N] [--scan PATH] [--keep DIR [--reuse]] [--only KIND,...]
Needs zint, gs, libpostscriptbarcode, numpy and PIL (Debian's python3).
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image, ImageFilter, ImageOps

from sweep_images import jpeg, margin, noise, perspective

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BWIPP = '/usr/share/libpostscriptbarcode/barcode.ps'
GS = '\x1d'
TEXT_CHARACTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:-/+'


def random_text(rng, low, high):
    return ''.join(rng.choice(TEXT_CHARACTERS) for _ in range(rng.randrange(low, high + 1)))


# A kind: what to encode and how each encoder is asked for it. sample(rng) gives
# (payload bytes, zint arguments, BWIPP encoder and options or None, expected bytes).
def aztec_compact(rng):
    layers = rng.randrange(1, 5)
    # Up to about half the layers' bits at six bits a character: it fits with the check words.
    data = random_text(rng, 3, (88 + 16 * layers) * layers // 12).encode()
    return data, ['-b', '92', '--vers=%d' % layers], ('azteccode', 'format=compact'), data


def aztec_full(rng):
    layers = rng.randrange(1, 33)
    data = random_text(rng, 10, (112 + 16 * layers) * layers // 12).encode()
    return data, ['-b', '92', '--vers=%d' % (layers + 4)], ('azteccode', 'format=full'), data


def aztec_binary(rng):
    data = bytes(rng.randrange(256) for _ in range(rng.randrange(16, 200)))
    return data, ['-b', '92', '--binary'], ('azteccode', ''), data


def aztec_rune(rng):
    value = str(rng.randrange(256)).encode()
    return value, ['-b', '128'], ('azteccode', 'format=rune'), value


def maxicode_carrier(rng):
    """Modes 2 and 3: a postal code of 9 digits or 6 letters and digits, country, class."""
    country, service = '%03d' % rng.randrange(1, 1000), '%03d' % rng.randrange(1, 1000)
    secondary = random_text(rng, 5, 60)
    if rng.random() < 0.5:
        postal, mode = ''.join(rng.choice('0123456789') for _ in range(9)), 2
    else:
        postal, mode = ''.join(rng.choice('ABCDEFGHJKLMNPRSTUVWXYZ0123456789') for _ in range(6)), 3
    expected = (postal + GS + country + GS + service + GS + secondary).encode()
    return (secondary.encode(), ['-b', '57', '--mode=%d' % mode, '--primary=' + postal + country + service], None,
            expected)


def maxicode_plain(rng):
    """Modes 4 (standard check words), 5 (enhanced) and 6 (reader programming)."""
    mode = rng.choice([4, 4, 5, 6])
    data = random_text(rng, 5, 70 if mode != 5 else 50).encode()
    bwipp = ('maxicode', 'mode=%d' % mode) if mode != 6 else None
    return data, ['-b', '57', '--mode=%d' % mode], bwipp, data


KINDS = {
    'aztec compact': aztec_compact,
    'aztec full': aztec_full,
    'aztec binary': aztec_binary,
    'aztec rune': aztec_rune,
    'maxicode 2/3': maxicode_carrier,
    'maxicode 4-6': maxicode_plain,
}


def render_zint(arguments, data, path, rng):
    scale = rng.choice([1.5, 2, 2.5])
    subprocess.run(['zint'] + arguments + ['--quietzones', '--scale=%g' % scale, '-o', path, '--esc', '-d',
                                           ''.join('\\x%02X' % b for b in data)],
                   check=True, capture_output=True)
    return Image.open(path).convert('L')


def render_bwipp(encoder, options, data, path, rng):
    scale = rng.choice([2, 2.5, 3])
    program = ('%%!PS\n20 20 moveto %g %g scale <%s> (%s) /%s /uk.co.terryburton.bwipp findresource exec showpage\n'
               % (scale, scale, data.hex(), options, encoder))
    ps = path + '.ps'
    with open(ps, 'w') as f:
        f.write(program)
    subprocess.run(['gs', '-q', '-dSAFER', '-dNOPAUSE', '-dBATCH', '-sDEVICE=pnggray', '-r72',
                    '-dDEVICEWIDTHPOINTS=1200', '-dDEVICEHEIGHTPOINTS=1200', '-sOutputFile=' + path, BWIPP, ps],
                   check=True, capture_output=True)
    image = Image.open(path).convert('L')
    box = Image.eval(image, lambda v: 255 - v).getbbox()
    if box:
        m = 20
        image = image.crop((max(0, box[0] - m), max(0, box[1] - m), min(image.width, box[2] + m),
                            min(image.height, box[3] + m)))
    return image


def turned(image, rng, fill=255):
    return image.rotate(rng.uniform(0, 360), Image.BILINEAR, expand=True, fillcolor=fill)


def uneven(image, rng, low=40, high=200):
    """Levels squeezed to [low, high], then a light gradient across the image."""
    array = np.asarray(image, dtype=np.float32) / 255 * (high - low) + low
    h, w = array.shape
    angle = rng.uniform(0, 2 * math.pi)
    yy, xx = np.mgrid[0:h, 0:w]
    ramp = ((xx - w / 2) * math.cos(angle) + (yy - h / 2) * math.sin(angle)) / max(w, h)
    return Image.fromarray(np.clip(array * (1 + 0.8 * ramp), 0, 255).astype(np.uint8))


def glare(image, rng, strength):
    array = np.asarray(image, dtype=np.float32)
    h, w = array.shape
    cx, cy = rng.uniform(0.2, 0.8) * w, rng.uniform(0.2, 0.8) * h
    rx, ry = rng.uniform(0.1, 0.3) * w, rng.uniform(0.1, 0.3) * h
    yy, xx = np.mgrid[0:h, 0:w]
    light = np.exp(-(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2))
    return Image.fromarray(np.clip(array + light * strength, 0, 255).astype(np.uint8))


def on_screen(image, rng):
    """A ticket on a phone screen photographed: the symbol shown on a screen whose pixels (a
    third to a quarter of a module, dark gaps between them) the camera resolves no longer, so
    that their grid beats with the camera's pixels (moire); seen at a slant and a small turn,
    with a glare spot, blur, noise and JPEG."""
    image = margin(image, 30, 255)
    factor = 4
    large = image.resize((image.width * factor, image.height * factor), Image.NEAREST)
    w, h = large.size
    pitch = rng.uniform(2.6, 3.6)  # screen pixels a camera pixel, about
    yy, xx = np.mgrid[0:h, 0:w]
    grid = ((np.mod(xx, pitch) < 0.9) | (np.mod(yy, pitch) < 0.9)).astype(np.float32)
    array = np.asarray(large, dtype=np.float32) * (0.6 + 0.3 * (1 - grid)) + 20
    screen = Image.fromarray(np.clip(array, 0, 255).astype(np.uint8))
    screen = screen.rotate(rng.uniform(-20, 20), Image.NEAREST, expand=True, fillcolor=20)
    size = rng.uniform(0.9, 1.1) / factor
    screen = screen.resize((int(screen.width * size), int(screen.height * size)), Image.NEAREST)
    screen = perspective(screen, rng, 0.08, fill=20)
    screen = glare(screen, rng, rng.uniform(60, 120))
    screen = screen.filter(ImageFilter.GaussianBlur(rng.uniform(0.5, 0.9)))
    return jpeg(noise(screen, rng, rng.uniform(3, 8)), rng.randrange(60, 85))


def creased(image, rng):
    """Creases of a parcel's label: a few lines across it, each a narrow dark band where the
    fold shadows and a shift of a pixel or two of everything beyond it."""
    array = np.asarray(image, dtype=np.float32).copy()
    h, w = array.shape
    yy, xx = np.mgrid[0:h, 0:w]
    for _ in range(rng.randrange(1, 4)):
        angle = rng.uniform(0, math.pi)
        offset = rng.uniform(0.3, 0.7) * (w * abs(math.cos(angle)) + h * abs(math.sin(angle))) / 2
        distance = (xx - w / 2) * math.sin(angle) - (yy - h / 2) * math.cos(angle) - offset + \
            (w * abs(math.cos(angle)) + h * abs(math.sin(angle))) / 4
        shift = rng.uniform(0.5, 2.0)
        beyond = distance > 0
        moved = np.roll(array, (int(round(shift * -math.cos(angle))), int(round(shift * math.sin(angle)))), (0, 1))
        array = np.where(beyond, moved, array)
        array = array * (1 - 0.35 * np.exp(-(distance / rng.uniform(1.0, 2.5)) ** 2))
    return Image.fromarray(np.clip(array, 0, 255).astype(np.uint8))


def on_parcel(image, rng):
    """A parcel label photographed in a depot: creased, tilted, turned, in low uneven light,
    noisy, as a JPEG."""
    image = creased(margin(image, 40, 240), rng)
    image = perspective(image, rng, rng.uniform(0.08, 0.15), fill=150)
    image = turned(image, rng, fill=150)
    image = uneven(image, rng, rng.randrange(15, 35), rng.randrange(90, 130))
    image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.4, 0.9)))
    return jpeg(noise(image, rng, rng.uniform(4, 9)), rng.randrange(60, 85))


DISTORTIONS = {
    'upright': lambda im, rng: im,
    'any angle': turned,
    'perspective': lambda im, rng: perspective(im, rng, 0.12),
    'blur': lambda im, rng: im.filter(ImageFilter.GaussianBlur(1.2)),
    'noise': lambda im, rng: noise(im, rng, 30),
    'jpeg': lambda im, rng: jpeg(im, 40),
    'uneven light': uneven,
    'inverted': lambda im, rng: ImageOps.invert(im),
    'mirrored': lambda im, rng: ImageOps.mirror(im),
    'all at once': lambda im, rng: jpeg(noise(turned(perspective(im, rng, 0.08), rng).filter(
        ImageFilter.GaussianBlur(0.8)), rng, 10), 70),
    'phone screen': on_screen,
    'parcel': on_parcel,
}


def quillon_readings(scan, paths):
    """Per file, the bytes of every Aztec or MaxiCode symbol read."""
    out = subprocess.run([scan, '--json', '--all', '--format', 'aztec,maxicode', '-j', str(os.cpu_count() or 2)]
                         + paths, capture_output=True, text=True).stdout
    found = {}
    for line in out.split('\n'):
        if not line:
            continue
        try:
            record = json.loads(line)
        except ValueError as error:
            sys.exit('quillon-scan wrote no JSON (%s): %r' % (error, line[:300]))
        found[record['file']] = [bytes.fromhex(r['bytes']) if r.get('bytes') else r['text'].encode()
                                 for r in record.get('results', [])]
    return found


def make_cases(kinds, samples, rng, work):
    """The images of every kind and distortion, as (kind, distortion, encoder, path, expected)."""
    cases = []  # (kind, distortion, encoder, path, expected)
    for kind in kinds:
        for n in range(samples):
            payload, zint_arguments, bwipp, expected = KINDS[kind](rng)
            use_bwipp = bwipp is not None and n % 2 == 1
            base = os.path.join(work, '%s-%d' % (kind.replace(' ', '_').replace('/', '_'), n))
            symbol = None
            if use_bwipp:
                try:
                    symbol = render_bwipp(bwipp[0], bwipp[1], payload, base + '.bwipp.png', rng)
                except subprocess.CalledProcessError:  # the writer refuses some lengths
                    use_bwipp = False
            if symbol is None:
                symbol = render_zint(zint_arguments, payload, base + '.zint.png', rng)
            symbol = margin(symbol, 20)
            for distortion, distort in DISTORTIONS.items():
                path = '%s-%s.png' % (base, distortion.replace(' ', '_'))
                distort(symbol, rng).save(path)
                cases.append((kind, distortion, 'bwipp' if use_bwipp else 'zint', path, expected))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--samples', type=int, default=20, help='symbols per kind and distortion (default 20)')
    parser.add_argument('--scan', default=os.path.join(TOP, 'build/cli/quillon-scan'))
    parser.add_argument('--keep', help='write the images here and list the misses')
    parser.add_argument('--only', help='a comma list of kinds')
    parser.add_argument('--seed', type=int, default=20)
    parser.add_argument('--reuse', action='store_true',
                        help='scan the images an earlier run with the same arguments kept in --keep DIR again')
    args = parser.parse_args()
    kinds = [k for k in KINDS if not args.only or k in args.only.split(',')]
    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix='bullseye-sweep-')
    os.makedirs(work, exist_ok=True)
    listing = os.path.join(work, 'cases.json')
    if args.reuse and os.path.exists(listing):
        with open(listing) as f:
            cases = [(k, d, e, p, bytes.fromhex(x)) for k, d, e, p, x in json.load(f)]
        cases = [c for c in cases if c[0] in kinds]
    else:
        cases = make_cases(kinds, args.samples, rng, work)
        if args.keep:
            with open(listing, 'w') as f:
                json.dump([(k, d, e, p, x.hex()) for k, d, e, p, x in cases], f)
    found = quillon_readings(args.scan, [c[3] for c in cases])
    table = {}
    misses = []
    for kind, distortion, encoder, path, expected in cases:
        readings = found.get(path, [])
        cell = table.setdefault((kind, distortion), [0, 0, 0])
        cell[0] += expected in readings
        cell[1] += sum(1 for r in readings if r != expected)
        cell[2] += 1
        if expected not in readings:
            misses.append('%s (%s)%s' % (path, encoder, ' WRONG' if readings else ''))
    print('Symbols read exactly / made (wrong texts in brackets where any), %d a cell, zint and the '
          'PostScript writer taking turns where the writer makes the kind.\n' % args.samples)
    print('| kind | ' + ' | '.join(DISTORTIONS) + ' |')
    print('|---|' + '---|' * len(DISTORTIONS))
    totals = {}
    for kind in kinds:
        row = []
        for distortion in DISTORTIONS:
            read, wrong, made = table[(kind, distortion)]
            row.append('%d/%d%s' % (read, made, ' (%d)' % wrong if wrong else ''))
            total = totals.setdefault(kind, [0, 0, 0])
            total[0] += read
            total[1] += wrong
            total[2] += made
        print('| %s | %s |' % (kind, ' | '.join(row)))
    print()
    for kind, (read, wrong, made) in totals.items():
        print('- %s: %d/%d read (%.1f %%), %d wrong' % (kind, read, made, 100.0 * read / made, wrong))
    if args.keep:
        print('\nMisses:')
        for m in misses:
            print('  ' + m)
    return 0


if __name__ == '__main__':
    sys.exit(main())
