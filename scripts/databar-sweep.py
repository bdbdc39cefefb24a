#!/usr/bin/python3
"""GS1 DataBar beside ZBar: every kind, made by zint and by the PostScript barcode writer
(libpostscriptbarcode through Ghostscript), upright and under the distortions of a camera
(any angle, perspective, blur, noise, JPEG, all at once), then photo-like fresh-food labels
(small, curved, with glare, one or two DataBar symbols each) read with the every-symbol scan.
Prints Markdown tables: symbols read exactly, and wrong texts, per kind and distortion.

Usage: scripts/databar-sweep.py [--samples N] [--labels N] [--seed N] [--scan PATH] [--keep DIR | --again DIR]
--keep writes the images, a list of them (cases.json) and what Quillon missed (misses.txt) into
DIR; --again reads a kept DIR's images again, for a changed reader.
Needs zint, gs, libpostscriptbarcode, python3-zbar, numpy and PIL (Debian's python3).
"""
import argparse
import json
import math
import os
import random
import subprocess
import tempfile

import numpy as np
from PIL import Image, ImageFilter

from sweep_images import jpeg, noise, perspective, zbar_texts

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BWIPP = '/usr/share/libpostscriptbarcode/barcode.ps'
GS = '\x1d'


def check_digit(digits):
    total = sum(int(c) * (3 if (len(digits) - i) % 2 == 1 else 1) for i, c in enumerate(digits))
    return str((10 - total % 10) % 10)


def gtin(rng, first=None):
    body = (first if first is not None else str(rng.randrange(10))) + ''.join(
        str(rng.randrange(10)) for _ in range(12))
    return body + check_digit(body)


def random_elements(rng):
    """A GS1 element list as fresh food carries: GTIN (indicator 9 for variable measure),
    weight or price, a date, often a batch."""
    kind = rng.randrange(4)
    elements = [('01', gtin(rng, '9'))]
    if kind == 0:
        elements.append(('3103', '%06d' % rng.randrange(32768)))
    elif kind == 1:
        elements.append(('310%d' % rng.randrange(4), '%06d' % rng.randrange(100000)))
        elements.append((rng.choice(['11', '13', '15', '17']),
                         '%02d%02d%02d' % (rng.randrange(100), rng.randrange(1, 13), rng.randrange(1, 29))))
    elif kind == 2:
        elements.append(('392%d' % rng.randrange(4), str(rng.randrange(1, 100000))))
    else:
        elements.append(('17', '%02d%02d%02d' % (rng.randrange(100), rng.randrange(1, 13), rng.randrange(1, 29))))
        elements.append(('10', ''.join(rng.choice('ABCDEFGHJKLMNPQRSTUVWXYZ0123456789') for _ in range(rng.randrange(1, 9)))))
    return elements


def element_string(elements):
    """The text a reader gives: AIs and data, GS after every variable-length field but the
    last."""
    fixed = ('00', '01', '02', '03', '04', '11', '12', '13', '14', '15', '16', '17', '18', '19', '20',
             '31', '32', '33', '34', '35', '36', '41')
    text = ''
    for n, (ai, value) in enumerate(elements):
        text += ai + value
        if n + 1 < len(elements) and ai[:2] not in fixed:
            text += GS
    return text


# kind: (zint options, BWIPP encoder and options, ZBar reads it)
KINDS = {
    'omni': ('-b DBAR_OMN', 'databaromni', ''),
    'truncated': ('-b DBAR_OMN --height=13', 'databartruncated', ''),
    'stacked': ('-b DBAR_STK', 'databarstacked', ''),
    'stacked omni': ('-b DBAR_OMNSTK', 'databarstackedomni', ''),
    'limited': ('-b DBAR_LTD', 'databarlimited', ''),
    'expanded': ('-b DBAR_EXP', 'databarexpanded', ''),
    'expanded stacked 2': ('-b DBAR_EXPSTK --cols=2', 'databarexpandedstacked', 'segments=4'),
    'expanded stacked 1': ('-b DBAR_EXPSTK --cols=1', 'databarexpandedstacked', 'segments=2'),
}


