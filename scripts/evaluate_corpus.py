#!/usr/bin/env python3
"""Measures quillon-scan on a corpus of photographs with a manifest.json.

Linear symbols count as read when the text matches (a leading character 29 in the manifest
stands for the FNC1 of a GS1 symbol; both "]C1" and character 29 forms are accepted).
QR symbols count as read when every point of the result lies inside a marked polygon.

Usage: evaluate_corpus.py CORPUS_DIR [--scanner PATH] [--only SUBDIR] [--try-harder]
"""
import argparse
import collections
import json
import os
import subprocess
import sys


def inside(point, polygon, slack=4.0):
    """Point in polygon by ray casting, after growing the polygon by slack pixels."""
    cx = sum(p[0] for p in polygon) / len(polygon)
    cy = sum(p[1] for p in polygon) / len(polygon)
    grown = []
    for x, y in polygon:
        dx, dy = x - cx, y - cy
        d = max((dx * dx + dy * dy) ** 0.5, 1e-9)
        grown.append((x + dx / d * slack, y + dy / d * slack))
    x, y = point
    hit = False
    for i in range(len(grown)):
        (x1, y1), (x2, y2) = grown[i], grown[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def text_matches(expected, got):
    if got == expected:
        return True
    if expected.startswith("\x1d"):
        return got in ("]C1" + expected[1:], expected[1:])
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--scanner", default=os.path.join(here, "..", "build", "cli", "quillon-scan"))
    parser.add_argument("--only", default="")
    parser.add_argument("--try-harder", action="store_true")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    with open(os.path.join(args.corpus, "manifest.json")) as f:
        manifest = [e for e in json.load(f) if e["file"].startswith(args.only)]

    files = [os.path.join(args.corpus, e["file"]) for e in manifest]
    command = [args.scanner, "--json"] + (["--try-harder"] if args.try_harder else []) + files
    run = subprocess.run(command, capture_output=True, text=True)
    results = {}
    for line in run.stdout.splitlines():
        record = json.loads(line)
        results[record["file"]] = record

    groups = collections.defaultdict(lambda: collections.Counter())
    for entry, path in zip(manifest, files):
        group = os.path.dirname(entry["file"])
        record = results.get(path, {"found": False})
        counts = groups[group]
        counts["images"] += 1
        counts["ms"] += record.get("decode_ms", 0.0)
        polygons = entry.get("polygons")
        if polygons is None:
            ok = record["found"] and text_matches(entry["text"], record["text"])
            counts["symbols"] += 1
            counts["read symbols"] += ok
        else:
            counts["symbols"] += len(polygons)
            hits = [p for p in polygons
                    if record["found"] and record["points"]
                    and all(inside(pt, p) for pt in record["points"])]
            ok = bool(hits)
            counts["read symbols"] += len(hits[:1])
        counts["read images"] += ok
        if args.verbose:
            print(("ok   " if ok else "miss ") + entry["file"], record.get("text", ""))

    for group, c in sorted(groups.items()):
        print(f"{group}: {c['read images']}/{c['images']} images "
              f"({100.0 * c['read images'] / c['images']:.0f} %), "
              f"{c['read symbols']}/{c['symbols']} symbols, "
              f"mean decode {c['ms'] / c['images']:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
