"""Quillon barcode reader: QR Code and linear symbologies.

read_barcodes(image, **options) gives every Barcode in an image; read_barcode(image, **options)
the first or None. help(quillon.read_barcodes) lists the options. scan_record(path) gives the
JSON line quillon-scan --json prints for an image file; quillon.batch scans many on a cluster.
"""
from ._quillon import (Barcode, BarcodeFormat, Error, GS1Element, StructuredAppend, __version__,
                       error_record, join_structured_append, read_barcodes, scan_record)

__all__ = ["Barcode", "BarcodeFormat", "Error", "GS1Element", "StructuredAppend", "error_record",
           "join_structured_append", "read_barcode", "read_barcodes", "scan_record", "__version__"]

Error.__module__ = __name__


def read_barcode(image, **options):
    """The first barcode in image, or None; image and options as read_barcodes takes them."""
    found = read_barcodes(image, all_symbols=False, **options)
    return found[0] if found else None
