// The package beside native Quillon and @undecaf/zbar-wasm, measured in one run: sizes, the
// time of a VGA frame (with a QR symbol, with an EAN-13 symbol, with none) as ratios, with every
// symbology on, with zbar-wasm's own set (at the default speed and at 'fast') and with that set
// but DataBar (which quillon.wasm alone reads), and in
// headless Chromium the scanning page's worker: median frame (RGBA from a canvas) and the
// first frame after the module loaded. Prints the README's table.
//
//   node web/bench/compare.mjs [QUILLON_SCAN] [REPEATS]
//     QUILLON_SCAN   the native quillon-scan (build/cli/quillon-scan); REPEATS per frame and turn (15)
// After scripts/build-wasm.sh and `npm ci` in web/.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { chromiumWithCamera, framePgm, greyOf, importPackage, packageDir, pngOf, rgbaOf, scratchDir, serve, top, y4mOf } from '../test/support.mjs';

const native = process.argv[2] ?? join(top, 'build', 'cli', 'quillon-scan');
const repeats = Number(process.argv[3] ?? 15);
const quillon = await importPackage();
const zbar = await import('@undecaf/zbar-wasm');

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

async function timed(read, image, count) {
  let found;
  const times = [];
  for (let i = 0; i < count; ++i) {
    const start = performance.now();
    found = await read(image);
    times.push(performance.now() - start);
  }
  return { ms: median(times), found };
}

// The symbologies zbar-wasm reads (its PDF417 reader is off by default and unfinished).
const ZBAR_FORMATS = ['ean8', 'ean13', 'upca', 'upce', 'itf', 'databar', 'databar-expanded', 'codabar', 'code39',
  'code93', 'code128', 'qr'];
// Those the package's first module reads.
const COMMON_FORMATS = ZBAR_FORMATS.filter((name) => !name.startsWith('databar'));
// What Quillon reads in each row: the package's options and quillon-scan's flags alike.
const SETTINGS = [
  { name: 'every symbology', options: {}, flags: [] },
  { name: "zbar-wasm's symbologies", options: { formats: ZBAR_FORMATS }, flags: ['--format', ZBAR_FORMATS.join()] },
  { name: "zbar-wasm's symbologies, speed 'fast'", options: { formats: ZBAR_FORMATS, speed: 'fast' },
    flags: ['--format', ZBAR_FORMATS.join(), '--speed', 'fast'] },
  { name: "zbar-wasm's but DataBar (quillon.wasm alone), 'fast'", options: { formats: COMMON_FORMATS, speed: 'fast' },
    flags: ['--format', COMMON_FORMATS.join(), '--speed', 'fast'] },
];

// quillon-scan's own decode time of the frame (greyscale conversion included), as JSON gives it.
function nativeMs(png, count, flags) {
  let output;
  try {
    output = execFileSync(native, ['--json', '--all', ...flags, ...Array(count + 3).fill(png)], { encoding: 'utf8' });
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: no symbol found
    output = error.stdout;
  }
  const lines = output.trim().split('\n').map((line) => JSON.parse(line));
  return { ms: median(lines.slice(3).map((line) => line.decode_ms)), found: lines[0].results.length };
}

// The three readers in turns, so that a busy spell of the machine falls on all of them: the
// median over the turns of each turn's ratios.
async function ratios(rgba, png, setting) {
  const read = (image) => quillon.readBarcodes(image, setting.options);
  const scan = (image) => zbar.scanImageData(image);
  // Warm: memory grown, and V8's optimizing tier has taken over from its baseline code.
  await timed(read, rgba, 20);
  await timed(scan, rgba, 5);
  const turns = [];
  for (let turn = 0; turn < 7; ++turn) {
    const ours = await timed(read, rgba, repeats);
    const theirs = await timed(scan, rgba, repeats);
    const base = nativeMs(png, repeats, setting.flags);
    turns.push({ native: ours.ms / base.ms, zbar: ours.ms / theirs.ms, ms: [ours.ms, base.ms, theirs.ms],
      found: [ours.found.length, base.found, theirs.found.length] });
  }
  const ms = [0, 1, 2].map((i) => median(turns.map((t) => t.ms[i])).toFixed(1));
  return { native: median(turns.map((t) => t.native)), zbar: median(turns.map((t) => t.zbar)), ms, found: turns[0].found };
}

