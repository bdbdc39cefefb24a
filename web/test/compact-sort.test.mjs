import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { test } from 'node:test';

import { scratchDir, top } from './support.mjs';

// The web build's own sort routines, built as the library is (the header ahead of the source)
// with AddressSanitizer, run in Node: orders, ties, a comparator that is no order, owning pointers.
test('the web build\'s sorts keep the algorithms\' contracts', (t) => {
  const out = join(scratchDir(t), 'check.js');
  execFileSync('em++', ['-std=c++20', '-O1', '-Wall', '-Wextra', '-Werror', '-fsanitize=address', '-sALLOW_MEMORY_GROWTH',
    '-sSINGLE_FILE', '-include', join(top, 'web', 'src', 'compact-sort.h'), join(top, 'web', 'test', 'compact-sort-check.cpp'),
    '-o', out], { env: { ...process.env, NODE_PATH: [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':') }, stdio: 'pipe' });
  // Each failure is a line before the count.
  assert.equal(spawnSync(process.execPath, [out], { encoding: 'utf8' }).stdout.trim(), 'ok');
});
