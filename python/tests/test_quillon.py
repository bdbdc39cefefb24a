"""The Python module over arrays of every layout, PIL images, strides and bad input."""
import os
import pathlib
import threading

import numpy as np
import pytest
from PIL import Image

import quillon

SAMPLES = pathlib.Path(os.environ.get("QUILLON_SOURCE_DIR", pathlib.Path(__file__).parents[2])) / "samples"


@pytest.fixture(scope="module")
def qr():
    return Image.open(SAMPLES / "qr-hello.png").convert("RGBA")


def texts(image, **options):
    return [b.text for b in quillon.read_barcodes(image, **options)]


def test_every_layout_and_stride(qr):
    rgba = np.asarray(qr)
    rgb = np.ascontiguousarray(rgba[:, :, :3])
    grey = np.asarray(qr.convert("L"))
    padded = np.zeros((rgb.shape[0] + 6, rgb.shape[1] + 10, 3), np.uint8)
    padded[3:-3, 5:-5] = rgb
    planar = np.ascontiguousarray(rgb.transpose(2, 0, 1)).transpose(1, 2, 0)
    cases = {
        "grey": grey,
        "grey with a channel axis": grey[:, :, np.newaxis],
        "rgb": rgb,
        "rgba": rgba,
        "view into a larger array": padded[3:-3, 5:-5],
        "turned half a turn (negative strides)": rgb[::-1, ::-1],
        "channels apart in memory": planar,
        "fortran order": np.asfortranarray(grey),
    }
    for name, array in cases.items():
        assert texts(array) == ["Hello from Quillon"], name


def test_pil_images_of_any_mode(qr):
    for mode in ("RGBA", "RGB", "L", "P", "1", "LA"):
        assert texts(qr.convert(mode)) == ["Hello from Quillon"], mode


def test_barcode_fields(qr):
    (barcode,) = quillon.read_barcodes(qr)
    assert barcode.format == quillon.BarcodeFormat.QR_CODE
    assert barcode.bytes == b"Hello from Quillon"
    assert barcode.ec_level == "M"
    assert barcode.symbology_identifier == "]Q1"
    assert barcode.orientation == 0
    assert len(barcode.position) == 4
    (x0, y0), _, (x2, y2), _ = barcode.position
    assert x0 < x2 and y0 < y2
    assert "Hello from Quillon" in repr(barcode)

    ean = quillon.read_barcode(Image.open(SAMPLES / "ean13-addon.png"))
    assert (ean.text, ean.add_on, ean.symbology_identifier) == ("5901234123457", "12", "]E0")
    assert ean.metadata["POSSIBLE_COUNTRY"] == "PL"
    assert len(ean.position) == 2


def test_formats_select_what_is_reported(qr):
    assert texts(qr, formats="ean13,code128") == []
    assert texts(qr, formats="QR") == ["Hello from Quillon"]
    assert texts(qr, formats=quillon.BarcodeFormat.QR_CODE) == ["Hello from Quillon"]
    assert texts(qr, formats=[quillon.BarcodeFormat.EAN_8, "qrcode"]) == ["Hello from Quillon"]
    assert quillon.read_barcode(np.full((40, 40), 255, np.uint8)) is None


@pytest.mark.parametrize(
    "image, error, message",
    [
        (np.zeros((20, 20), np.float64), TypeError, "must be uint8"),
        (np.zeros((2, 20, 20, 3), np.uint8), ValueError, "not (2, 20, 20, 3)"),
        (np.zeros((20, 20, 2), np.uint8), ValueError, "1, 3 or 4 channels"),
        (np.zeros((0, 20), np.uint8), ValueError, "image is empty"),
        (np.zeros(20, np.uint8), ValueError, "not (20,)"),
        ("not an image", TypeError, "must be a numpy array"),
    ],
)
def test_bad_arrays_raise_clear_errors(image, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        quillon.read_barcodes(image)


def test_bad_options_raise_the_library_message(qr):
    with pytest.raises(quillon.Error, match="unknown barcode format 'bogus'"):
        quillon.read_barcodes(qr, formats="qr,bogus")
    with pytest.raises(ValueError, match="EAN add-ons have 2 or 5 digits, not 3"):
        quillon.read_barcodes(qr, ean_add_ons=[3])
    with pytest.raises(ValueError, match="unknown character set"):
        quillon.read_barcodes(qr, character_set="NO-SUCH-SET")


def test_threads_read_at_once(qr):
    image = np.asarray(qr)
    found = []

    def read():
        for _ in range(5):
            found.extend(texts(image))

    threads = [threading.Thread(target=read) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert found == ["Hello from Quillon"] * 20
