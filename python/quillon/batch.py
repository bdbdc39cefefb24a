"""Scanning many images on a Dask cluster: a local one by default, or any scheduler's.

Inputs are expanded to a list of images, cut into tasks of many images each and scanned on the
cluster's workers; every image gives exactly one JSON Lines record, the line `quillon-scan
--json` prints for it (an image that cannot be read is a record with its error, never a failed
run). Records are appended to the output as tasks finish, so a run that stops part way is
resumed by running it again with the same output: the images already recorded are skipped.

    from quillon import batch
    summary = batch.run(["photos/", "more/*.jpg"], "records.jsonl", workers=4)
"""
from __future__ import annotations

import dataclasses
import glob
import io
import json
import os
import sys
import time
from typing import Callable, Iterable, Iterator, Optional, Sequence, TextIO

# Files a folder contributes are told by content on the workers, as quillon-scan tells them;
# these endings only keep a folder walk from shipping plainly unrelated files to the cluster.
IMAGE_SUFFIXES = (".png", ".jpg", ".jpeg", ".jpe", ".gif", ".tif", ".tiff", ".webp", ".bmp",
                  ".pbm", ".pgm", ".ppm", ".pnm")


def _is_url(name: str) -> bool:
    return "://" in name


def _has_glob(name: str) -> bool:
    return any(c in name for c in "*?[")


def _fsspec():
    try:
        import fsspec
    except ImportError as e:
        raise ValueError("URLs need the fsspec package (python3-fsspec)") from e
    return fsspec


def _walk_local(folder: str) -> Iterator[str]:
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.lower().endswith(IMAGE_SUFFIXES):
                yield os.path.join(root, name)


def _expand_url(url: str) -> list[str]:
    fs, _, paths = _fsspec().get_fs_token_paths(url)
    protocol = url.split("://", 1)[0]
    found = []
    for path in paths:
        if fs.isdir(path):
            found += [p for p in sorted(fs.find(path)) if p.lower().endswith(IMAGE_SUFFIXES)]
        else:
            found.append(path)
    return [p if _is_url(p) else f"{protocol}://{p}" for p in found]


def expand_inputs(inputs: Iterable[str], lists: Iterable[str] = ()) -> list[str]:
    """The images named by inputs, in order, each once: files as they are, folders walked
    (image endings only), glob patterns matched, fsspec URLs (folders and patterns too) kept as
    URLs. lists are text files of further inputs, one a line (blank lines and lines starting
    with '#' skipped). A name that matches nothing raises ValueError."""
    names: list[str] = []
    for listing in lists:
        with open(listing, encoding="utf-8") as f:
            names += [line.strip() for line in f if line.strip() and not line.startswith("#")]
    names = list(inputs) + names
    seen: set[str] = set()
    out: list[str] = []
    for name in names:
        if _is_url(name):
            found = _expand_url(name)
        elif os.path.isdir(name):
            found = list(_walk_local(name))
        elif _has_glob(name):
            found = []
            for match in sorted(glob.glob(name, recursive=True)):
                found += list(_walk_local(match)) if os.path.isdir(match) else [match]
        else:
            # A missing file is still an input: its record says why it could not be read.
            found = [name]
        if not found and (_has_glob(name) or _is_url(name)):
            raise ValueError(f"{name}: matches no file")
        for path in found:
            if path not in seen:
                seen.add(path)
                out.append(path)
    return out


def _read_bytes(name: str) -> bytes:
    with _fsspec().open(name, "rb") as f:
        return f.read()


def scan_task(names: Sequence[str], options: Optional[dict] = None) -> list[str]:
    """Runs on a worker: the JSON record of each image in names, in order. A file that cannot
    be fetched or decoded gives its error record."""
    import quillon

    options = options or {}
    records = []
    for name in names:
        if _is_url(name):
            try:
                data = _read_bytes(name)
            except Exception as e:  # any failure to fetch is this image's record
                records.append(quillon.error_record(name, str(e) or type(e).__name__))
                continue
            records.append(quillon.scan_record(data, name=name, **options))
        else:
            records.append(quillon.scan_record(name, name=name, **options))
    return records


