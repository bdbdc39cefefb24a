#!/usr/bin/python3
"""The corpus evaluation's scoring and bookkeeping, on a hand-made manifest and canned scanner
output (no images)."""
import contextlib
import importlib.util
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
import evaluate_corpus  # noqa: E402

SQUARE = [[100, 100], [200, 100], [200, 200], [100, 200]]
OTHER_SQUARE = [[300, 100], [400, 100], [400, 200], [300, 200]]


def qr(*corners):
    return {"format": "QR_CODE", "text": "x", "points": list(corners)}


def linear(text, extension=None, format="EAN_13"):
    result = {"format": format, "text": text, "points": [[0, 10], [90, 10]]}
    if extension is not None:
        result["metadata"] = {"UPC_EAN_EXTENSION": extension}
    return result


def found(*results, ms=2.0):
    return {"found": bool(results), "results": list(results), "decode_ms": ms}


MANIFEST = [
    {"file": "qr/two/a.jpg", "format": "QR_CODE", "polygons": [SQUARE, OTHER_SQUARE]},
    {"file": "qr/two/b.jpg", "format": "QR_CODE", "polygons": [SQUARE]},
    {"file": "1d/ean/c.jpg", "format": "EAN_13", "text": "4006381333931"},
    {"file": "1d/ean/d.jpg", "format": "EAN_13", "text": "4006381333931"},
    {"file": "1d/ean/e.jpg", "format": "EAN_13+EXT", "text": "978020137962605"},
    {"file": "1d/gs1/f.jpg", "format": "CODE_128", "text": "\x1d0101234567890128"},
    {"file": "1d/gs1/g.jpg", "format": "CODE_128", "text": "\x1d0101234567890128"},
]
RECORDS = {
    # The first polygon hit twice (points of a finder triangle, then a tilted quad), and a
    # result lying in neither polygon.
    "a.jpg": found(qr([110, 110], [190, 110], [110, 190]),
                   qr([150, 120], [180, 150], [150, 180], [120, 150]),
                   qr([250, 150], [260, 150], [260, 160])),
    "b.jpg": found(ms=9.0),
    "c.jpg": found(linear("4006381333931")),
    "d.jpg": found(linear("4006381333932")),
    "e.jpg": found(linear("9780201379626", extension="05")),
    # The legacy form: the first result's fields at the top level, no results array.
    "f.jpg": {"found": True, "text": "]C10101234567890128", "format": "CODE_128",
              "points": [[0, 5], [50, 5]], "decode_ms": 4.0},
    # g.jpg gets no line at all: the scanner died on it.
}


