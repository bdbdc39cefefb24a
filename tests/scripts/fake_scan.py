#!/usr/bin/python3
"""Stands in for quillon-scan --json: prints the canned line of each file named after "--".

The canned lines come from the JSON object (file name -> record) in $FAKE_SCAN_RECORDS; a file
without one gets no line, as when the real scanner dies on it. The arguments before "--" are
appended to $FAKE_SCAN_LOG when it is set.
"""
import json
import os
import sys

with open(os.environ["FAKE_SCAN_RECORDS"]) as f:
    records = json.load(f)
split = sys.argv.index("--")
if "FAKE_SCAN_LOG" in os.environ:
    with open(os.environ["FAKE_SCAN_LOG"], "a") as log:
        log.write(" ".join(sys.argv[1:split]) + "\n")
for path in sys.argv[split + 1:]:
    name = os.path.basename(path)
    if name in records:
        print(json.dumps(dict(records[name], file=path)))