def recorded_files(output: str) -> set[str]:
    """The files output already has records of. A last line cut short by an interrupted run is
    removed, so the file holds whole records only and that image is scanned again."""
    done: set[str] = set()
    if not os.path.exists(output):
        return done
    with open(output, "rb+") as f:
        data = f.read()
        good = 0
        for line in io.BytesIO(data):
            if not line.endswith(b"\n"):
                break
            try:
                done.add(json.loads(line)["file"])
            except (ValueError, KeyError, TypeError):
                break
            good += len(line)
        if good != len(data):
            f.truncate(good)
    return done


@dataclasses.dataclass
class Summary:
    """What a run did: images recorded now, of them with an error and with a symbol, symbols
    found, images skipped as already recorded, and the seconds it took."""
    images: int = 0
    errors: int = 0
    found: int = 0
    symbols: int = 0
    skipped: int = 0
    seconds: float = 0.0

    def add(self, record: dict) -> None:
        self.images += 1
        if "error" in record:
            self.errors += 1
        elif record.get("found"):
            self.found += 1
            self.symbols += len(record.get("results", []))

    def line(self, total: int) -> str:
        rate = self.images / self.seconds if self.seconds > 0 else 0.0
        return (f"{self.images}/{total} images, {rate:.1f}/s, {self.errors} errors, "
                f"{self.symbols} symbols")


class _Progress:
    """A one-line bar on a terminal, redrawn at most a few times a second; silent elsewhere."""

    def __init__(self, stream: TextIO, total: int, enabled: Optional[bool]):
        self.stream = stream
        self.total = total
        self.enabled = stream.isatty() if enabled is None else enabled
        self.last = 0.0

    def show(self, summary: Summary, force: bool = False) -> None:
        now = time.monotonic()
        if not self.enabled or (not force and now - self.last < 0.2):
            return
        self.last = now
        width = 24
        filled = width * summary.images // self.total if self.total else width
        bar = "#" * filled + "." * (width - filled)
        self.stream.write(f"\r[{bar}] {summary.line(self.total)}")
        self.stream.flush()

    def close(self) -> None:
        if self.enabled:
            self.stream.write("\n")
            self.stream.flush()