class ScoreTest(unittest.TestCase):
    def test_cases(self):
        ean = {"format": "EAN_13", "text": "4006381333931"}
        ext = {"format": "EAN_13+EXT", "text": "978020137962605"}
        gs1 = {"format": "CODE_128", "text": "\x1d0101234567890128"}
        two = {"format": "QR_CODE", "polygons": [SQUARE, OTHER_SQUARE]}
        codabar = {"format": "CODABAR", "text": "A40156B"}
        matrices = {"format": "DATA_MATRIX", "polygons": [SQUARE, OTHER_SQUARE],
                    "texts": ["case-1", "case-2"]}

        def matrix(text, *corners):
            return {"format": "DATA_MATRIX", "text": text, "points": list(corners)}

        def results(*found):
            return evaluate_corpus.quillon_results({"results": list(found)})

        cases = [
            ("linear hit", ean, results(linear("4006381333931")), (1, 0)),
            ("linear miss", ean, [], (0, 0)),
            ("wrong text", ean, results(linear("4006381333932")), (0, 1)),
            ("hit and a wrong one", ean,
             results(linear("4006381333931"), linear("123", format="CODE_39")), (1, 1)),
            ("add-on appended", ext, results(linear("9780201379626", "05")), (1, 0)),
            ("add-on missing", ext, results(linear("9780201379626")), (0, 1)),
            ("add-on ignored without +EXT", ean, results(linear("4006381333931", "05")), (1, 0)),
            ("GS1 with ]C1", gs1, results(linear("]C10101234567890128", format="CODE_128")),
             (1, 0)),
            ("GS1 bare", gs1, results(linear("0101234567890128", format="CODE_128")), (1, 0)),
            ("GS1 with character 29", gs1,
             results(linear("\x1d0101234567890128", format="CODE_128")), (1, 0)),
            ("Codabar with start and stop", codabar,
             results(linear("A40156B", format="CODABAR")), (1, 0)),
            ("Codabar without them", codabar, results(linear("40156", format="CODABAR")), (1, 0)),
            ("Codabar cut short", codabar, results(linear("4015", format="CODABAR")), (0, 1)),
            ("QR centre inside", two, results(qr([110, 110], [190, 110], [150, 190])), (1, 0)),
            ("QR corner inside, centre outside", two,
             results(qr([190, 190], [290, 190], [290, 290], [190, 290])), (0, 1)),
            ("QR polygon hit twice", two, results(qr([110, 110], [190, 190]),
                                                  qr([120, 120], [180, 180])), (1, 0)),
            ("QR both polygons", two, results(qr([110, 110], [190, 190]),
                                              qr([310, 110], [390, 190])), (2, 0)),
            ("linear result on a QR photo", two, results(linear("4006381333931")), (0, 1)),
            ("Data Matrix text and place", matrices,
             results(matrix("case-2", [310, 110], [390, 190])), (1, 0)),
            ("Data Matrix text of the other symbol", matrices,
             results(matrix("case-1", [310, 110], [390, 190])), (0, 1)),
            ("QR result on a Data Matrix photo", matrices,
             results(qr([110, 110], [190, 190])), (0, 1)),
        ]
        for name, entry, found_results, expected in cases:
            with self.subTest(name):
                self.assertEqual(evaluate_corpus.score(entry, found_results), expected)

    def test_percentile(self):
        self.assertIsNone(evaluate_corpus.percentile([], 0.5))
        self.assertEqual(evaluate_corpus.percentile([3.0, 1.0, 2.0], 0.5), 2.0)
        self.assertAlmostEqual(evaluate_corpus.percentile(list(range(11)), 0.9), 9.0)
        self.assertEqual(evaluate_corpus.percentile([5.0], 0.9), 5.0)