def sample(kind, rng):
    """Encoder data for zint, for BWIPP, and the text expected."""
    if kind in ('omni', 'truncated', 'stacked', 'stacked omni', 'limited'):
        number = gtin(rng, rng.choice('01') if kind == 'limited' else None)
        return number[:13], '(01)' + number, '01' + number
    elements = random_elements(rng)
    return (''.join('[%s]%s' % e for e in elements), ''.join('(%s)%s' % e for e in elements),
            element_string(elements))


def render_zint(kind, data, path, scale):
    subprocess.run(['zint'] + KINDS[kind][0].split() + ['--quietzones', '--scale=%g' % scale, '-o', path, '-d', data],
                   check=True, capture_output=True)
    return Image.open(path).convert('L')


def render_bwipp(kind, data, path, dpi):
    _, encoder, options = KINDS[kind]
    program = ('%%!PS\n20 20 moveto (%s) (%s) /%s /uk.co.terryburton.bwipp findresource exec showpage\n'
               % (data, options, encoder))
    ps = path + '.ps'
    with open(ps, 'w') as f:
        f.write(program)
    subprocess.run(['gs', '-q', '-dSAFER', '-dNOPAUSE', '-dBATCH', '-sDEVICE=pnggray', '-r%d' % dpi,
                    '-dDEVICEWIDTHPOINTS=600', '-dDEVICEHEIGHTPOINTS=400', '-sOutputFile=' + path, BWIPP, ps],
                   check=True, capture_output=True)
    image = Image.open(path).convert('L')
    box = Image.eval(image, lambda v: 255 - v).getbbox()
    if box:
        m = 12 * dpi // 72
        image = image.crop((max(0, box[0] - m), max(0, box[1] - m), min(image.width, box[2] + m),
                            min(image.height, box[3] + m)))
    return image


def turned(image, rng):
    return image.rotate(rng.uniform(0, 360), Image.BILINEAR, expand=True, fillcolor=255)


DISTORTIONS = {
    'upright': lambda im, rng: im,
    'any angle': turned,
    'perspective': lambda im, rng: perspective(im, rng, 0.12),
    'blur': lambda im, rng: im.filter(ImageFilter.GaussianBlur(1.0)),
    'noise': lambda im, rng: noise(im, rng, 14),
    'jpeg': lambda im, rng: jpeg(im, 50),
    'all at once': lambda im, rng: jpeg(noise(turned(perspective(im, rng, 0.08), rng).filter(
        ImageFilter.GaussianBlur(0.8)), rng, 8), 70),
}


def curved(image, rng):
    """The label wrapped round a tray's curved side: columns squeezed towards the edges and
    shifted down along a bow."""
    array = np.asarray(image, dtype=np.float32)
    h, w = array.shape
    bend = rng.uniform(0.3, 0.7)  # the edges narrowed to cos(bend)
    bow = rng.uniform(0.02, 0.06) * h
    xs = np.arange(w, dtype=np.float32)
    t = (xs / (w - 1)) * 2 - 1
    source_x = (np.arcsin(np.clip(t * math.sin(bend), -1, 1)) / bend + 1) / 2 * (w - 1)
    out = np.empty_like(array)
    ys = np.arange(h, dtype=np.float32)
    for x in range(w):
        sx = source_x[x]
        x0 = int(sx)
        x1 = min(w - 1, x0 + 1)
        f = sx - x0
        column = array[:, x0] * (1 - f) + array[:, x1] * f
        shift = bow * (1 - t[x] ** 2)
        out[:, x] = np.interp(ys - shift, ys, column, left=255, right=255)
    return Image.fromarray(np.clip(out, 0, 255).astype(np.uint8))


