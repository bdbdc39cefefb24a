// Reads what the page sends, one message after the other: camera frames as ImageBitmaps,
// photos as files. The time reported is that of the frame's pixels taken from a canvas and read.
import { init, readBarcodes } from '../dist/quillon.js';

// A made-up VGA frame of bars and blocks, read a few times while the camera opens: V8 compiles
// the module's functions on their first call and optimizes the busy ones only after some use,
// and the first camera frame should meet that work done.
function warmUpFrame(width = 640, height = 480) {
  const grey = new Uint8Array(width * height).fill(255);
  for (let y = 40; y < height - 40; ++y)
    for (let x = 40; x < width - 40; ++x) {
      const dark = x < 280 ? (x >> 2) % 3 === 0 : ((x >> 3) * 7919 + (y >> 3) * 104729) % 5 < 2;
      if (dark) grey[y * width + x] = 0;
    }
  return { data: grey, width, height };
}

// Camera frames at the library's speed for live frames. The page starts with the common
// formats, which quillon.wasm alone reads, so that the first frame comes soon; the module with
// every reader loads beside the camera, and frames are read for every format once it is ready.
// A photo gets every pass and every format.
const COMMON = { speed: 'fast', formats: ['qr', 'datamatrix', 'ean13', 'ean8', 'upca', 'upce',
  'code128', 'code39', 'code93', 'itf', 'codabar'] };
const EVERY = { speed: 'fast' };
let live = COMMON;

async function warmUp(options) {
  const frame = warmUpFrame();
  for (let i = 0; i < 3; ++i) await readBarcodes(frame, options);
}

const loading = init({ formats: COMMON.formats }).then(async () => {
  await warmUp(COMMON);
  postMessage({ kind: 'ready', ms: performance.now() });  // since the worker started
  return performance.now();
});
loading.then(() => init()).then(() => warmUp(EVERY)).then(() => { live = EVERY; }, (error) => {
  postMessage({ kind: 'error', source: 'load', message: `every format: ${error.message}` });
});
let canvas = null;
let context = null;
let firstFrame = true;

function pixelsOf(bitmap) {
  if (!canvas || canvas.width !== bitmap.width || canvas.height !== bitmap.height) {
    canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    context = canvas.getContext('2d', { willReadFrequently: true });
  }
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

onmessage = async ({ data }) => {
  const arrived = performance.now();
  try {
    const loaded = await loading;
    const bitmap = data.kind === 'file' ? await createImageBitmap(data.file) : data.bitmap;
    const start = performance.now();
    const image = pixelsOf(bitmap);
    const read = performance.now();
    const barcodes = await readBarcodes(image, data.kind === 'camera' ? live : {});
    const end = performance.now();
    const reply = { kind: 'result', source: data.kind, name: data.name, barcodes, ms: end - start, readMs: end - read };
    if (data.kind === 'camera') reply.everyFormat = live === EVERY;
    if (data.kind === 'camera' && firstFrame) {
      // From the module being ready (or the frame coming, if later) to the frame's readings.
      reply.firstFrameMs = end - Math.max(loaded, arrived);
      firstFrame = false;
    }
    postMessage(reply);
  } catch (error) {
    postMessage({ kind: 'error', source: data.kind, message: `${data.name ?? 'frame'}: ${error.message}` });
  }
};
