#!/usr/bin/python3
"""Measures quillon-scan, and ZBar or libdmtx beside it, on a corpus of photographs with a
manifest.json.

Scoring, per image of the manifest:
- a QR symbol (one of the entry's `polygons`) is read when the centre of a QR result's points
  lies inside it; each polygon counts once, and a result inside no polygon is a wrong reading;
- a Data Matrix symbol (format DATA_MATRIX: `polygons` and their `texts`) likewise, by a
  DATA_MATRIX result whose text is that polygon's; one with another text is a wrong reading;
- a linear symbol (the entry's `text`) is read when a result's text equals it, the add-on
  appended for EAN_13+EXT; a leading character 29 (FNC1 of a GS1 symbol) also matches the
  "]C1" and the bare forms, and a CODABAR text also matches without its start and stop
  characters (the reader's default); a result with any other text is a wrong reading.
An image is read when at least one of its symbols is. Decode times are the scan call alone:
quillon-scan's `decode_ms` (32-bit bitmap in memory, greyscale conversion included) and, for
ZBar, the zbar_scan_image call on a greyscale image already in memory; for libdmtx
(python3-pylibdmtx), its decode call on a greyscale image in memory, every symbol, stopped
after DMTX_TIMEOUT_MS as dmtxread -m stops (the time budget is in the table's heading).

Usage:
  evaluate_corpus.py CORPUS [--peer zbar|dmtx] [--scan-args "..."] [--out DIR] [--only PREFIX]
                     [-j N] [--compare OLD.json] [--verbose]
  evaluate_corpus.py NEW.json --compare OLD.json   (lists what changed between two runs)

With --out, DIR gets results.json (per image, for --compare), table.md and chart.png.
"""
import argparse
import datetime
import json
import multiprocessing
import os
import shlex
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SCANNER = os.path.join(HERE, "..", "build", "cli", "quillon-scan")
READER_NAMES = {"quillon": "Quillon", "zbar": "ZBar", "dmtx": "libdmtx"}
# libdmtx's time budget per image, in milliseconds (dmtxread -m): it reads until then.
DMTX_TIMEOUT_MS = 2000
# Files per quillon-scan invocation: small enough that the slowest photos spread over workers.
CHUNK = 6
# Seconds one photo may take before its scanner is stopped and the image recorded as failed.
TIMEOUT_PER_FILE = 120


# --- scoring ---------------------------------------------------------------------------------

