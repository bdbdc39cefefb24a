// What the package's tests share: the package under test, and camera-like frames made by the
// repository's frame script from qrencode's and zint's symbols.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, delimiter, extname, join, normalize } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const top = fileURLToPath(new URL('../..', import.meta.url));
// The unpacked `npm pack` output (scripts/test-web.sh), else the package folder itself.
export const packageDir = process.env.QUILLON_WASM_PACKAGE ?? join(top, 'web');

// The package's loader; a fresh instance of it (modules not loaded yet) for each distinct tag.
export function importPackage(tag) {
  const url = pathToFileURL(join(packageDir, 'dist', 'quillon.js'));
  if (tag) url.search = `?${tag}`;
  return import(url.href);
}

export function scratchDir(t) {
  const dir = mkdtempSync(join(tmpdir(), 'quillon-wasm-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// A 640x480 frame as a binary PGM: a QR symbol of text, or with zint a linear symbol of
// zint's type (13: EAN-13).
export function framePgm(dir, name, text, args = []) {
  const path = join(dir, `${name}.pgm`);
  execFileSync('python3', [join(top, 'scripts', 'qr-frame.py'), text, path, ...args]);
  return path;
}

// A 640x480 grey frame of zint's symbol of type (20: Code 128, 55: PDF417, 71: Data Matrix)
// rendered at scale, centred on white by ffmpeg.
export function zintFrame(dir, name, type, text, scale = 4) {
  const png = join(dir, `${name}.png`);
  const raw = join(dir, `${name}.raw`);
  execFileSync('zint', ['-b', String(type), '--scale', String(scale), '-d', text, '-o', png]);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-i', png, '-vf', 'pad=640:480:(ow-iw)/2:(oh-ih)/2:white',
    '-pix_fmt', 'gray', '-f', 'rawvideo', raw]);
  return { data: new Uint8Array(readFileSync(raw)), width: 640, height: 480 };
}

// One symbol of each family of readers beyond QR and EAN, as zint draws them (type, scale),
// with another name the library knows it by.
export const FAMILY_CASES = [
  { type: 20, text: 'QUILLON-128', format: 'CODE_128', alias: 'c128', scale: 2 },
  { type: 71, text: 'Data Matrix in the browser', format: 'DATA_MATRIX', alias: 'dm' },
  { type: 55, text: 'PDF417 in the browser', format: 'PDF417', alias: 'pdf417', scale: 2 },
  { type: 84, text: 'MicroPDF417 in the browser', format: 'MICRO_PDF417', alias: 'micro-pdf417', scale: 2 },
  { type: 92, text: 'Aztec in the browser', format: 'AZTEC', alias: 'aztec' },
  { type: 57, text: 'MaxiCode in the browser', format: 'MAXICODE', alias: 'MaxiCode', scale: 1 },
  { type: 29, text: '0950110153001', format: 'DATABAR', expected: '0109501101530010', alias: 'rss14', scale: 2 },
];

// zint's PNG of a case of FAMILY_CASES, as a photo to hand the page.
export function zintPng(dir, c) {
  const png = join(dir, `${c.format}.png`);
  execFileSync('zint', ['-b', String(c.type), '--scale', String(c.scale ?? 4), '-d', c.text, '-o', png]);
  return png;
}

export function greyOf(pgmPath) {
  const file = readFileSync(pgmPath);
  const [, width, height] = file.subarray(0, 32).toString('latin1').split(/\s+/).map(Number);
  return { data: new Uint8Array(file.subarray(file.length - width * height)), width, height };
}

export function rgbaOf({ data, width, height }) {
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; ++i) rgba.set([data[i], data[i], data[i], 255], 4 * i);
  return { data: rgba, width, height };
}

// A y4m video of frames for Chromium's fake camera, made by ffmpeg: the frame file shown for
// a second at 30 fps, or with lavfi a source of ffmpeg's such as 'testsrc2'.
export function y4mOf(dir, name, input, lavfi = false) {
  const path = join(dir, `${name}.y4m`);
  const source = lavfi ? ['-f', 'lavfi', '-i', `${input}=size=640x480:rate=30`] : ['-loop', '1', '-i', input];
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...source, '-frames:v', '30', '-r', '30',
    '-pix_fmt', 'yuv420p', path]);
  return path;
}

// The frame as a PNG file of pixelFormat (ffmpeg's name: 'gray', 'rgba', ...).
export function pngOf(dir, pgmPath, pixelFormat = 'gray') {
  const path = join(dir, `${basename(pgmPath, '.pgm')}-${pixelFormat}.png`);
  execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-i', pgmPath, '-pix_fmt', pixelFormat, path]);
  return path;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.json': 'application/json' };

// Serves root on a free port of 127.0.0.1, as any static server would; resolves to the base URL.
export async function serve(t, root) {
  const server = createServer(async (request, response) => {
    const path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    try {
      if (!path.startsWith(root)) throw new Error('outside');
      const body = await readFile(path);
      response.writeHead(200, { 'Content-Type': TYPES[extname(path)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => server.close());
  return `http://127.0.0.1:${server.address().port}`;
}

function onPath(names) {
  for (const dir of (process.env.PATH ?? '').split(delimiter))
    for (const name of names) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch { /* not here */ }
    }
  return null;
}

// Headless Chromium (CHROMIUM, else the one on PATH) with y4m as its camera, driven by
// playwright-core, which downloads no browser of its own and passes --no-sandbox itself.
export async function chromiumWithCamera(t, y4m, extraArgs = []) {
  const executablePath = process.env.CHROMIUM ?? onPath(['chromium', 'chromium-browser', 'google-chrome']);
  if (!executablePath) throw new Error('no chromium on PATH (or in CHROMIUM)');
  const { chromium } = await import('playwright-core');
  const profile = mkdtempSync(join(tmpdir(), 'quillon-wasm-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${y4m}`, ...extraArgs],
  });
  // The profile goes once the browser has closed: it writes there until then.
  t.after(async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  });
  const page = context.pages()[0] ?? await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
  return { page, errors };
}
