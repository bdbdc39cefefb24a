import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { scratchDir, top } from './support.mjs';

const tarball = process.env.QUILLON_WASM_TARBALL;

// The command's output; on failure an error that carries what it printed.
function run(command, args, options = {}) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: 'pipe', ...options });
  } catch (error) {
    throw new Error(`${command} ${args.join(' ')} failed:\n${error.stdout}${error.stderr}`);
  }
}

// The packed package, installed by npm as a user's project would, without DOM types.
test('a TypeScript program type-checks against the packed declarations and runs', { skip: !tarball && 'QUILLON_WASM_TARBALL unset (scripts/test-web.sh sets it)' }, async (t) => {
  const dir = scratchDir(t);
  cpSync(fileURLToPath(new URL('consumer', import.meta.url)), dir, { recursive: true });
  writeFileSync(join(dir, 'package.json'), JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
  run('npm', ['install', '--offline', '--no-audit', '--no-fund', '--no-save', tarball], { cwd: dir });
  run(process.execPath, [join(top, 'web', 'node_modules', 'typescript', 'bin', 'tsc'), '-p', dir]);
  const printed = JSON.parse(run(process.execPath, [join(dir, 'out', 'index.js')]));
  assert.equal(printed.found, 0);
  assert.ok(printed.formats.includes('QR_CODE'), printed.formats.join());
  assert.equal(JSON.parse(readFileSync(join(dir, 'node_modules', 'quillon-wasm', 'package.json'), 'utf8')).name, 'quillon-wasm');
});
