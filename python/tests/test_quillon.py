"""The Python module over arrays of every layout, PIL images, flat buffers, strides, its options
and bad input, and its type stubs."""
import ast
import os
import pathlib
import subprocess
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
        (np.zeros(20, np.uint8), ValueError, "a flat buffer of shape (20,) needs width and height"),
        (42, TypeError, "must be the path of an image file, a numpy array"),
    ],
)
def test_bad_arrays_raise_clear_errors(image, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        quillon.read_barcodes(image)


@pytest.mark.parametrize(
    "options, error, message",
    [
        ({"formats": 5}, TypeError, "formats must be None, a name list .*, not int"),
        ({"formats": [quillon.BarcodeFormat.QR_CODE, 2]}, TypeError, "formats must .* holding int"),
        ({"try_harder": "yes"}, TypeError, "try_harder must be True or False, not str"),
        ({"try_invert": 0}, TypeError, "try_invert must be True or False, not int"),
        ({"code39_extended_mode": None}, TypeError, "code39_extended_mode must be True or False"),
        ({"character_set": 8859}, TypeError, "character_set must be a str, not int"),
        ({"allowed_lengths": "6"}, TypeError, "allowed_lengths must be a list of int, not str"),
        ({"ean_add_ons": [5.0]}, TypeError, "ean_add_ons must be a list of int, not a list holding float"),
        ({"skip_passes": [1]}, TypeError, "skip_passes must be a str or a list of str"),
        ({"width": "10", "height": 10}, TypeError, "width must be an int, not str"),
        ({"formats": "qr,bogus"}, quillon.Error, "formats: unknown barcode format 'bogus'"),
        ({"ean_add_ons": [3]}, ValueError, "ean_add_ons: EAN add-ons have 2 or 5 digits, not 3"),
        ({"character_set": "NO-SUCH-SET"}, ValueError, "character_set: unknown character set"),
        ({"skip_passes": "qr-half,bogus"}, quillon.Error, "skip_passes: unknown scan pass 'bogus' .passes: qr-shapes"),
        ({"speed": 1}, TypeError, "speed must be a str, not int"),
        ({"threads": True}, TypeError, "threads must be an int, not bool"),
        ({"speed": "slow"}, quillon.Error, "speed: unknown scan speed 'slow' .fast, balanced or everything"),
        ({"threads": -2}, quillon.Error, "threads: thread count -2 is negative"),
        ({"width": 0, "height": 10}, ValueError, "width must be a positive int, not 0"),
        ({"width": 10, "height": 10}, ValueError, "width and height are for flat buffers"),
    ],
)
def test_bad_options_name_the_parameter(qr, options, error, message):
    with pytest.raises(error, match=message):
        quillon.read_barcodes(qr, **options)


def test_flat_buffers_with_their_size(qr):
    grey = np.asarray(qr.convert("L"))
    rgb = np.asarray(qr.convert("RGB"))
    h, w = grey.shape
    for name, buffer in {"bytes": grey.tobytes(), "bytearray": bytearray(rgb.tobytes()),
                         "memoryview": memoryview(np.asarray(qr).tobytes()),
                         "1-D array with a step": np.repeat(grey.ravel(), 2)[::2]}.items():
        assert texts(buffer, width=w, height=h) == ["Hello from Quillon"], name
    with pytest.raises(ValueError, match=f"a buffer of {w * h * 2} bytes is no {w}x{h} image"):
        quillon.read_barcodes(bytes(w * h * 2), width=w, height=h)


def test_image_files_by_path_or_content(tmp_path):
    photo = tmp_path / "qr hello.jpg"
    Image.open(SAMPLES / "qr-hello.png").convert("RGBA").convert("RGB").save(photo, quality=90)
    for image in (str(photo), photo, photo.read_bytes(), bytearray((SAMPLES / "qr-url.png").read_bytes())):
        assert len(texts(image)) == 1, type(image)
    (tmp_path / "notes.txt").write_text("no picture")
    for path, reason in [(tmp_path / "missing.png", "No such file or directory"),
                         (tmp_path / "notes.txt", "not a readable image")]:
        with pytest.raises(OSError, match=f"{path.name}: {reason}"):
            quillon.read_barcodes(path)
    with pytest.raises(OSError, match="image file content: truncated"):
        quillon.read_barcodes(photo.read_bytes()[:200])
    with pytest.raises(ValueError, match="width and height are for flat buffers, not image files"):
        quillon.read_barcodes(photo, width=10, height=10)


def zint(tmp_path, symbology, data):
    path = tmp_path / "symbol.png"
    subprocess.run(["zint", "-b", str(symbology), "-d", data, "-o", str(path)], check=True)
    return Image.open(path)


def test_reader_options(tmp_path, qr):
    code39 = zint(tmp_path, 8, "+A+B")
    assert texts(code39) == ["+A+B"]
    assert texts(code39, code39_extended_mode=True) == ["ab"]
    codabar = zint(tmp_path, 18, "A123456B")
    assert texts(codabar) == ["123456"]
    assert texts(codabar, codabar_start_stop=True) == ["A123456B"]
    inverted = 255 - np.asarray(qr.convert("L"))
    assert texts(inverted) == ["Hello from Quillon"]
    assert texts(inverted, try_invert=False) == []
    assert texts(inverted, speed="fast") == []
    assert texts(inverted, speed="everything", threads=1) == texts(inverted)
    assert texts(inverted, skip_passes=["qr-inverted"]) == []
    assert texts(qr, try_harder=True, try_rotate=False, skip_passes="all") == ["Hello from Quillon"]
    assert quillon.read_barcode(qr, formats="qr").text == "Hello from Quillon"


def test_gs1_fields(tmp_path):
    (expanded,) = quillon.read_barcodes(zint(tmp_path, "DBAR_EXP", "[01]09521234543213[17]250101[10]ABC"))
    assert expanded.format == quillon.BarcodeFormat.DATABAR_EXPANDED
    assert (expanded.gs1, expanded.gs1_valid) == (True, True)
    assert expanded.gs1_human_readable == "(01)09521234543213(17)250101(10)ABC"
    assert [(e.ai, e.name, e.value) for e in expanded.gs1_elements] == [
        ("01", "GTIN", "09521234543213"), ("17", "USE BY or EXPIRY", "250101"), ("10", "BATCH/LOT", "ABC")]
    code128 = quillon.read_barcode(zint(tmp_path, 20, "A1"))
    assert (code128.gs1, code128.gs1_elements) == (False, [])


def test_join_structured_append(tmp_path):
    segments = []
    for index, text in [(2, "second half"), (1, "First half, ")]:
        path = tmp_path / f"segment{index}.png"
        subprocess.run(["zint", "-b", "PDF417", f"--structapp={index},2,4711", "-d", text, "-o", str(path)],
                       check=True)
        segments += quillon.read_barcodes(Image.open(path))
    assert [b.structured_append.index for b in segments] == [1, 0]
    assert quillon.join_structured_append(segments) == "First half, second half"
    assert quillon.join_structured_append(segments[:1]) is None


def test_stubs_name_what_the_module_has():
    package = pathlib.Path(quillon.__file__).parent
    assert (package / "py.typed").exists()
    stubs = ast.parse((package / "__init__.pyi").read_text())
    classes = {node.name: node for node in stubs.body if isinstance(node, ast.ClassDef)}

    def names(node):
        return {n.target.id if isinstance(n, ast.AnnAssign) else n.name for n in node.body
                if isinstance(n, (ast.AnnAssign, ast.FunctionDef)) and
                not (n.target.id if isinstance(n, ast.AnnAssign) else n.name).startswith("__")}

    assert names(classes["BarcodeFormat"]) - {"name", "value"} == set(quillon.BarcodeFormat.__members__)
    assert names(classes["Barcode"]) == {n for n in dir(quillon.Barcode) if not n.startswith("__")}
    signature = quillon.read_barcodes.__doc__.splitlines()[0]
    keywords = {part.split(":")[0].strip() for part in signature.split("*,")[1].split(",")}
    assert names(classes["_Options"]) | names(classes["_ReadOptions"]) == keywords
    assert "all_symbols" not in names(classes["_Options"])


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
