import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { FAMILY_CASES, framePgm, greyOf, importPackage, packageDir, rgbaOf, scratchDir, zintFrame } from './support.mjs';

const quillon = await importPackage();

test('frames read to the exact text, as grey and as RGBA, several reads at once', async (t) => {
  const dir = scratchDir(t);
  const cases = [
    { name: 'qr', text: 'https://example.com/ticket?id=42&seat=7B', format: 'QR_CODE', args: [] },
    { name: 'ean13', text: '5901234123457', format: 'EAN_13', args: ['--zint', '13'] },
    // Byte segments without ECI: one set in the library's tables, one left to TextDecoder.
    { name: 'latin2', text: 'Žluťoučký kůň', format: 'QR_CODE',
      args: ['--encoding', 'iso8859_2'], options: { characterSet: 'ISO-8859-2' } },
    { name: 'sjis', text: '日本語のテキスト', format: 'QR_CODE',
      args: ['--encoding', 'shift_jis'], options: { characterSet: 'Shift_JIS' } },
  ];
  const reads = cases.flatMap((c) => {
    const grey = greyOf(framePgm(dir, c.name, c.text, c.args));
    return [grey, rgbaOf(grey)].map(async (image) => ({ c, found: await quillon.readBarcodes(image, c.options) }));
  });
  for (const { c, found } of await Promise.all(reads)) {
    assert.deepEqual(found.map((b) => [b.format, b.text]), [[c.format, c.text]], c.name);
    const [barcode] = found;
    assert.equal(barcode.position.length, c.format === 'QR_CODE' ? 4 : 2, c.name);
    for (const { x, y } of barcode.position) assert.ok(x >= 0 && x < 640 && y >= 0 && y < 480, c.name);
    assert.ok(barcode.bytes instanceof Uint8Array && barcode.rawBytes instanceof Uint8Array, c.name);
    if (!c.options) assert.deepEqual(barcode.bytes, new TextEncoder().encode(c.text), c.name);
  }
});

// Each family's reader is in the package, and a read naming its format, by any name, goes to
// a module that has it (a reader left out of the web build, or a name the loader sends to the
// wrong module, fails here).
test('every family of readers reads through the package, by every format and by its own', async (t) => {
  const dir = scratchDir(t);
  const formats = await quillon.barcodeFormats();
  for (const c of FAMILY_CASES) {
    assert.ok(formats.includes(c.format), `${c.format} not in ${formats.join()}`);
    const frame = zintFrame(dir, c.format, c.type, c.text, c.scale);
    for (const options of [{}, { formats: c.format }, { formats: [c.alias, 'qr'] }]) {
      const found = await quillon.readBarcodes(frame, options);
      assert.deepEqual(found.map((b) => [b.format, b.text]), [[c.format, c.expected ?? c.text]],
        `${c.format} ${JSON.stringify(options)}`);
    }
  }
});

test('reads of the common formats need quillon.wasm alone; the others load the full module', async (t) => {
  const dir = scratchDir(t);
  const loader = await importPackage('common-alone');
  const missing = new URL('file:///nonexistent/quillon-all.wasm');
  await loader.init({ formats: 'qr', wasm: { all: missing } });
  const qr = greyOf(framePgm(dir, 'qr', 'common'));
  const ean = greyOf(framePgm(dir, 'ean', '5901234123457', ['--zint', '13']));
  const dm = zintFrame(dir, 'dm', 71, 'common');
  for (const [image, formats, text] of [[qr, 'qr', 'common'], [ean, ['ean13', 'code128'], '5901234123457'],
    [dm, 'datamatrix,qr', 'common'], [qr, ['QR_CODE', 'Code-39'], 'common']])
    assert.deepEqual((await loader.readBarcodes(image, { formats })).map((b) => b.text), [text], String(formats));
  for (const formats of [undefined, [], 'pdf417', ['qr', 'rss-expanded'], 'linear', 'qr 2d'])
    await assert.rejects(loader.readBarcodes(qr, { formats }), /nonexistent/, JSON.stringify(formats));
  assert.deepEqual((await loader.readBarcodes(qr, { formats: 'qr' })).map((b) => b.text), ['common']);
  await assert.rejects(loader.init({ wasm: { first: missing } }), /no module 'first'/);
});

