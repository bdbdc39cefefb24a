// Quillon's barcode reader as WebAssembly: one ES module for web pages, Web Workers and
// Node >= 18. Each of its two WebAssembly modules (below) is compiled once, when a read first
// needs it; each read runs to its end before the next starts, so a page keeps the main
// thread free by reading in a worker.

const ImageFormat = { GREY: 0, RGB: 1, RGBA: 3 };
const BOOLEAN_OPTIONS = ['tryHarder', 'tryRotate', 'tryInvert', 'allSymbols', 'gs1',
  'code39CheckDigit', 'code39ExtendedMode', 'codabarStartStop'];
const TEXT_OPTIONS = ['characterSet', 'speed'];
const NAME_LIST_OPTIONS = ['formats', 'skipPasses'];
const LIST_OPTIONS = ['allowedLengths', 'eanAddOns'];

// What a read rejects with for a caller's mistake: an option or image it cannot use.
export class QuillonError extends Error {
  constructor(message) {
    super(message);
    this.name = 'QuillonError';
  }
}

// The package's two modules. quillon.wasm holds the readers of the common formats (QR Code,
// the linear symbologies but DataBar, Data Matrix) and is what a page loads first;
// quillon-all.wasm holds every reader and loads on the first read that needs one of the others.
const modules = {
  common: { file: 'quillon.wasm' },
  all: { file: 'quillon-all.wasm' },
};
for (const module of Object.values(modules)) {
  module.source = undefined;  // what init() was given, else the file beside this one
  module.compiled = null;  // Promise<WebAssembly.Module>
  module.instance = null;  // Promise of the running instance's exports; null until made, or after a trap
  module.pixels = { pointer: 0, size: 0 };  // the instance's reusable buffer for images
}

// The names (as the library compares them: upper case, no '_', '-' or spaces) of the formats
// only quillon-all.wasm reads, with their aliases and the groups holding them.
const ALL_MODULE_NAMES = new Set(['DATABAR', 'GS1DATABAR', 'RSS14', 'DATABAREXPANDED',
  'GS1DATABAREXPANDED', 'RSSEXPANDED', 'DATABARLIMITED', 'GS1DATABARLIMITED', 'RSSLIMITED',
  'PDF417', 'MICROPDF417', 'AZTEC', 'MAXICODE', 'LINEAR', '1D', '2D']);

// The module a read of formats (the option's value) needs: the full one for every format
// (none named) or for any the common one lacks. A value of the wrong type goes to the common
// module, whose option check rejects it.
function moduleFor(formats) {
  if (formats === undefined) return modules.all;
  const names = typeof formats === 'string' ? [formats] : formats;
  if (!Array.isArray(names) || !names.every((n) => typeof n === 'string')) return modules.common;
  const keys = names.flatMap((n) => n.split(/[, ]/)).map((n) => n.replace(/[-_ ]/g, '').toUpperCase())
    .filter(Boolean);
  return keys.length === 0 || keys.some((key) => ALL_MODULE_NAMES.has(key)) ? modules.all : modules.common;
}

async function wasmBytesFromNode(url) {
  const fs = await import(/* webpackIgnore: true */ 'node:fs/promises');
  return fs.readFile(url);
}

async function compile(module) {
  const { source } = module;
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source))
    return WebAssembly.compile(source);
  const url = source === undefined ? new URL(`./${module.file}`, import.meta.url).href : String(source.href ?? source);
  const isNode = typeof process === 'object' && process.versions?.node;
  if (isNode && url.startsWith('file:')) return WebAssembly.compile(await wasmBytesFromNode(new URL(url)));
  const response = await fetch(url);
  if (!response.ok) throw new QuillonError(`cannot load ${url}: ${response.status} ${response.statusText}`);
  // Streaming compilation wants the application/wasm type, which not every server sends.
  if (WebAssembly.compileStreaming && response.headers.get('Content-Type') === 'application/wasm')
    return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

function compiledModule(module) {
  if (!module.compiled) {
    module.compiled = compile(module);
    module.compiled.catch(() => { module.compiled = null; });
  }
  return module.compiled;
}

// Loads the module that reads of formats need (see ReaderOptions.formats; none named: every
// format, the full module): optional, since a read loads what it needs. wasm gives either
// module's file, by the names common (quillon.wasm) and all (quillon-all.wasm), as a URL, its
// bytes or a compiled WebAssembly.Module (for a bundler that places the files elsewhere, or
// a page that compiled them already); by default the files beside this one. A module takes
// its source when it first loads.
export async function init({ formats, wasm = {} } = {}) {
  for (const [name, source] of Object.entries(wasm)) {
    if (!Object.hasOwn(modules, name)) throw new QuillonError(`no module '${name}' (common, all)`);
    modules[name].source = source;
  }
  await exportsOf(moduleFor(formats));
}