def glare(image, rng):
    array = np.asarray(image, dtype=np.float32)
    h, w = array.shape
    cx, cy = rng.uniform(0.2, 0.8) * w, rng.uniform(0.2, 0.8) * h
    rx, ry = rng.uniform(0.08, 0.2) * w, rng.uniform(0.15, 0.4) * h
    yy, xx = np.mgrid[0:h, 0:w]
    light = np.exp(-(((xx - cx) / rx) ** 2 + ((yy - cy) / ry) ** 2))
    array = array + light * rng.uniform(90, 150)
    return Image.fromarray(np.clip(array, 0, 255).astype(np.uint8))


def label(rng, work, n):
    """A fresh-food label: print blocks, one or two DataBar symbols (Expanded Stacked with the
    weight or price and date, sometimes a stacked omnidirectional one beside it), small,
    curved, under glare, blurred, noisy, as a JPEG. Returns the image and the texts on it."""
    symbols = []
    first_kind = rng.choice(['expanded stacked 2', 'expanded', 'expanded stacked 1'])
    zint_data, _, text = sample(first_kind, rng)
    module = rng.choice([1.0, 1.25, 1.5])  # zint scale: 2 to 3 pixels a module
    symbols.append((render_zint(first_kind, zint_data, os.path.join(work, 'l%d_a.png' % n), module), text))
    if rng.random() < 0.5:
        kind = rng.choice(['stacked omni', 'omni', 'limited'])
        zint_data, _, text = sample(kind, rng)
        symbols.append((render_zint(kind, zint_data, os.path.join(work, 'l%d_b.png' % n), module), text))
    width = sum(s[0].width for s in symbols) + 60 + 30 * len(symbols)
    height = max(s[0].height for s in symbols) + 140
    canvas = Image.new('L', (width, height), 245)
    pixels = canvas.load()
    for _ in range(rng.randrange(8, 20)):  # lines of print
        x0, y0 = rng.randrange(10, width - 40), rng.randrange(5, 60)
        for x in range(x0, min(width - 5, x0 + rng.randrange(20, 120))):
            for y in range(y0, y0 + rng.randrange(3, 9)):
                if (x // 3) % 3 != 0:
                    pixels[x, y] = 60
    x = 30
    for image, _ in symbols:
        canvas.paste(image, (x, 90))
        x += image.width + 30
    image = curved(canvas, rng)
    image = image.rotate(rng.uniform(-25, 25), Image.BILINEAR, expand=True, fillcolor=200)
    image = glare(image, rng)
    image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.4, 0.9)))
    image = jpeg(noise(image, rng, rng.uniform(3, 9)), rng.randrange(60, 90))
    return image, [t for _, t in symbols]


def quillon_texts(scan, paths):
    out = subprocess.run([scan, '--json', '--all', '-j', str(os.cpu_count() or 2)] + paths,
                         capture_output=True, text=True).stdout
    texts = {}
    for line in out.splitlines():
        record = json.loads(line)
        texts[record['file']] = [r['text'] for r in record.get('results', [])]
    return texts


