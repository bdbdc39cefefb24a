"""Batch scanning on a local Dask cluster: records against quillon-scan's, resuming, errors."""
import json
import os
import pathlib
import shutil
import subprocess

import pytest
from PIL import Image

batch = pytest.importorskip("quillon.batch")
distributed = pytest.importorskip("distributed")

SOURCE = pathlib.Path(os.environ.get("QUILLON_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
SAMPLES = SOURCE / "samples"


def without_time(line):
    record = json.loads(line)
    record.pop("decode_ms", None)
    return record


@pytest.fixture(scope="module")
def images(tmp_path_factory):
    """A few hundred images in nested folders: every sample turned four ways and in two
    formats, blank pages, a truncated PNG, a text file named .png and a missing file."""
    top = tmp_path_factory.mktemp("images")
    names = []
    for i, sample in enumerate(sorted(SAMPLES.glob("*.png"))):
        picture = Image.open(sample).convert("RGBA").convert("RGB")
        for turn in range(4):
            for kind in ("png", "jpg"):
                folder = top / f"set{turn}"
                folder.mkdir(exist_ok=True)
                path = folder / f"{sample.stem}-{turn}.{kind}"
                picture.rotate(90 * turn, expand=True).save(path, quality=92)
                names.append(str(path))
    for i in range(40):
        path = top / "blank" / f"page{i:02}.png"
        path.parent.mkdir(exist_ok=True)
        Image.new("L", (64 + i, 48), 40 + 5 * i).save(path)
        names.append(str(path))
    broken = top / "broken"
    broken.mkdir()
    data = (SAMPLES / "qr-hello.png").read_bytes()
    (broken / "truncated.png").write_bytes(data[: len(data) // 3])
    (broken / "notes.png").write_text("not an image\n")
    names += [str(broken / "truncated.png"), str(broken / "notes.png")]
    names.append(str(top / "missing.png"))
    return top, names


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       dashboard_address=None)
    with distributed.Client(cluster) as c:
        yield c
    cluster.close()


def scan_cli(names):
    binary = os.environ.get("QUILLON_SCAN_BINARY") or shutil.which("quillon-scan")
    if not binary:
        pytest.skip("quillon-scan is not built")
    run = subprocess.run([binary, "--json", "--all", "--", *names], capture_output=True,
                         text=True)
    return {r["file"]: r for r in map(without_time, run.stdout.splitlines())}


def read_output(path):
    lines = pathlib.Path(path).read_text().splitlines()
    records = [without_time(line) for line in lines]
    return records


def test_records_match_a_one_process_scan(images, client, tmp_path):
    top, names = images
    out = tmp_path / "records.jsonl"
    summary = batch.run([str(top), str(top / "missing.png")], str(out), client=client,
                        task_size=16, progress=False)
    records = read_output(out)
    assert sorted(r["file"] for r in records) == sorted(names)
    assert summary.images == len(names)
    assert summary.errors == 3
    expected = scan_cli(names)
    assert {r["file"]: r for r in records} == expected
    found = [r for r in records if r.get("found")]
    assert len(found) == summary.found and found
    assert all(r["results"] == [] for r in records if "blank" in r["file"])


def test_an_interrupted_run_resumes_without_loss_or_repeat(images, client, tmp_path):
    top, names = images
    whole = tmp_path / "whole.jsonl"
    batch.run([str(top), str(top / "missing.png")], str(whole), client=client, task_size=32,
              progress=False)
    lines = whole.read_text().splitlines(keepends=True)
    # The run stopped a third of the way, in the middle of writing a record.
    partial = tmp_path / "partial.jsonl"
    cut = len(lines) // 3
    partial.write_text("".join(lines[:cut]) + lines[cut][: len(lines[cut]) // 2])
    summary = batch.run([str(top), str(top / "missing.png")], str(partial), client=client,
                        task_size=32, progress=False)
    assert summary.skipped == cut
    assert summary.images == len(names) - cut
    resumed = read_output(partial)
    assert sorted(r["file"] for r in resumed) == sorted(names)
    key = lambda r: r["file"]
    assert sorted(resumed, key=key) == sorted(read_output(whole), key=key)
    # A run with nothing left to do adds nothing.
    again = batch.run([str(top), str(top / "missing.png")], str(partial), client=client,
                      progress=False)
    assert again.images == 0 and again.skipped == len(names)
    assert len(partial.read_text().splitlines()) == len(names)


def test_bad_images_are_records_with_their_error(images, client, tmp_path):
    top, _ = images
    out = tmp_path / "bad.jsonl"
    inputs = [str(top / "broken" / "truncated.png"), str(top / "broken" / "notes.png"),
              str(top / "missing.png"), f"file://{top}/blank/page00.png"]
    summary = batch.run(inputs, str(out), client=client, progress=False)
    records = {r["file"]: r for r in read_output(out)}
    assert set(records) == set(inputs)
    for name in inputs[:3]:
        assert records[name]["error"], name
    assert records[inputs[3]]["found"] is False
    assert summary.errors == 3


def test_inputs_expand_once_each_in_order(images, tmp_path):
    top, _ = images
    listing = tmp_path / "list.txt"
    listing.write_text(f"# photos\n{top}/set1/qr-hello-1.png\n\n{top}/set0\n")
    names = batch.expand_inputs([f"{top}/set0/qr-*.png"], [str(listing)])
    assert names[0].endswith("set0/qr-hello-0.png")
    assert f"{top}/set1/qr-hello-1.png" in names
    assert len(names) == len(set(names))
    assert all(n.startswith(f"{top}/set0/") for n in names if "set1" not in n)
    with pytest.raises(ValueError, match="matches no file"):
        batch.expand_inputs([f"{top}/nothing-*.png"])


def test_command_line(images, tmp_path):
    top, _ = images
    out = tmp_path / "cli.jsonl"
    command = ["-m", "quillon.batch", "--workers", "1", "--no-progress", "-o", str(out),
               str(top / "set0")]
    import sys

    run = subprocess.run([sys.executable, *command], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "images" in run.stderr
    assert len(out.read_text().splitlines()) == len(list((top / "set0").iterdir()))
    usage = subprocess.run([sys.executable, "-m", "quillon.batch", "-o", str(out),
                            "--formats", "bogus", str(top)], capture_output=True, text=True)
    assert usage.returncode == 2 and "bogus" in usage.stderr
