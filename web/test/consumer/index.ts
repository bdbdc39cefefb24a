// A program of a package's user, type-checked against the declarations and run under Node.
import { barcodeFormats, init, QuillonError, readBarcode, readBarcodes } from 'quillon-wasm';
import type { Barcode, PixelData, ReaderOptions } from 'quillon-wasm';

declare const console: { log(text: string): void };  // no DOM or Node types in this project

await init({ formats: ['qr', 'ean13'] });
// @ts-expect-error: the modules are common and all
await init({ wasm: { first: new Uint8Array(0) } }).catch(() => {});
const options: ReaderOptions = { formats: ['qr', 'ean13'], tryHarder: true, eanAddOns: [2, 5], speed: 'fast' };
const frame: PixelData = { data: new Uint8ClampedArray(64 * 48 * 4), width: 64, height: 48 };
const found: Barcode[] = await readBarcodes(frame, options);
const corners: number[] = found.flatMap((barcode) => barcode.position.map(({ x, y }) => x + y));
const first: Barcode | null = await readBarcode({ data: new Uint8Array(64 * 48), width: 64, height: 48 });
const bytes: Uint8Array | undefined = first?.bytes;
try {
  await readBarcodes(frame, { formats: 'no such format' });
} catch (error) {
  if (!(error instanceof QuillonError)) throw error;
}
// @ts-expect-error: an option the library does not have
await readBarcodes(frame, { tryHardr: true }).catch(() => {});
// @ts-expect-error: a speed the library does not have
await readBarcodes(frame, { speed: 'slow' }).catch(() => {});
// @ts-expect-error: a flag is a boolean
await readBarcodes(frame, { tryHarder: 'yes' }).catch(() => {});
const formats: string[] = await barcodeFormats();
console.log(JSON.stringify({ found: found.length, corners: corners.length, bytes: bytes?.length ?? 0, formats }));