const utf8 = new TextEncoder();
const utf8Decoder = new TextDecoder();

function hostImports(memory) {
  const decoders = new Map();
  const decoderFor = (label) => {
    if (!decoders.has(label)) {
      let decoder = null;
      for (const name of [label, label.replace(/_/g, '-')]) {
        try { decoder = new TextDecoder(name); break; } catch { /* not a label it knows */ }
      }
      decoders.set(label, decoder);
    }
    return decoders.get(label);
  };
  return {
    quillon: {
      decode_text(label, labelSize, bytes, size, out, capacity) {
        const heap = new Uint8Array(memory().buffer);
        const decoder = decoderFor(utf8Decoder.decode(heap.subarray(label, label + labelSize)));
        if (!decoder) return -1;
        const text = decoder.decode(heap.slice(bytes, bytes + size));
        return utf8.encodeInto(text, heap.subarray(out, out + capacity)).written;
      },
    },
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: {
      proc_exit(code) { throw new WebAssembly.RuntimeError(`quillon.wasm exited with ${code}`); },
    },
  };
}

async function instantiate(module) {
  let exports;
  const made = await WebAssembly.instantiate(await compiledModule(module), hostImports(() => exports.memory));
  exports = made.exports;
  exports._initialize();
  module.pixels = { pointer: 0, size: 0 };
  return exports;
}

function exportsOf(module) {
  if (!module.instance) {
    module.instance = instantiate(module);
    module.instance.catch(() => { module.instance = null; });
  }
  return module.instance;
}

function cString(wasm, pointer) {
  const heap = new Uint8Array(wasm.memory.buffer);
  let end = pointer;
  while (heap[end] !== 0) ++end;
  return utf8Decoder.decode(heap.subarray(pointer, end));
}

// Takes the JSON text the module handed over (and frees it).
function takeJson(wasm, pointer) {
  if (pointer === 0) throw new QuillonError('out of memory');
  try {
    return JSON.parse(cString(wasm, pointer));
  } finally {
    wasm.free(pointer);
  }
}

function withCString(wasm, text, use) {
  const bytes = utf8.encode(`${text}\0`);
  const pointer = wasm.malloc(bytes.length);
  if (pointer === 0) throw new QuillonError('out of memory');
  try {
    new Uint8Array(wasm.memory.buffer).set(bytes, pointer);
    return use(pointer);
  } finally {
    wasm.free(pointer);
  }
}

function setOption(wasm, handle, name, value) {
  let flag = 0, text = '', list = [];
  if (BOOLEAN_OPTIONS.includes(name)) {
    if (typeof value !== 'boolean') throw new QuillonError(`option ${name} takes true or false, not ${JSON.stringify(value)}`);
    flag = value ? 1 : 0;
  } else if (TEXT_OPTIONS.includes(name)) {
    if (typeof value !== 'string') throw new QuillonError(`option ${name} takes a string, not ${JSON.stringify(value)}`);
    text = value;
  } else if (LIST_OPTIONS.includes(name)) {
    if (!Array.isArray(value) || !value.every(Number.isInteger))
      throw new QuillonError(`option ${name} takes an array of integers, not ${JSON.stringify(value)}`);
    list = value;
  } else if (NAME_LIST_OPTIONS.includes(name)) {
    const names = typeof value === 'string' ? [value] : value;
    if (!Array.isArray(names) || !names.every((n) => typeof n === 'string'))
      throw new QuillonError(`option ${name} takes a name, a comma list or an array of names, not ${JSON.stringify(value)}`);
    text = names.join(',');
  }
  const ints = list.length > 0 ? wasm.malloc(4 * list.length) : 0;
  if (list.length > 0 && ints === 0) throw new QuillonError('out of memory');
  try {
    if (ints) new Int32Array(wasm.memory.buffer, ints, list.length).set(list);
    const error = withCString(wasm, name, (namePointer) => withCString(wasm, text, (textPointer) =>
      wasm.quillon_options_set(handle, namePointer, flag, textPointer, ints, list.length)));
    if (error !== 0) throw new QuillonError(takeJson(wasm, error).error);
  } finally {
    if (ints) wasm.free(ints);
  }
}

