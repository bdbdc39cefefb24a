"""Quillon barcode reader: QR Code and linear symbologies.

read_barcodes(image, **options) gives every Barcode in an image; read_barcode(image, **options)
the first or None. help(quillon.read_barcodes) lists the options.
"""
from ._quillon import (Barcode, BarcodeFormat, Error, GS1Element, StructuredAppend, __version__,
                       read_barcodes)

__all__ = ["Barcode", "BarcodeFormat", "Error", "GS1Element", "StructuredAppend", "read_barcode",
           "read_barcodes", "__version__"]

Error.__module__ = __name__


def read_barcode(image, **options):
    """The first barcode in image, or None; image and options as read_barcodes takes them."""
    found = read_barcodes(image, all_symbols=False, **options)
    return found[0] if found else None