function sizes(path) {
  const bytes = readFileSync(path);
  return { raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
}

async function inWorker(t, dir, y4m) {
  const { page } = await chromiumWithCamera(t, y4m);
  const base = await serve(t, packageDir);
  await page.goto(`${base}/demo/index.html?autostart`);
  await page.waitForFunction((n) => Number(document.getElementById('status').dataset.frames) >= n, 100, { timeout: 60000 });
  return page.$eval('#status', ({ dataset }) => ({ median: Number(dataset.median), read: Number(dataset.readMedian),
    first: Number(dataset.first), ready: Number(dataset.ready) }));
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

// The test helpers' cleanups, run once the figures are out.
const cleanups = [];
const t = { after: (cleanup) => cleanups.push(cleanup) };
try {
  const dir = scratchDir(t);
  const frames = [
    { name: 'QR symbol', pgm: framePgm(dir, 'qr', 'https://example.com/quillon/benchmark?frame=1') },
    { name: 'EAN-13 symbol', pgm: framePgm(dir, 'ean', '5901234123457', ['--zint', '13']) },
    { name: 'no symbol', pgm: join(dir, 'none.pgm') },
  ];
  execFileSync('ffmpeg', ['-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc2=size=640x480', '-frames:v', '1',
    '-pix_fmt', 'gray', frames[2].pgm]);
  const rows = [];
  for (const setting of SETTINGS) {
    for (const frame of frames) {
      const r = await ratios(rgbaOf(greyOf(frame.pgm)), pngOf(dir, frame.pgm, 'rgba'), setting);
      rows.push(`| ${frame.name}, ${setting.name} | ${r.native.toFixed(2)} | ${r.zbar.toFixed(2)} | ${r.ms.join(' / ')} | ${r.found.join(', ')} |`);
    }
  }
  const require = createRequire(import.meta.url);
  const zbarWasm = join(require.resolve('@undecaf/zbar-wasm').replace(/dist\/.*$/, 'dist'), 'zbar.wasm');
  const ourSize = sizes(join(packageDir, 'dist', 'quillon.wasm'));
  const allSize = sizes(join(packageDir, 'dist', 'quillon-all.wasm'));
  const theirSize = sizes(zbarWasm);
  const loader = statSync(join(packageDir, 'dist', 'quillon.js')).size;
  const qrWorker = await inWorker(t, dir, y4mOf(dir, 'qr', frames[0].pgm));
  const noneWorker = await inWorker(t, dir, y4mOf(dir, 'none', 'testsrc2', true));
  console.log(`
| | quillon-wasm | @undecaf/zbar-wasm |
|---|---|---|
| .wasm raw / gzipped, loaded first | quillon.wasm ${kb(ourSize.raw)} / ${kb(ourSize.gzipped)} | ${kb(theirSize.raw)} / ${kb(theirSize.gzipped)} |
| .wasm raw / gzipped, every reader | quillon-all.wasm ${kb(allSize.raw)} / ${kb(allSize.gzipped)} | |
| JavaScript loader raw | ${kb(loader)} | |

| VGA frame (RGBA) in Node | quillon-wasm / native | quillon-wasm / zbar-wasm | ms (wasm / native / zbar-wasm) | symbols read (wasm, native, zbar-wasm) |
|---|---|---|---|---|
${rows.join('\n')}

Chromium worker, RGBA from a canvas: median frame ${qrWorker.median.toFixed(1)} ms with a QR symbol ` +
`(${qrWorker.read.toFixed(1)} ms of it the read), ${noneWorker.median.toFixed(1)} ms with none ` +
`(${noneWorker.read.toFixed(1)} ms); first frame ${qrWorker.first.toFixed(1)} ms after the module was ready ` +
`(${qrWorker.ready.toFixed(0)} ms after the worker started, warm-up reads included).`);
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
