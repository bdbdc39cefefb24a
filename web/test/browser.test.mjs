import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chromiumWithCamera, framePgm, packageDir, pngOf, scratchDir, serve, y4mOf } from './support.mjs';

const texts = (page) => page.$$eval('#results .text', (items) => items.map((item) => item.textContent));

test('the page reads the camera\'s QR symbol within 15 s, and a dropped-in photo', async (t) => {
  const dir = scratchDir(t);
  const text = 'Quillon in the browser: https://example.com/?q=1';
  const { page, errors } = await chromiumWithCamera(t, y4mOf(dir, 'qr', framePgm(dir, 'qr', text)));
  const base = await serve(t, packageDir);
  await page.goto(`${base}/demo/index.html?autostart`);
  await page.waitForFunction((expected) => [...document.querySelectorAll('#results .text')]
    .some((item) => item.textContent === expected), text, { timeout: 15000 });
  // Seen again frame after frame, the text stays one entry.
  await page.waitForFunction(() => Number(document.getElementById('status').dataset.frames) >= 10);
  assert.deepEqual(await texts(page), [text]);

  await page.setInputFiles('#file', pngOf(dir, framePgm(dir, 'ean', '5901234123457', ['--zint', '13'])));
  await page.waitForFunction(() => document.querySelectorAll('#results .text').length === 2, null, { timeout: 15000 });
  assert.deepEqual(await texts(page), ['5901234123457', text]);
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
