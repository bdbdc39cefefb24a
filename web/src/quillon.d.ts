// Quillon's barcode reader as WebAssembly, for web pages, Web Workers and Node >= 18.

/** A format's canonical name, as barcodeFormats() lists them ('QR_CODE', 'EAN_13', ...). */
export type BarcodeFormatName = string;

/** Pixels in memory: 4 (RGBA, as ImageData), 3 (RGB) or 1 (grey) bytes a pixel, rows packed. */
export interface PixelData {
  readonly data: Uint8ClampedArray | Uint8Array;
  readonly width: number;
  readonly height: number;
}

/**
 * Where OffscreenCanvas exists (browsers and workers): anything a canvas draws, such as an
 * ImageBitmap, a VideoFrame, an image, video or canvas element; read at its natural size.
 * Described by its sizes so that the declarations need no DOM types.
 */
export interface DrawableImage {
  readonly width?: number;
  readonly height?: number;
  readonly videoWidth?: number;
  readonly videoHeight?: number;
  readonly naturalWidth?: number;
  readonly naturalHeight?: number;
  readonly displayWidth?: number;
  readonly displayHeight?: number;
}

/** What a read takes: ImageData or other PixelData, or a DrawableImage. */
export type ImageInput = PixelData | DrawableImage;

/** The library's reader options by their names; each left out keeps its default. */
export interface ReaderOptions {
  /** The formats to look for: a name or alias ('qr', 'ean13', 'linear', 'qr,ean13') or an
   *  array of them; none or empty: every format. Reads of QR Code, Data Matrix and the linear
   *  formats but DataBar need only quillon.wasm; the others load quillon-all.wasm first. */
  formats?: string | readonly string[];
  /** Spend more time: more rows of linear symbols, a closer search for QR finder patterns. */
  tryHarder?: boolean;
  /** With tryHarder, also read linear symbols turned a quarter (default true). */
  tryRotate?: boolean;
  /** Run the passes for light symbols on a dark ground (default true). */
  tryInvert?: boolean;
  /** Every symbol (default true) or the first one only. */
  allSymbols?: boolean;
  /** The character set of byte data that declares none ('ISO-8859-1', 'Shift_JIS', ...). */
  characterSet?: string;
  /** Read symbols as GS1 data: Code 128's leading FNC1 gives ']C1'. */
  gs1?: boolean;
  /** The digit counts an ITF symbol may have (default 6, 8, 10, 12 and 14). */
  allowedLengths?: readonly number[];
  /** The EAN/UPC add-on lengths accepted: 2 and/or 5 (default either). */
  eanAddOns?: readonly number[];
  /** Code 39: the last character is a check digit, verified and removed. */
  code39CheckDigit?: boolean;
  /** Code 39: decode the full-ASCII shift pairs. */
  code39ExtendedMode?: boolean;
  /** Codabar: keep the start and stop characters in the text. */
  codabarStartStop?: boolean;
  /** Further scan passes to leave out: pass names ('qr-shapes', ...), groups ('qr', 'linear')
   *  or 'all', as an array or a comma list. */
  skipPasses?: string | readonly string[];
  /** How much work a read does: 'fast' (live frames: the readers' own search and the cheapest
   *  further passes), 'balanced' (the default) or 'everything' (every search on every image). */
  speed?: 'fast' | 'balanced' | 'everything';
}

/** A point in the image's pixel coordinates, to a thousandth of a pixel. */
export interface Point {
  x: number;
  y: number;
}

export interface StructuredAppend {
  /** 0-based position in the sequence; -1: the symbol is in none. */
  index: number;
  /** Symbols in the sequence; -1 when the symbol does not say. */
  count: number;
  /** What the symbols of one sequence share. */
  id: string;
}

export interface GS1Element {
  /** '01', '3103', ...; '' for data that starts with no known AI. */
  ai: string;
  /** The AI's data title: 'GTIN', 'NET WEIGHT (kg)', ... */
  name: string;
  value: string;
  /** The rule the data breaks ('check digit', 'date', ...); '' if none. */
  error: string;
}

/** One symbol read from an image. */
export interface Barcode {
  /** The content as text. */
  text: string;
  /** The content as bytes: QR byte segments, else the text's UTF-8 bytes. */
  bytes: Uint8Array;
  /** As the reader saw them: QR data codewords, Code 128 codes. */
  rawBytes: Uint8Array;
  format: BarcodeFormatName;
  /** QR: the four corners clockwise from the symbol's top-left; linear: the scanned line's ends. */
  position: Point[];
  /** Degrees clockwise the symbol is turned from upright. */
  orientation: number;
  /** QR: 'L', 'M', 'Q' or 'H'; else ''. */
  ecLevel: string;
  /** QR: '1' to '40'; Data Matrix: its size ('16x16'); else ''. */
  version: string;
  /** EAN/UPC: the 2- or 5-digit add-on; else ''. */
  addOn: string;
  /** The AIM identifier such as ']Q1', ']E0', ']C1'. */
  symbologyIdentifier: string;
  /** The symbol's place in a sequence carrying one message: index -1 when it is in none. */
  structuredAppend: StructuredAppend;
  /** The data declares its character sets (ECI). */
  eci: boolean;
  /** The symbol programs the reader rather than carrying data. */
  readerInit: boolean;
  /** A GS1 symbol: text holds the element string, a GS (0x1D) ending each variable-length field. */
  gs1: boolean;
  /** The element string as printed: '(01)09521234543213(17)250101'. */
  gs1HumanReadable: string;
  /** Each application identifier with its data title and value. */
  gs1Elements: GS1Element[];
  /** Every element keeps the rules of its data (length, characters, check digit, date). */
  gs1Valid: boolean;
  /** Everything else the reader reported, by name (POSSIBLE_COUNTRY, ISSUE_NUMBER, ...). */
  metadata: Record<string, string>;
}

/** What a read rejects with for an option or image it cannot use; the module stays usable. */
export class QuillonError extends Error {}

/**
 * Where init() finds a module's file: its URL (a string or URL object), the file's bytes, or
 * the WebAssembly.Module compiled from them. Written without DOM types, which a Node project lacks.
 */
export type WasmSource = string | { readonly href: string } | ArrayBuffer | ArrayBufferView | object;

export interface InitOptions {
  /** The formats the reads to come ask for, as ReaderOptions.formats: init() loads the module
   *  they need. None: every format, the full module. */
  formats?: string | readonly string[];
  /** Each module's file, by default beside the loader: common is quillon.wasm (QR Code, the
   *  linear formats but DataBar, Data Matrix), all is quillon-all.wasm (every format). A
   *  module takes its source when it first loads. */
  wasm?: { common?: WasmSource; all?: WasmSource };
}

/** Loads the module reads of the given formats need; optional, as a read loads what it needs. */
export function init(options?: InitOptions): Promise<void>;

/** Every symbol in the image, each once; empty when there is none. */
export function readBarcodes(image: ImageInput, options?: ReaderOptions): Promise<Barcode[]>;

/** The first symbol found, or null. */
export function readBarcode(image: ImageInput, options?: ReaderOptions): Promise<Barcode | null>;

/** The canonical names of every format the package reads (this loads the full module). */
export function barcodeFormats(): Promise<BarcodeFormatName[]>;

/** The library's version, such as '0.1.0'. */
export function version(): Promise<string>;
