#!/usr/bin/python3
"""The Markdown of README's comparison with ZBar, from an evaluation's output folder (results.json,
table.md) and the comparison benchmark's bench.json in it; printed, and written between the
"compare" markers of the README when it has them.

Usage: compare_report.py OUT CORPUS PHOTO SECONDS ZBAR_VERSION README
"""
import json
import os
import re
import sys

import evaluate_corpus

FRAMES = {"NoSymbol_640x480": "640 x 480 scene, no symbol",
          "QR_640x480": "640 x 480 scene, one QR symbol (version 3, 4 px modules)",
          "EAN13_640x480": "640 x 480 scene, one EAN-13 (2 px modules)",
          "QR_1920x1080": "1920 x 1080 scene, one QR symbol (8 px modules)"}


def benchmark_table(bench, photo_name):
    """The medians of the comparison benchmark's repetitions, one row per frame."""
    rows = ["| frame | Quillon ms | ZBar ms | Quillon / ZBar | symbols read (Quillon, ZBar) |",
            "|---|---|---|---|---|"]
    for b in bench["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        case = b["run_name"].replace("BM_Compare_", "")
        name = FRAMES.get(case, "photo " + photo_name if case == "Photo" else case)
        rows.append(f"| {name} | {b['quillon_ms']:.2f} | {b['zbar_ms']:.2f} | "
                    f"{b['ratio']:.3f} | {b['quillon_read']:.0f}, {b['zbar_read']:.0f} |")
    return "\n".join(rows) + "\n"


def verdict(summary):
    """Where each reader reads more images, largest difference first, and the overall figures."""
    sets = [s for s in summary if not s.endswith("all")]

    def ahead(reader, other):
        names = [s for s in sets if summary[s][reader]["read"] > summary[s][other]["read"]]
        names.sort(key=lambda s: summary[s][other]["read"] - summary[s][reader]["read"])
        sentence = (f"{evaluate_corpus.READER_NAMES[reader]} reads more images than "
                    f"{evaluate_corpus.READER_NAMES[other]} in {len(names)} of {len(sets)} sets")
        if not names:
            return sentence + "."
        shown = ", ".join(f"{s} {summary[s][reader]['read']} to {summary[s][other]['read']}"
                          for s in names[:8])
        more = f", and {len(names) - 8} more" if len(names) > 8 else ""
        return f"{sentence}, largest difference first: {shown}{more}."

    overall = summary["all"]
    return f"""{ahead("zbar", "quillon")} {ahead("quillon", "zbar")} Overall Quillon reads \
{overall["quillon"]["read"]} of {overall["images"]} images and ZBar {overall["zbar"]["read"]}; \
the median decode time is {overall["quillon"]["median"]:.1f} ms for Quillon and \
{overall["zbar"]["median"]:.1f} ms for ZBar.
"""


def main(out, corpus, photo, seconds, zbar_version, readme):
    with open(os.path.join(out, "results.json")) as f:
        run = json.load(f)
    with open(os.path.join(out, "table.md")) as f:
        table = f.read()
    with open(os.path.join(out, "bench.json")) as f:
        bench = json.load(f)
    summary = evaluate_corpus.summarize(run["images"], run["readers"])
    scan_args = f' --scan-args "{run["scan_args"]}"' if run["scan_args"] else ""
    block = f"""Measured {run['date']} on a machine with {len(os.sched_getaffinity(0))} cores (`nproc`), ZBar \
{zbar_version} from Debian (default settings, every symbology enabled), by `scripts/compare.sh`,
which runs `scripts/evaluate_corpus.py CORPUS --peer zbar -j {run['jobs']}{scan_args} \
--out build/compare` over the development half of the photo corpus ({len(run['images'])} photos, {seconds} s) and
`quillon_compare_bench --benchmark_repetitions=5` (medians). Per set: images read (the larger
figure in bold), symbols read of those marked, wrong readings, decode time of one image.

{table}
{verdict(summary)}
![Images read per set, Quillon and ZBar](docs/compare.png)

The same frames decoded in one run by both readers (Quillon from the 32-bit frame, its
greyscale conversion included; ZBar from the greyscale frame):

{benchmark_table(bench, os.path.relpath(photo, corpus))}"""
    print(block, end="")
    with open(readme) as f:
        text = f.read()
    pattern = re.compile(r"(<!-- compare:begin -->\n).*?(<!-- compare:end -->)", re.S)
    if pattern.search(text):
        with open(readme, "w") as f:
            f.write(pattern.sub(lambda m: m.group(1) + block + m.group(2), text))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