def _task_size(count: int, workers: int) -> int:
    # Enough tasks for every worker to take several (load balance over slow photos), few
    # enough that scheduling stays a small share of the work.
    return max(1, min(256, count // max(1, workers * 8)))


def _client(scheduler: Optional[str], workers: Optional[int]):
    from distributed import Client, LocalCluster

    if scheduler:
        return Client(scheduler), None
    cluster = LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1,
                           processes=True, dashboard_address=":0")
    return Client(cluster), cluster


def run(inputs: Iterable[str], output: str, *, lists: Iterable[str] = (),
        scheduler: Optional[str] = None, workers: Optional[int] = None,
        task_size: Optional[int] = None, options: Optional[dict] = None,
        client=None, progress: Optional[bool] = None, log: TextIO = sys.stderr,
        on_record: Optional[Callable[[dict], None]] = None) -> Summary:
    """Scans every image of inputs (see expand_inputs) into output, JSON Lines appended as
    tasks finish; images output already records are skipped. The cluster is client, else the
    scheduler at address scheduler, else a local cluster of workers processes (default: one a
    core). options are read_barcodes' keywords. progress: a bar on log (default: when log is
    a terminal). Returns the run's Summary."""
    started = time.monotonic()
    names = expand_inputs(inputs, lists)
    done = recorded_files(output)
    todo = [n for n in names if n not in done]
    summary = Summary(skipped=len(names) - len(todo))
    if not todo:
        summary.seconds = time.monotonic() - started
        return summary

    own = client is None
    cluster = None
    if own:
        client, cluster = _client(scheduler, workers)
    try:
        link = getattr(client, "dashboard_link", None)
        if link and progress is not False:
            log.write(f"dashboard: {link}\n")
        worker_count = len(client.scheduler_info().get("workers", {})) or workers or 1
        size = task_size or _task_size(len(todo), worker_count)
        tasks = [todo[i:i + size] for i in range(0, len(todo), size)]
        from distributed import as_completed

        futures = client.map(scan_task, tasks, options=options or {}, pure=False)
        bar = _Progress(log, len(todo), progress)
        with open(output, "a", encoding="utf-8") as out:
            for future in as_completed(futures):
                lines = future.result()
                out.write("".join(line + "\n" for line in lines))
                out.flush()
                for line in lines:
                    record = json.loads(line)
                    summary.add(record)
                    if on_record:
                        on_record(record)
                summary.seconds = time.monotonic() - started
                bar.show(summary)
                future.release()
        summary.seconds = time.monotonic() - started
        bar.show(summary, force=True)
        bar.close()
    finally:
        if own:
            client.close()
            if cluster is not None:
                cluster.close()
    return summary


def main(argv: Optional[Sequence[str]] = None) -> int:
    """quillon-batch: exit status 0 when every image was scanned (symbols or not), 1 when some
    could not be read, 2 for a usage error."""
    import argparse

    parser = argparse.ArgumentParser(
        prog="quillon-batch",
        description="Scan many images for barcodes on a Dask cluster into JSON Lines; run "
                    "again with the same output to resume.")
    parser.add_argument("inputs", nargs="*", metavar="INPUT",
                        help="image files, folders, glob patterns or fsspec URLs")
    parser.add_argument("-o", "--output", required=True, help="the JSON Lines file to append to")
    parser.add_argument("-l", "--list", action="append", default=[], metavar="FILE",
                        help="a text file of further inputs, one a line (may repeat)")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="an existing cluster's scheduler (tcp://host:8786)")
    parser.add_argument("--workers", type=int, metavar="N",
                        help="local worker processes (default: one a core)")
    parser.add_argument("--task-size", type=int, metavar="N", help="images per task")
    parser.add_argument("--formats", help="formats to look for, comma separated (default all)")
    parser.add_argument("--try-harder", action="store_true", help="spend more time per image")
    parser.add_argument("--first-only", action="store_true",
                        help="the first symbol of an image only, not every one")
    bar = parser.add_mutually_exclusive_group()
    bar.add_argument("--progress", dest="progress", action="store_true", default=None,
                     help="show the progress bar even when not on a terminal")
    bar.add_argument("--no-progress", dest="progress", action="store_false",
                     help="never show the progress bar")
    args = parser.parse_args(argv)
    if not args.inputs and not args.list:
        parser.error("no inputs")
    for name, value in (("--workers", args.workers), ("--task-size", args.task_size)):
        if value is not None and value < 1:
            parser.error(f"{name} must be at least 1")
    if args.scheduler and args.workers:
        parser.error("--workers is for a local cluster; it goes without --scheduler")

    options = {"try_harder": args.try_harder, "all_symbols": not args.first_only}
    if args.formats:
        options["formats"] = args.formats
    try:
        import quillon

        quillon.scan_record(b"", **options)  # options checked before any work starts
        summary = run(args.inputs, args.output, lists=args.list, scheduler=args.scheduler,
                      workers=args.workers, task_size=args.task_size, options=options,
                      progress=args.progress)
    except (ValueError, TypeError, OSError) as e:
        print(f"quillon-batch: {e}", file=sys.stderr)
        return 2
    print(f"quillon-batch: {summary.line(summary.images)} in {summary.seconds:.1f} s"
          f" ({summary.found} with symbols; {summary.skipped} already recorded)",
          file=sys.stderr)
    return 1 if summary.errors else 0


if __name__ == "__main__":
    sys.exit(main())