// At 'fast', an image this large is read region by region, which a build with threads shares
// out to helpers; the module has none and reads them all on its one thread.
test('a large photo at speed fast reads each symbol of its regions', async (t) => {
  const dir = scratchDir(t);
  const [left, right] = ['left', 'right'].map((text) => greyOf(framePgm(dir, text, `region ${text}`)));
  const width = 2400, height = 1800;
  const photo = new Uint8Array(width * height).fill(255);
  for (const [frame, x0, y0] of [[left, 0, 0], [right, width - 640, height - 480]])
    for (let y = 0; y < 480; ++y) photo.set(frame.data.subarray(y * 640, (y + 1) * 640), (y0 + y) * width + x0);
  const found = await quillon.readBarcodes({ data: photo, width, height }, { formats: 'qr', speed: 'fast' });
  assert.deepEqual(found.map((b) => b.text).sort(), ['region left', 'region right']);
  const [x, y] = ['x', 'y'].map((axis) => Math.min(...found.find((b) => b.text === 'region right').position.map((p) => p[axis])));
  assert.ok(x > width - 640 && y > height - 480, `${x},${y}`);
});

test('a frame without a symbol gives an empty list', async () => {
  const noise = new Uint8Array(640 * 480);
  for (let i = 0, seed = 1; i < noise.length; ++i) noise[i] = (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24;
  assert.deepEqual(await quillon.readBarcodes({ data: noise, width: 640, height: 480 }), []);
  assert.equal(await quillon.readBarcode({ data: noise, width: 640, height: 480 }), null);
});

test('a bad option or image rejects with the reason, and the next read works', async (t) => {
  const grey = greyOf(framePgm(scratchDir(t), 'qr', 'after the error'));
  const cases = [
    [{ formats: 'qr,nosuchformat' }, /unknown barcode format 'nosuchformat'/],
    [{ formats: 42 }, /option formats takes/],
    [{ skipPasses: ['qr-shapes', 'no-such-pass'] }, /no-such-pass/],
    [{ eanAddOns: [3] }, /EAN add-ons have 2 or 5 digits, not 3/],
    [{ allowedLengths: [0] }, /allowed length 0/],
    [{ characterSet: 'NO-SUCH-CHARSET' }, /unknown character set 'NO-SUCH-CHARSET'/],
    [{ tryHarder: 'yes' }, /option tryHarder takes true or false/],
    [{ tryHardr: true }, /unknown option 'tryHardr'/],
    [{ speed: 'slow' }, /fast.*balanced.*everything/],
  ];
  for (const [options, message] of cases) {
    await assert.rejects(quillon.readBarcodes(grey, options), (error) =>
      error instanceof quillon.QuillonError && message.test(error.message), JSON.stringify(options));
    assert.deepEqual((await quillon.readBarcodes(grey)).map((b) => b.text), ['after the error']);
  }
  const images = [
    [{ data: grey.data, width: 641, height: 480 }, /not 641x480 pixels/],
    [{ data: grey.data, width: -640, height: -480 }, /is no size/],
    [{ data: [1, 2, 3], width: 1, height: 1 }, /no typed array/],
    [null, /no object/],
  ];
  for (const [image, message] of images) {
    await assert.rejects(quillon.readBarcodes(image), message);
    assert.deepEqual((await quillon.readBarcodes(grey)).map((b) => b.text), ['after the error']);
  }
});

test('formats as names of the library, options by the names of the C++ API', async (t) => {
  const dir = scratchDir(t);
  const qr = greyOf(framePgm(dir, 'qr', 'QR'));
  const ean = greyOf(framePgm(dir, 'ean', '5901234123457', ['--zint', '13']));
  const formats = await quillon.barcodeFormats();
  assert.ok(formats.includes('QR_CODE') && formats.includes('EAN_13'), formats.join());
  assert.deepEqual(await quillon.readBarcodes(qr, { formats: ['ean13', 'linear'] }), []);
  assert.deepEqual((await quillon.readBarcodes(ean, { formats: 'EAN_13' })).map((b) => b.symbologyIdentifier), [']E0']);
  const first = await quillon.readBarcode(qr, { formats: 'qr', tryHarder: true, skipPasses: ['linear'], speed: 'fast' });
  assert.deepEqual([first.ecLevel, first.version, first.structuredAppend.index, first.gs1], ['L', '1', -1, false]);
});

test('the package names the version of the library it holds', async () => {
  const { version } = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));
  assert.equal(await quillon.version(), version);
});