def inside(point, polygon):
    """Point in polygon by ray casting."""
    x, y = point
    hit = False
    for i in range(len(polygon)):
        (x1, y1), (x2, y2) = polygon[i], polygon[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            hit = not hit
    return hit


def text_matches(expected, got):
    if got == expected:
        return True
    if expected.startswith("\x1d"):
        return got in ("]C1" + expected[1:], expected[1:])
    return False


def marked(entry):
    return len(entry["polygons"]) if "polygons" in entry else 1


def score(entry, results):
    """(symbols read, wrong readings) of one image's results (dicts of format, text, addon,
    points) against its manifest entry."""
    if "polygons" in entry:
        hit = [False] * len(entry["polygons"])
        expected = "DATA_MATRIX" if entry["format"] == "DATA_MATRIX" else "QR_CODE"
        texts = entry.get("texts")
        wrong = 0
        for r in results:
            points = r.get("points") or []
            if r.get("format") != expected or not points:
                wrong += 1
                continue
            centre = (sum(p[0] for p in points) / len(points),
                      sum(p[1] for p in points) / len(points))
            containing = [i for i, polygon in enumerate(entry["polygons"])
                          if inside(centre, polygon)
                          and (texts is None or r.get("text") == texts[i])]
            if not containing:
                wrong += 1
            free = [i for i in containing if not hit[i]]
            if free:
                hit[free[0]] = True
        return sum(hit), wrong
    with_addon = entry["format"] == "EAN_13+EXT"
    read = wrong = 0
    for r in results:
        text = r.get("text", "") + (r.get("addon", "") if with_addon else "")
        if text_matches(entry["text"], text) or (
                entry["format"] == "CODABAR" and text == entry["text"][1:-1]):
            read = 1
        else:
            wrong += 1
    return read, wrong


# --- the readers -----------------------------------------------------------------------------

def quillon_results(record):
    """The results of one line of quillon-scan --json, in the scoring's terms."""
    if "results" in record:
        found = record["results"]
    elif record.get("found"):
        found = [record]
    else:
        found = []
    results = []
    for r in found:
        # quillon-scan's fields; older builds gave the finder points and the add-on in metadata.
        addon = r.get("add_on") or (r.get("metadata") or {}).get("UPC_EAN_EXTENSION", "")
        results.append({"format": r.get("format", ""), "text": r.get("text", ""),
                        "addon": str(addon),
                        "points": r.get("position") or r.get("points") or []})
    return results


def run_quillon(scanner, scan_args, paths):
    """Scans paths in one quillon-scan process; {path: record}. Paths the process gave no line
    for (it crashed or hung) are retried alone, then recorded as errors."""
    records = {}
    command = [scanner, "--json"] + scan_args + ["--"] + paths
    try:
        run = subprocess.run(command, capture_output=True, text=True,
                             timeout=TIMEOUT_PER_FILE * len(paths))
        output, failure = run.stdout, f"quillon-scan gave no result (exit {run.returncode})"
        if run.returncode < 0 or run.returncode > 2:
            failure += ": " + run.stderr.strip()[-200:]
    except subprocess.TimeoutExpired as e:
        output = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        failure = "quillon-scan timed out"
    except OSError as e:
        return {p: {"error": f"cannot run {scanner}: {e}"} for p in paths}
    for line in output.splitlines():
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if record.get("file") in paths:
            records[record["file"]] = record
    missing = [p for p in paths if p not in records]
    if len(paths) > 1:
        for p in missing:
            records.update(run_quillon(scanner, scan_args, [p]))
    else:
        for p in missing:
            records[p] = {"error": failure}
    return records


ZBAR_FORMATS = {"QRCODE": "QR_CODE", "EAN13": "EAN_13", "ISBN13": "EAN_13", "EAN8": "EAN_8",
                "UPCA": "UPC_A", "UPCE": "UPC_E", "CODE128": "CODE_128", "CODE93": "CODE_93",
                "CODE39": "CODE_39", "CODABAR": "CODABAR", "I25": "ITF"}


def run_zbar(paths):
    import zbar
    from PIL import Image
    records = {}
    for path in paths:
        try:
            # A scanner per image, default settings, every symbology on: ZBar's QR reader
            # carries a random generator from one image to the next, which would make a
            # result depend on the order the images came in.
            scanner = zbar.ImageScanner()
            scanner.parse_config("enable")
            with Image.open(path) as picture:
                grey = picture.convert("L")
            image = zbar.Image(grey.width, grey.height, "Y800", grey.tobytes())
            start = time.perf_counter()
            scanner.scan(image)
            ms = (time.perf_counter() - start) * 1000.0
            results = [{"format": ZBAR_FORMATS.get(str(s.type), str(s.type)), "text": s.data,
                        "addon": "", "points": [list(p) for p in s.location]}
                       for s in image.symbols]
            records[path] = {"results": results, "decode_ms": ms}
        except Exception as e:  # any unreadable file is one failed image, not a failed run
            records[path] = {"error": f"{type(e).__name__}: {e}"}
    return records


def run_dmtx(paths):
    from pylibdmtx import pylibdmtx
    from PIL import Image
    records = {}
    for path in paths:
        try:
            with Image.open(path) as picture:
                grey = picture.convert("L")
            start = time.perf_counter()
            found = pylibdmtx.decode(grey, timeout=DMTX_TIMEOUT_MS)
            ms = (time.perf_counter() - start) * 1000.0
            results = []
            for symbol in found:
                # The rectangle runs from one corner to the opposite one, y from the bottom.
                left, top, width, height = symbol.rect
                corners = [[left, grey.height - top], [left + width, grey.height - top - height]]
                results.append({"format": "DATA_MATRIX",
                                "text": symbol.data.decode("utf-8", errors="replace"),
                                "addon": "", "points": corners})
            records[path] = {"results": results, "decode_ms": ms}
        except Exception as e:  # any unreadable file is one failed image, not a failed run
            records[path] = {"error": f"{type(e).__name__}: {e}"}
    return records


def stored_frame(path):
    """A map from the points of an image as quillon-scan reports them (a JPEG turned as its
    EXIF orientation says) back to its stored pixels, where the manifest's polygons lie;
    None when the image is not turned."""
    from PIL import Image
    try:
        with Image.open(path) as image:
            orientation = image.getexif().get(274, 1)
            w, h = image.size
    except Exception:
        return None
    maps = {2: lambda x, y: (w - x, y), 3: lambda x, y: (w - x, h - y),
            4: lambda x, y: (x, h - y), 5: lambda x, y: (y, x),
            6: lambda x, y: (y, h - x), 7: lambda x, y: (w - y, h - x),
            8: lambda x, y: (w - y, x)}
    return maps.get(orientation)


def in_stored_frame(path, results):
    to_stored = stored_frame(path)
    if to_stored is None:
        return results
    return [dict(r, points=[list(to_stored(*p)) for p in r["points"]]) for r in results]


def run_task(task):
    reader, paths, scanner, scan_args = task
    if reader == "quillon":
        records = run_quillon(scanner, scan_args, paths)
        return reader, {p: dict(r, results=in_stored_frame(p, quillon_results(r)))
                        if "error" not in r else r for p, r in records.items()}
    return reader, run_dmtx(paths) if reader == "dmtx" else run_zbar(paths)


def check_peer_available(peer):
    try:
        if peer == "dmtx":
            from pylibdmtx import pylibdmtx  # noqa: F401
        else:
            import zbar  # noqa: F401
        from PIL import Image  # noqa: F401
    except ImportError as e:
        package = "python3-pylibdmtx" if peer == "dmtx" else "python3-zbar"
        sys.exit(f"evaluate_corpus: --peer {peer} needs Debian's {package} and python3-pil "
                 f"under /usr/bin/python3 ({e})")


def scan_corpus(corpus, entries, readers, scanner, scan_args, jobs):
    """{reader: {file: record}} for every entry, the work spread over jobs processes."""
    paths = {e["file"]: os.path.join(corpus, e["file"]) for e in entries}
    # Largest files first so the slowest photos do not all land at the end.
    order = sorted(paths.values(), key=lambda p: -os.path.getsize(p) if os.path.exists(p) else 0)
    chunks = [order[i:i + CHUNK] for i in range(0, len(order), CHUNK)]
    tasks = [(reader, chunk, scanner, scan_args) for chunk in chunks for reader in readers]
    found = {reader: {} for reader in readers}
    with multiprocessing.Pool(jobs) as pool:
        for reader, records in pool.imap_unordered(run_task, tasks):
            found[reader].update(records)
    return {reader: {f: found[reader].get(p, {"error": "not scanned"}) for f, p in paths.items()}
            for reader in readers}


# --- figures ---------------------------------------------------------------------------------

def image_outcome(entry, record):
    """The per-image record kept in results.json."""
    if "error" in record:
        return {"read": False, "symbols": 0, "wrong": 0, "error": record["error"]}
    symbols, wrong = score(entry, record["results"])
    outcome = {"read": symbols > 0, "symbols": symbols, "wrong": wrong,
               "ms": round(record.get("decode_ms", 0.0), 3),
               "texts": [r["text"] + r["addon"] for r in record["results"]]}
    return outcome


def percentile(values, fraction):
    """Linear interpolation between closest ranks; None for no values."""
    if not values:
        return None
    values = sorted(values)
    position = (len(values) - 1) * fraction
    low = int(position)
    high = min(low + 1, len(values) - 1)
    return values[low] + (values[high] - values[low]) * (position - low)


def set_of(name):
    return os.path.dirname(name)


def groups_of(images):
    """Row name -> image names: each set, then the qr/ and 1d/ totals and the overall one."""
    rows = {}
    for name in sorted(images):
        rows.setdefault(set_of(name), []).append(name)
    sets = list(rows)
    for top in ("qr", "1d"):
        members = [n for s in sets if s.split("/")[0] == top for n in rows[s]]
        if members and len(members) < len(images):
            rows[top + "/ all"] = members
    if len(sets) > 1:
        rows["all"] = sorted(images)
    return rows


def summarize(images, readers):
    """Row name -> {"images": n, "marked": m, reader: {read, symbols, wrong, median, p90}}."""
    rows = {}
    for row, names in groups_of(images).items():
        summary = {"images": len(names), "marked": sum(images[n]["marked"] for n in names)}
        for reader in readers:
            outcomes = [images[n][reader] for n in names]
            times = [o["ms"] for o in outcomes if "ms" in o]
            summary[reader] = {"read": sum(o["read"] for o in outcomes),
                               "symbols": sum(o["symbols"] for o in outcomes),
                               "wrong": sum(o["wrong"] for o in outcomes),
                               "errors": sum("error" in o for o in outcomes),
                               "median": percentile(times, 0.5), "p90": percentile(times, 0.9)}
        rows[row] = summary
    return rows


def milliseconds(value):
    return "" if value is None else f"{value:.1f}"


def table(rows, readers):
    """The Markdown table: sets as rows, the readers side by side; the larger number of images
    read in a row is in bold."""
    head = ["set", "images"]
    for reader in readers:
        name = READER_NAMES[reader]
        if reader == "dmtx":
            name += f" (stops at {DMTX_TIMEOUT_MS} ms)"
        head += [f"{name}: images read", f"{name}: symbols read / marked", f"{name}: wrong",
                 f"{name}: median / p90 ms"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for row, s in rows.items():
        best = max(s[r]["read"] for r in readers)
        cells = [row, str(s["images"])]
        for reader in readers:
            c = s[reader]
            read = str(c["read"])
            if row.endswith("all"):
                read += f" ({100.0 * c['read'] / s['images']:.1f} %)"
            if len(readers) > 1 and c["read"] == best and any(s[r]["read"] < best for r in readers):
                read = f"**{read}**"
            if c["errors"]:
                read += f" ({c['errors']} failed)"
            symbols = f"{c['symbols']}/{s['marked']}"
            if row.endswith("all"):
                symbols += f" ({100.0 * c['symbols'] / max(s['marked'], 1):.1f} %)"
            cells += [read, symbols, str(c["wrong"]),
                      f"{milliseconds(c['median'])} / {milliseconds(c['p90'])}"]
        if row.endswith("all"):
            cells[0] = f"**{row}**"
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n"


def chart(rows, readers, path, title):
    """A horizontal bar chart of the share of images read per set, each bar labelled k/n."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    names = list(rows)[::-1]
    height = 0.8 / len(readers)
    colours = {"quillon": "#1f6fb4", "zbar": "#e08a1e", "dmtx": "#3a9a4a"}
    figure, axes = plt.subplots(figsize=(9, 0.42 * len(names) * len(readers) / 2 + 1.6))
    for k, reader in enumerate(readers):
        offset = (len(readers) - 1 - 2 * k) * height / 2
        shares = [100.0 * rows[n][reader]["read"] / rows[n]["images"] for n in names]
        positions = [i + offset for i in range(len(names))]
        axes.barh(positions, shares, height=height, color=colours[reader],
                  label=READER_NAMES[reader])
        for y, share, n in zip(positions, shares, names):
            axes.text(share + 0.8, y, f"{rows[n][reader]['read']}/{rows[n]['images']}",
                      va="center", fontsize=7)
    axes.set_yticks(range(len(names)))
    axes.set_yticklabels(names, fontsize=8)
    for label in axes.get_yticklabels():
        if label.get_text().endswith("all"):
            label.set_fontweight("bold")
    axes.set_xlim(0, 110)
    axes.set_ylim(-0.6, len(names) - 0.4)
    axes.set_xlabel("images read (%)")
    axes.set_title(title, fontsize=10)
    axes.legend(loc="upper right", fontsize=8)
    axes.grid(axis="x", alpha=0.3)
    figure.tight_layout()
    figure.savefig(path, dpi=110)
    plt.close(figure)


# --- comparing runs --------------------------------------------------------------------------

def changes(old, new):
    """Lines naming, per reader, the images read or lost and the symbol and wrong-reading
    counts that moved between two results.json documents."""
    lines = []
    for reader in new["readers"]:
        if reader not in old["readers"]:
            continue
        gained, lost, moved = [], [], []
        for name, image in sorted(new["images"].items()):
            before = old["images"].get(name, {}).get(reader)
            now = image[reader]
            if before is None:
                continue
            if now["read"] and not before["read"]:
                gained.append(name)
            elif before["read"] and not now["read"]:
                lost.append(name)
            elif (now["symbols"], now["wrong"]) != (before["symbols"], before["wrong"]):
                moved.append(f"{name}: symbols {before['symbols']} -> {now['symbols']}, "
                             f"wrong {before['wrong']} -> {now['wrong']}")
        name = READER_NAMES[reader]
        lines.append(f"{name}: {len(gained)} images gained, {len(lost)} lost, "
                     f"{len(moved)} with other counts")
        lines += [f"  + {n}  {new['images'][n][reader].get('texts', [])}" for n in gained]
        lines += [f"  - {n}  {old['images'][n][reader].get('texts', [])}" for n in lost]
        lines += [f"  ~ {m}" for m in moved]
    return lines


# --- the command -----------------------------------------------------------------------------

def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description="Read rates and decode times of quillon-scan (and ZBar or libdmtx) on a "
                    "corpus.")
    parser.add_argument("corpus", help="folder with manifest.json, or a results.json to compare")
    parser.add_argument("--peer", choices=["zbar", "dmtx"], help="also measure this reader")
    parser.add_argument("--scanner", default=DEFAULT_SCANNER, help="the quillon-scan binary")
    parser.add_argument("--scan-args", default="", help="options passed to quillon-scan")
    parser.add_argument("--out", help="folder for results.json, table.md and chart.png")
    parser.add_argument("--only", default="", help="only the images whose path starts so")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--compare", metavar="OLD.json", help="list changes since that run")
    parser.add_argument("--verbose", action="store_true", help="one line per image")
    # "--scan-args --all" would read as two options; keep the value with its option.
    argv = list(argv)
    for i in range(len(argv) - 1):
        if argv[i] == "--scan-args":
            argv[i:i + 2] = ["--scan-args=" + argv[i + 1]]
            break
    return parser.parse_args(argv)


def evaluate(args):
    with open(os.path.join(args.corpus, "manifest.json")) as f:
        entries = [e for e in json.load(f) if e["file"].startswith(args.only)]
    if not entries:
        sys.exit(f"evaluate_corpus: no images in the manifest start with '{args.only}'")
    readers = ["quillon"] + ([args.peer] if args.peer else [])
    if args.peer:
        check_peer_available(args.peer)
    try:
        from PIL import Image  # noqa: F401
    except ImportError as e:
        # Without it a turned photo's readings could not be placed on its polygons, and would
        # all be scored wrong.
        sys.exit(f"evaluate_corpus: needs Debian's python3-pil under /usr/bin/python3 ({e})")
    if not os.access(args.scanner, os.X_OK):
        sys.exit(f"evaluate_corpus: no quillon-scan at {args.scanner} (build it, or --scanner)")
    scan_args = shlex.split(args.scan_args)
    start = time.monotonic()
    found = scan_corpus(args.corpus, entries, readers, args.scanner, scan_args, args.jobs)
    seconds = time.monotonic() - start
    images = {}
    for e in entries:
        image = {"format": e["format"], "marked": marked(e)}
        for reader in readers:
            image[reader] = image_outcome(e, found[reader][e["file"]])
        images[e["file"]] = image
    return {"corpus": os.path.abspath(args.corpus),
            "date": datetime.date.today().isoformat(),
            "scan_args": args.scan_args, "only": args.only, "readers": readers,
            "jobs": args.jobs, "seconds": round(seconds, 1), "images": images}


def main(argv=None):
    args = parse_arguments(sys.argv[1:] if argv is None else argv)
    if os.path.isfile(args.corpus):
        with open(args.corpus) as f:
            run = json.load(f)
    else:
        run = evaluate(args)
        print(f"evaluated {len(run['images'])} images in {run['seconds']} s "
              f"with {args.jobs} jobs", file=sys.stderr)
    rows = summarize(run["images"], run["readers"])
    text = table(rows, run["readers"])
    print(text, end="")
    if args.verbose:
        for name, image in sorted(run["images"].items()):
            print(name, *(f"{r}:{'read' if image[r]['read'] else 'miss'}"
                          f"{' ' + repr(image[r].get('texts', image[r].get('error'))) }"
                          for r in run["readers"]))
    if args.compare:
        with open(args.compare) as f:
            old = json.load(f)
        print("\n".join(changes(old, run)))
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        with open(os.path.join(args.out, "results.json"), "w") as f:
            json.dump(run, f, indent=1, sort_keys=True)
        with open(os.path.join(args.out, "table.md"), "w") as f:
            f.write(text)
        title = " vs ".join(READER_NAMES[r] for r in run["readers"])
        title = f"Images read per set: {title} ({run['date']}, {len(run['images'])} photos)"
        try:
            chart(rows, run["readers"], os.path.join(args.out, "chart.png"), title)
        except ImportError as e:
            sys.exit(f"evaluate_corpus: the chart needs Debian's python3-matplotlib ({e})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