class RunTest(unittest.TestCase):
    """The whole command over the fake scanner: per-image records, the table, the chart, and
    the listing of changes between two runs."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.corpus = os.path.join(self.dir.name, "corpus")
        os.makedirs(self.corpus)
        with open(os.path.join(self.corpus, "manifest.json"), "w") as f:
            json.dump(MANIFEST, f)
        self.log = os.path.join(self.dir.name, "log")
        os.environ["FAKE_SCAN_LOG"] = self.log
        self.use_records(RECORDS)

    def use_records(self, records):
        path = os.path.join(self.dir.name, "records.json")
        with open(path, "w") as f:
            json.dump(records, f)
        os.environ["FAKE_SCAN_RECORDS"] = path

    def run_command(self, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
            self.assertEqual(evaluate_corpus.main(list(args)), 0)
        return out.getvalue()

    def evaluate(self, out, *extra):
        return self.run_command(self.corpus, "--scanner", os.path.join(HERE, "fake_scan.py"),
                                "-j", "2", "--out", out, *extra)

    def test_records_and_table(self):
        out = os.path.join(self.dir.name, "out")
        table = self.evaluate(out, "--scan-args", "--try-harder")
        with open(os.path.join(out, "results.json")) as f:
            images = json.load(f)["images"]
        got = {name: (i["quillon"]["read"], i["quillon"]["symbols"], i["quillon"]["wrong"])
               for name, i in images.items()}
        self.assertEqual(got, {
            "qr/two/a.jpg": (True, 1, 1), "qr/two/b.jpg": (False, 0, 0),
            "1d/ean/c.jpg": (True, 1, 0), "1d/ean/d.jpg": (False, 0, 1),
            "1d/ean/e.jpg": (True, 1, 0), "1d/gs1/f.jpg": (True, 1, 0),
            "1d/gs1/g.jpg": (False, 0, 0)})
        self.assertIn("gave no result", images["1d/gs1/g.jpg"]["quillon"]["error"])
        self.assertEqual(images["qr/two/a.jpg"]["marked"], 2)

        rows = {line.split("|")[1].strip(): [c.strip() for c in line.split("|")[2:-1]]
                for line in table.splitlines()[2:]}
        self.assertEqual(rows["qr/two"], ["2", "1", "1/3", "1", "5.5 / 8.3"])
        self.assertEqual(rows["1d/gs1"], ["2", "1 (1 failed)", "1/2", "0", "4.0 / 4.0"])
        self.assertEqual(rows["**all**"][:4], ["7", "4 (57.1 %) (1 failed)", "4/8 (50.0 %)", "2"])
        self.assertIn("**1d/ all**", rows)

        with open(self.log) as f:
            self.assertTrue(all(line.split() == ["--json", "--try-harder"]
                                for line in f))
        if importlib.util.find_spec("matplotlib"):
            with open(os.path.join(out, "chart.png"), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_compare_lists_gained_and_lost(self):
        before = os.path.join(self.dir.name, "before")
        self.evaluate(before)
        changed = dict(RECORDS)
        changed["b.jpg"] = found(qr([120, 120], [180, 180]))
        changed["c.jpg"] = found()
        changed["a.jpg"] = found(qr([110, 110], [190, 190]), qr([310, 110], [390, 190]))
        self.use_records(changed)
        after = os.path.join(self.dir.name, "after")
        self.evaluate(after, "--only", "qr/")
        old = os.path.join(before, "results.json")
        listing = self.run_command(os.path.join(after, "results.json"), "--compare", old)
        lines = listing.splitlines()
        self.assertIn("Quillon: 1 images gained, 0 lost, 1 with other counts", lines)
        self.assertTrue(any(line.startswith("  + qr/two/b.jpg") for line in lines))
        self.assertIn("  ~ qr/two/a.jpg: symbols 1 -> 2, wrong 1 -> 0", lines)

        self.evaluate(after)
        listing = self.run_command(os.path.join(after, "results.json"), "--compare", old)
        self.assertIn("Quillon: 1 images gained, 1 lost, 1 with other counts",
                      listing.splitlines())
        self.assertIn("  - 1d/ean/c.jpg  ['4006381333931']", listing.splitlines())


@unittest.skipUnless(importlib.util.find_spec("zbar") and importlib.util.find_spec("PIL")
                     and shutil.which("qrencode"), "needs python3-zbar, python3-pil, qrencode")
class ZBarTest(unittest.TestCase):
    def test_reads_a_symbol_and_survives_a_broken_file(self):
        with tempfile.TemporaryDirectory() as dir:
            symbol = os.path.join(dir, "symbol.png")
            subprocess.run(["qrencode", "-s", "4", "-o", symbol, "compare me"], check=True)
            broken = os.path.join(dir, "broken.jpg")
            with open(broken, "wb") as f:
                f.write(b"\xff\xd8\xff\xe0 not a picture")
            records = evaluate_corpus.run_zbar([symbol, broken])
        [result] = records[symbol]["results"]
        self.assertEqual((result["format"], result["text"]), ("QR_CODE", "compare me"))
        entry = {"format": "QR_CODE", "polygons": [[[0, 0], [200, 0], [200, 200], [0, 200]]]}
        self.assertEqual(evaluate_corpus.score(entry, records[symbol]["results"]), (1, 0))
        self.assertIn("error", records[broken])


if __name__ == "__main__":
    unittest.main()
