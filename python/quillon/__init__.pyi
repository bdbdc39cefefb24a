# Types of the quillon package for editors and type checkers; python/tests checks that they
# name what the module has.
import os
from typing import ClassVar, Iterable, Literal, Optional, Protocol, TypedDict, Union

from typing_extensions import Unpack

import numpy

__version__: str

class _PILImage(Protocol):
    mode: str
    def convert(self, mode: str) -> "_PILImage": ...
    def getbands(self) -> tuple[str, ...]: ...

Image = Union[numpy.ndarray, _PILImage, bytes, bytearray, memoryview, str, os.PathLike[str]]

class Error(ValueError): ...

class BarcodeFormat:
    AZTEC: ClassVar[BarcodeFormat]
    CODABAR: ClassVar[BarcodeFormat]
    CODE_39: ClassVar[BarcodeFormat]
    CODE_93: ClassVar[BarcodeFormat]
    CODE_128: ClassVar[BarcodeFormat]
    DATA_MATRIX: ClassVar[BarcodeFormat]
    DATABAR: ClassVar[BarcodeFormat]
    DATABAR_EXPANDED: ClassVar[BarcodeFormat]
    DATABAR_LIMITED: ClassVar[BarcodeFormat]
    EAN_8: ClassVar[BarcodeFormat]
    EAN_13: ClassVar[BarcodeFormat]
    ITF: ClassVar[BarcodeFormat]
    MAXICODE: ClassVar[BarcodeFormat]
    MICRO_PDF417: ClassVar[BarcodeFormat]
    MICRO_QR: ClassVar[BarcodeFormat]
    MSI: ClassVar[BarcodeFormat]
    PDF417: ClassVar[BarcodeFormat]
    QR_CODE: ClassVar[BarcodeFormat]
    UPC_A: ClassVar[BarcodeFormat]
    UPC_E: ClassVar[BarcodeFormat]
    __members__: ClassVar[dict[str, BarcodeFormat]]
    def __init__(self, value: int) -> None: ...
    def __int__(self) -> int: ...
    def __index__(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class GS1Element:
    @property
    def ai(self) -> str: ...
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> str: ...
    @property
    def error(self) -> str: ...

class StructuredAppend:
    @property
    def index(self) -> int: ...
    @property
    def count(self) -> int: ...
    @property
    def id(self) -> str: ...

class Barcode:
    @property
    def text(self) -> str: ...
    @property
    def bytes(self) -> bytes: ...
    @property
    def raw_bytes(self) -> bytes: ...
    @property
    def format(self) -> BarcodeFormat: ...
    @property
    def position(self) -> list[tuple[float, float]]: ...
    @property
    def orientation(self) -> int: ...
    @property
    def ec_level(self) -> str: ...
    @property
    def add_on(self) -> str: ...
    @property
    def version(self) -> str: ...
    @property
    def symbology_identifier(self) -> str: ...
    @property
    def structured_append(self) -> StructuredAppend: ...
    @property
    def eci(self) -> bool: ...
    @property
    def reader_init(self) -> bool: ...
    @property
    def gs1(self) -> bool: ...
    @property
    def gs1_human_readable(self) -> str: ...
    @property
    def gs1_elements(self) -> list[GS1Element]: ...
    @property
    def gs1_valid(self) -> bool: ...
    @property
    def metadata(self) -> dict[str, str]: ...

Formats = Union[None, str, BarcodeFormat, Iterable[Union[str, BarcodeFormat]]]

class _Options(TypedDict, total=False):
    width: Optional[int]
    height: Optional[int]
    formats: Formats
    try_harder: bool
    try_rotate: bool
    try_invert: bool
    character_set: str
    gs1: bool
    allowed_lengths: Iterable[int]
    ean_add_ons: Iterable[int]
    code39_check_digit: bool
    code39_extended_mode: bool
    codabar_start_stop: bool
    skip_passes: Union[str, Iterable[str]]
    speed: Literal["fast", "balanced", "everything"]
    threads: int

class _ReadOptions(_Options, total=False):
    all_symbols: bool

# The options' defaults: no width or height, every format, try_rotate, try_invert and
# all_symbols on, speed "balanced", threads 0 (one per core), everything else off or empty.
def read_barcodes(image: Image, **options: Unpack[_ReadOptions]) -> list[Barcode]: ...
def read_barcode(image: Image, **options: Unpack[_Options]) -> Optional[Barcode]: ...
# The JSON line quillon-scan --json prints for an image file (a path or the file's bytes);
# a file that cannot be read gives its error record.
def scan_record(file: Union[str, "os.PathLike[str]", bytes], *, name: Optional[str] = None,
                **options: Unpack[_ReadOptions]) -> str: ...
def error_record(name: str, reason: str) -> str: ...
# The message of a structured append sequence from its barcodes, in any order; None when one is
# missing or they are not of one sequence.
def join_structured_append(barcodes: list[Barcode]) -> Optional[str]: ...
