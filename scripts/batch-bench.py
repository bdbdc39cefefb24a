#!/usr/bin/python3
"""Images per second of quillon.batch on a local Dask cluster next to quillon-scan -j on the
same images and the same number of cores, for 1, 2, 4 and all cores.

Usage: batch-bench.py [--images N] [--scanner PATH] [--cores 1,2,4,15]
Needs the Python package on PYTHONPATH (build/python) and quillon-scan (build/cli). The images
are photo-like renderings of the samples (turned, blurred, noisy, JPEG), made once in a
temporary folder. The cluster starts before the clock does: its start-up is reported apart.
"""
import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image, ImageFilter

TOP = pathlib.Path(__file__).resolve().parents[1]


def make_images(folder, count):
    samples = sorted((TOP / "samples").glob("*.png"))
    rng = np.random.default_rng(1)
    names = []
    for i in range(count):
        symbol = Image.open(samples[i % len(samples)]).convert("L")
        scale = 1.5 + rng.random()
        symbol = symbol.resize((int(symbol.width * scale), int(symbol.height * scale)))
        scene = Image.new("L", (1280, 960), int(rng.integers(150, 230)))
        turned = symbol.rotate(float(rng.uniform(-30, 30)), Image.BICUBIC, expand=True,
                               fillcolor=255)
        scene.paste(turned, (int(rng.integers(0, max(1, 1280 - turned.width))),
                             int(rng.integers(0, max(1, 960 - turned.height)))))
        pixels = np.asarray(scene.filter(ImageFilter.GaussianBlur(0.8)), np.float32)
        pixels += rng.normal(0, 6, pixels.shape)
        path = folder / f"photo{i:04}.jpg"
        Image.fromarray(np.clip(pixels, 0, 255).astype(np.uint8)).save(path, quality=85)
        names.append(str(path))
    return names


def time_scanner(scanner, names, cores):
    start = time.perf_counter()
    # Status 1 says some image held no symbol: not a failure here.
    run = subprocess.run([scanner, "--json", "--all", "-j", str(cores), "--", *names],
                         stdout=subprocess.DEVNULL)
    if run.returncode not in (0, 1):
        raise SystemExit(f"{scanner} failed with status {run.returncode}")
    return time.perf_counter() - start


def time_batch(names, cores, out):
    import distributed
    from quillon import batch

    started = time.perf_counter()
    cluster = distributed.LocalCluster(n_workers=cores, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    client = distributed.Client(cluster)
    client.run(lambda: __import__("quillon"))  # each worker loads the module before the clock
    startup = time.perf_counter() - started
    if out.exists():
        out.unlink()
    start = time.perf_counter()
    batch.run(names, str(out), client=client, progress=False)
    seconds = time.perf_counter() - start
    client.close()
    cluster.close()
    return seconds, startup


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--images", type=int, default=600)
    parser.add_argument("--scanner", default=str(TOP / "build" / "cli" / "quillon-scan"))
    all_cores = os.cpu_count() or 1
    parser.add_argument("--cores", default=",".join(
        str(c) for c in sorted({1, 2, 4, all_cores}) if c <= all_cores))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        folder = pathlib.Path(tmp)
        names = make_images(folder, args.images)
        load = os.getloadavg()[0]
        print(f"{len(names)} photo-like images, 1280 x 960 JPEG; {all_cores} cores, load "
              f"average {load:.1f} at the start\n")
        print("| cores | quillon-scan -j: images/s | quillon.batch: images/s | batch / scan "
              "| batch scaling from 1 core | cluster start-up s |")
        print("|---|---|---|---|---|---|")
        first = None
        for cores in map(int, args.cores.split(",")):
            scan = len(names) / time_scanner(args.scanner, names, cores)
            seconds, startup = time_batch(names, cores, folder / "out.jsonl")
            rate = len(names) / seconds
            first = first or rate
            print(f"| {cores} | {scan:.1f} | {rate:.1f} | {rate / scan:.2f} | "
                  f"{rate / first / cores:.2f} x linear | {startup:.1f} |")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