def score(expected, found):
    """Symbols read exactly, and texts read that are no symbol of the image."""
    read = sum(1 for t in expected if t in found)
    wrong = sum(1 for t in found if t not in expected)
    return read, wrong


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--samples', type=int, default=12, help='symbols per kind, encoder and distortion')
    parser.add_argument('--labels', type=int, default=200)
    parser.add_argument('--seed', type=int, default=21, help='another seed makes other symbols and distortions')
    parser.add_argument('--scan', default=os.path.join(TOP, 'build', 'cli', 'quillon-scan'))
    parser.add_argument('--keep', help='keep the images in this folder')
    parser.add_argument('--again', help='read the images kept in this folder again')
    args = parser.parse_args()
    if args.again:
        with open(os.path.join(args.again, 'cases.json')) as f:
            kept = json.load(f)
        report(args, args.again, [tuple(c) for c in kept['cases']], [tuple(l) for l in kept['labels']])
        return
    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix='databar-sweep-')
    os.makedirs(work, exist_ok=True)

    cases = []  # (kind, encoder, distortion, path, expected texts)
    for kind in KINDS:
        for encoder in ('zint', 'bwipp'):
            for s in range(args.samples):
                zint_data, bwipp_data, text = sample(kind, rng)
                base = os.path.join(work, '%s_%s_%d' % (kind.replace(' ', '-'), encoder, s))
                if encoder == 'zint':
                    clean = render_zint(kind, zint_data, base + '.png', rng.choice([1.0, 1.5, 2.0]))
                else:
                    clean = render_bwipp(kind, bwipp_data, base + '.png', rng.choice([144, 216, 288]))
                for name, distort in DISTORTIONS.items():
                    path = '%s_%s.png' % (base, name.replace(' ', '-'))
                    distort(clean, rng).save(path)
                    cases.append((kind, encoder, name, path, [text]))
    labels = []
    for n in range(args.labels):
        image, texts = label(rng, work, n)
        path = os.path.join(work, 'label%03d.jpg' % n)
        image.save(path, quality=95)
        labels.append((path, texts))
    if args.keep:
        with open(os.path.join(work, 'cases.json'), 'w') as f:
            json.dump({'cases': cases, 'labels': labels}, f)
    report(args, work, cases, labels)
    if not args.keep:
        subprocess.run(['rm', '-rf', work])


def report(args, work, cases, labels):
    found = quillon_texts(args.scan, [c[3] for c in cases] + [p for p, _ in labels])
    if args.keep or args.again:  # what Quillon missed or misread, for a look at the images
        with open(os.path.join(work, 'misses.txt'), 'w') as f:
            for path, expected in [(c[3], c[4]) for c in cases] + labels:
                got = found.get(path, [])
                if sorted(got) != sorted(expected):
                    f.write('%s\texpected %r\tgot %r\n' % (path, expected, got))
    table = {}
    for kind, encoder, name, path, expected in cases:
        q = score(expected, found.get(path, []))
        z = score(expected, zbar_texts(path))
        cell = table.setdefault((kind, name), [0, 0, 0, 0, 0])
        cell[0] += q[0]
        cell[1] += q[1]
        cell[2] += z[0]
        cell[3] += z[1]
        cell[4] += len(expected)
    names = list(DISTORTIONS)
    if not cases:
        names = []
    print('Symbols read exactly, Quillon / ZBar, of %d a cell (zint and BWIPP, %d each); wrong texts after the table.\n'
          % (2 * args.samples, args.samples))
    print('| kind | ' + ' | '.join(names) + ' |')
    print('|---|' + '---|' * len(names))
    wrong_q = wrong_z = 0
    for kind in KINDS if cases else []:
        row = []
        for name in names:
            q, wq, z, wz, total = table[(kind, name)]
            wrong_q += wq
            wrong_z += wz
            row.append('%d / %d' % (q, z))
        print('| %s | %s |' % (kind, ' | '.join(row)))
    print('\nWrong texts: Quillon %d, ZBar %d.\n' % (wrong_q, wrong_z))

    read_q = wrong_lq = read_z = wrong_lz = total = whole_q = 0
    for path, expected in labels:
        q = score(expected, found.get(path, []))
        z = score(expected, zbar_texts(path))
        read_q += q[0]
        wrong_lq += q[1]
        read_z += z[0]
        wrong_lz += z[1]
        total += len(expected)
        whole_q += q[0] == len(expected)
    print('Fresh-food labels: %d labels, %d DataBar symbols. Quillon read %d (%.1f %%), every symbol of '
          '%d labels (%.1f %%), %d wrong; ZBar read %d (%.1f %%), %d wrong.'
          % (len(labels), total, read_q, 100.0 * read_q / total, whole_q, 100.0 * whole_q / len(labels),
             wrong_lq, read_z, 100.0 * read_z / total, wrong_lz))


if __name__ == '__main__':
    main()
