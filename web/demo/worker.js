// Reads what the page sends, one message after the other: camera frames as ImageBitmaps,
// photos as files. The time reported is that of the frame's pixels taken from a canvas and read.
import { init, readBarcodes } from '../dist/quillon.js';

const loading = init().then(() => {
  postMessage({ kind: 'ready' });
  return performance.now();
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
    const barcodes = await readBarcodes(pixelsOf(bitmap));
    const end = performance.now();
    const reply = { kind: 'result', source: data.kind, name: data.name, barcodes, ms: end - start };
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
