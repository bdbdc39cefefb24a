#!/usr/bin/env python3
"""Writes lib/pdf417/PDF417Tables.cpp: the bar-space pattern of every codeword in the three
clusters, the MicroPDF417 row address patterns and the 34 MicroPDF417 sizes.

The tables are learnt from the zint encoder: symbols of upper-case text, whose data
codewords are known, with their error-correction codewords computed here over GF(929); every
pattern zint draws is then tied to its value. Run: scripts/pdf417_tables.py > lib/pdf417/PDF417Tables.cpp
"""
import random
import subprocess
import sys


def dump(args, data):
    out = subprocess.run(['zint', '--dump'] + args + ['-d', data],
                         capture_output=True, text=True).stdout
    rows = [l.replace(' ', '') for l in out.split('\n') if l.strip()]
    return [bin(int(r, 16))[2:].zfill(len(r) * 4) for r in rows]


def ec_codewords(data, k):
    gen = [1]
    for i in range(1, k + 1):
        root = pow(3, i, 929)
        nxt = [0] * (len(gen) + 1)
        for j, c in enumerate(gen):
            nxt[j] = (nxt[j] + c) % 929
            nxt[j + 1] = (nxt[j + 1] - c * root) % 929
        gen = nxt
    msg = data + [0] * k
    for i in range(len(data)):
        c = msg[i]
        for j in range(1, k + 1):
            msg[i + j] = (msg[i + j] - c * gen[j]) % 929
    return [(-x) % 929 for x in msg[len(data):]]


def learn_codewords():
    table = {}
    rng = random.Random(1)
    while len(table) < 3 * 929:
        cols, level, length = rng.randint(1, 12), rng.randint(0, 5), rng.randint(1, 120)
        text = ''.join(rng.choice('ABCDEFGHIJKLMNOPQRSTUVWXYZ') for _ in range(length))
        rows = dump(['-b', 'PDF417', '--cols=%d' % cols, '--secure=%d' % level], text)
        k = 2 ** (level + 1)
        pairs = [(ord(text[i]) - 65) * 30 + (ord(text[i + 1]) - 65 if i + 1 < length else 29)
                 for i in range(0, length, 2)]
        n = len(rows) * cols - k
        data = [n] + pairs + [900] * (n - 1 - len(pairs))
        if len(data) != n:
            continue
        cws = data + ec_codewords(data, k)
        count = len(rows)
        for r, row in enumerate(rows):
            cluster, base = r % 3, r // 3 * 30
            left = [base + (count - 1) // 3, base + level * 3 + (count - 1) % 3, base + cols - 1][cluster]
            right = [base + cols - 1, base + (count - 1) // 3, base + level * 3 + (count - 1) % 3][cluster]
            for c, v in enumerate([left] + cws[r * cols:(r + 1) * cols] + [right]):
                pattern = int(row[17 + 17 * c:34 + 17 * c], 2)
                if table.setdefault((cluster, v), pattern) != pattern:
                    sys.exit('zint drew two patterns for one codeword')
    return table


def learn_micro(table):
    value_of = {p: cv for cv, p in table.items()}
    layouts = {1: 'RDR', 2: 'RDDR', 3: 'RDRDDR', 4: 'RDDRDDR'}
    sizes = {}
    for cols in (1, 2, 3, 4):
        for length in list(range(1, 160)) + list(range(160, 400, 3)):
            rows = dump(['-b', 'MICROPDF417', '--cols=%d' % cols], 'A' * length)
            raps, clusters, cws = [], [], []
            if not rows:
                break
            try:
                for row in rows:
                    pos, rr = 0, []
                    for part in layouts[cols]:
                        if part == 'R':
                            rr.append(row[pos:pos + 10])
                            pos += 10
                        else:
                            cluster, value = value_of[int(row[pos:pos + 17], 2)]
                            if len(rr) == 1 and pos == 10:
                                clusters.append(cluster)
                            cws.append(value)
                            pos += 17
                    if row[pos] != '1' or '1' in row[pos + 1:]:
                        raise ValueError
                    raps.append(rr)
            except (KeyError, ValueError, IndexError):
                break  # zint widened the symbol
            sizes.setdefault((cols, len(rows)), (raps, clusters, cws))
    successor = {}
    for raps, _, _ in sizes.values():
        for r in range(len(raps) - 1):
            for j, p in enumerate(raps[r]):
                successor[p] = raps[r + 1][j]

    def cycle(first):
        out = [first]
        while successor[out[-1]] != first:
            out.append(successor[out[-1]])
        return out
    side = cycle(sizes[(1, 11)][0][0][0])
    centre = cycle(sizes[(3, 6)][0][0][1])

    def syndromes_zero(cws, count):
        def at(x):
            v = 0
            for c in cws:
                v = (v * x + c) % 929
            return v
        return all(at(pow(3, i, 929)) == 0 for i in range(1, count + 1))
    out = []
    for (cols, nrows) in sorted(sizes):
        raps, clusters, cws = sizes[(cols, nrows)]
        ec = 0
        while ec < len(cws) and syndromes_zero(cws, ec + 1):
            ec += 1
        out.append((cols, nrows, ec, side.index(raps[0][0]),
                    centre.index(raps[0][1]) if cols >= 3 else -1,
                    side.index(raps[0][-1]), clusters[0]))
    return side, centre, out


def main():
    table = learn_codewords()
    side, centre, sizes = learn_micro(table)
    print('// Generated by scripts/pdf417_tables.py from the zint encoder; do not edit.')
    print('#include "pdf417/PDF417Tables.h"\n')
    print('namespace quillon::pdf417 {\n')
    print('const uint32_t kCodewordPatterns[3][929] = {')
    for cluster in range(3):
        values = [table[(cluster, v)] for v in range(929)]
        print('    {')
        for i in range(0, 929, 10):
            print('        ' + ' '.join('0x%05x,' % p for p in values[i:i + 10]))
        print('    },')
    print('};\n')
    for name, cyc in (('kSideRowAddressPatterns', side), ('kCentreRowAddressPatterns', centre)):
        print('const uint16_t %s[52] = {' % name)
        for i in range(0, 52, 13):
            print('    ' + ' '.join('0x%03x,' % int(p, 2) for p in cyc[i:i + 13]))
        print('};\n')
    print('const TMicroSize kMicroSizes[34] = {')
    for s in sizes:
        print('    {%d, %d, %d, %d, %d, %d, %d},' % s)
    print('};\n')
    print('}  // namespace quillon::pdf417')


if __name__ == '__main__':
    main()
