import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FAMILY_CASES, chromiumWithCamera, framePgm, packageDir, pngOf, scratchDir, serve, y4mOf, zintPng } from './support.mjs';

const texts = (page) => page.$$eval('#results .text', (items) => items.map((item) => item.textContent));

test('the page reads the camera\'s QR symbol within 15 s, and photos of every family', async (t) => {
  const dir = scratchDir(t);
  const text = 'Quillon in the browser: https://example.com/?q=1';
  const { page, errors } = await chromiumWithCamera(t, y4mOf(dir, 'qr', framePgm(dir, 'qr', text)));
  const base = await serve(t, packageDir);
  const modules = [];  // the .wasm files the page fetched, in order
  page.on('request', (request) => request.url().endsWith('.wasm') && modules.push(request.url().split('/').pop()));
  await page.goto(`${base}/demo/index.html?autostart`);
  await page.waitForFunction((expected) => [...document.querySelectorAll('#results .text')]
    .some((item) => item.textContent === expected), text, { timeout: 15000 });
  assert.equal(modules[0], 'quillon.wasm');
  // Seen again frame after frame, the text stays one entry; the camera's frames come to be
  // read for every format.
  await page.waitForFunction(() => Number(document.getElementById('status').dataset.frames) >= 10 &&
    document.getElementById('status').dataset.everyFormat === 'true', null, { timeout: 15000 });
  assert.deepEqual(await texts(page), [text]);
  assert.deepEqual(modules, ['quillon.wasm', 'quillon-all.wasm']);

  // Photos of every family at once, read in the worker in turn.
  const photos = [pngOf(dir, framePgm(dir, 'ean', '5901234123457', ['--zint', '13'])),
    ...FAMILY_CASES.map((c) => zintPng(dir, c))];
  await page.setInputFiles('#file', photos);
  const expected = ['5901234123457', ...FAMILY_CASES.map((c) => c.expected ?? c.text)];
  await page.waitForFunction((n) => document.querySelectorAll('#results .text').length === n,
    expected.length + 1, { timeout: 15000 });
  assert.deepEqual((await texts(page)).sort(), [...expected, text].sort());
  assert.deepEqual(errors, []);
});

test('a camera showing no symbol lists nothing', async (t) => {
  const dir = scratchDir(t);
  const { page, errors } = await chromiumWithCamera(t, y4mOf(dir, 'none', 'testsrc2', true));
  const base = await serve(t, packageDir);
  await page.goto(`${base}/demo/index.html?autostart`);
  await page.waitForFunction(() => Number(document.getElementById('status').dataset.frames) >= 30,
    null, { timeout: 30000 });
  assert.deepEqual(await texts(page), []);
  assert.deepEqual(errors, []);
});