// The pixels of image with their layout: ImageData or {data, width, height} with 4 (RGBA),
// 3 (RGB) or 1 (grey) bytes a pixel, or, where OffscreenCanvas exists, anything a canvas
// draws (ImageBitmap, a video frame, an image or canvas element).
function pixelsOf(image) {
  if (image === null || typeof image !== 'object') throw new QuillonError('the image is no object');
  if (image.data !== undefined) {
    const { data, width, height } = image;
    if (!Number.isInteger(width) || !Number.isInteger(height) || width < 0 || height < 0)
      throw new QuillonError(`image size ${width}x${height} is no size`);
    if (!ArrayBuffer.isView(data)) throw new QuillonError('image data is no typed array');
    const bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    const area = width * height;
    const layout = { [4 * area]: ImageFormat.RGBA, [3 * area]: ImageFormat.RGB, [area]: ImageFormat.GREY }[bytes.length];
    if (layout === undefined || (area === 0 && bytes.length !== 0))
      throw new QuillonError(`image data of ${bytes.length} bytes is not ${width}x${height} pixels of 1, 3 or 4 bytes`);
    return { bytes, width, height, format: layout };
  }
  if (typeof OffscreenCanvas === 'function') {
    const width = image.displayWidth ?? image.videoWidth ?? image.naturalWidth ?? image.width;
    const height = image.displayHeight ?? image.videoHeight ?? image.naturalHeight ?? image.height;
    if (Number.isInteger(width) && Number.isInteger(height) && width > 0 && height > 0) {
      const context = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true });
      context.drawImage(image, 0, 0);
      return pixelsOf(context.getImageData(0, 0, width, height));
    }
  }
  throw new QuillonError('the image is neither pixel data ({data, width, height}) nor something a canvas draws');
}

function bufferFor(module, wasm, size) {
  if (module.pixels.size < size) {
    if (module.pixels.pointer) wasm.free(module.pixels.pointer);
    module.pixels = { pointer: wasm.malloc(size), size };
    if (module.pixels.pointer === 0) {
      module.pixels = { pointer: 0, size: 0 };
      throw new QuillonError(`out of memory for an image of ${size} bytes`);
    }
  }
  return module.pixels.pointer;
}

function barcodeOf(found) {
  return { ...found, bytes: Uint8Array.from(found.bytes), rawBytes: Uint8Array.from(found.rawBytes) };
}

function read(module, wasm, image, options) {
  const { bytes, width, height, format } = pixelsOf(image);
  if (options === null || typeof options !== 'object') throw new QuillonError('options must be an object');
  const handle = wasm.quillon_options_new();
  if (handle === 0) throw new QuillonError('out of memory');
  try {
    for (const [name, value] of Object.entries(options))
      if (value !== undefined) setOption(wasm, handle, name, value);
    const pointer = bufferFor(module, wasm, Math.max(bytes.length, 1));
    new Uint8Array(wasm.memory.buffer).set(bytes, pointer);
    const result = takeJson(wasm, wasm.quillon_read(pointer, width, height, format, handle));
    if (result.error !== undefined) throw new QuillonError(result.error);
    return result.barcodes.map(barcodeOf);
  } finally {
    wasm.quillon_options_free(handle);
  }
}

// Every symbol in image (see pixelsOf for what an image may be), each once; an empty array
// when there is none. options carries the library's option names: formats (a name such as
// 'qr' or an array of names; none: every format), tryHarder, tryRotate, tryInvert,
// allSymbols, characterSet, gs1, allowedLengths, eanAddOns, code39CheckDigit,
// code39ExtendedMode, codabarStartStop, skipPasses (names of passes or groups), speed ('fast',
// 'balanced' or 'everything'). A bad option or image rejects with a
// QuillonError; the module stays usable.
export async function readBarcodes(image, options = {}) {
  const module = moduleFor(options?.formats);
  const wasm = await exportsOf(module);
  try {
    return read(module, wasm, image, options);
  } catch (error) {
    // A trap leaves the instance's stack and heap undefined: the next read makes a new one.
    if (error instanceof WebAssembly.RuntimeError) module.instance = null;
    throw error;
  }
}

// The first symbol found, or null.
export async function readBarcode(image, options = {}) {
  const [first] = await readBarcodes(image, { ...options, allSymbols: false });
  return first ?? null;
}

// The canonical names of every format the package reads ('QR_CODE', 'EAN_13', ...), as the
// full module lists them (loading it).
export async function barcodeFormats() {
  const wasm = await exportsOf(modules.all);
  return cString(wasm, wasm.quillon_formats()).split(',').filter(Boolean);
}

// The library's version, such as '0.1.0'.
export async function version() {
  const wasm = await exportsOf(modules.all.instance ? modules.all : modules.common);
  return cString(wasm, wasm.quillon_version());
}
