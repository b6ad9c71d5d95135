// The npm package as users get it: packed from the repository, installed with no registry into a prefix of its own, run from there as the command and as the library.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const source = process.env.VORNELIK_SOURCE;
const native = process.env.VORNELIK_ENCODE;
const npm = process.env.VORNELIK_NPM ?? 'npm';
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-package-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

// No registry can be reached: whatever would need one fails.
const offline = {
  ...process.env,
  npm_config_registry: 'http://127.0.0.1:9/',
  npm_config_offline: 'true',
  npm_config_cache: path.join(work, 'npm-cache'),
  npm_config_userconfig: path.join(work, 'npmrc'),
  npm_config_update_notifier: 'false',
  npm_config_audit: 'false',
  npm_config_fund: 'false',
};

function run(program, args, options = {}) {
  const result = spawnSync(program, args, { env: offline, cwd: work, ...options });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout.toString(), stderr: result.stderr.toString() };
}

const prefix = path.join(work, 'prefix');
let tarball;

test.before(() => {
  const packed = run(npm, ['pack', '--pack-destination', work, source]);
  assert.strictEqual(packed.status, 0, packed.stderr);
  tarball = path.join(work, packed.stdout.trim().split('\n').pop());
  const installed = run(npm, ['install', '-g', '--offline', '--prefix', prefix, tarball]);
  assert.strictEqual(installed.status, 0, installed.stderr);
});

test('the tarball holds the host, the library and the module, and nothing that runs at install', () => {
  const listed = run('tar', ['-tzf', tarball]).stdout.split('\n').filter(Boolean);
  for (const file of ['package/package.json', 'package/wasm/bin/vornelik-encode', 'package/wasm/lib/index.js',
    'package/wasm/lib/index.d.ts', 'package/wasm/lib/vornelik-module.js']) {
    assert.ok(listed.includes(file), `${file} missing from ${listed.join(' ')}`);
  }
  assert.deepStrictEqual(listed.filter((file) => !/^package\/(wasm\/(bin|lib)\/[^/]+|package\.json|README\.md|LICENSE)$/.test(file)), []);
  const manifest = JSON.parse(run('tar', ['-xzOf', tarball, 'package/package.json']).stdout);
  assert.strictEqual(manifest.name, 'vornelik');
  assert.strictEqual(manifest.version, `${run(native, ['--version']).stdout.trim().split(' ')[1]}.0`);
  assert.deepStrictEqual(Object.keys(manifest).filter((key) => /dependencies|scripts|gypfile/i.test(key)), []);
});

test('the installed command checks a folder of scripts as the native one does', () => {
  const scripts = path.join(work, 'scripts');
  fs.mkdirSync(scripts);
  fs.writeFileSync(path.join(scripts, 'clean.lua'), "x = '\\255'\n");
  fs.writeFileSync(path.join(scripts, 'cyrillic.lua'), "x = 'Я' -- комментарий\n");
  fs.writeFileSync(path.join(scripts, 'kept.lua'), "x = 'Я' -- vornelik: keep\n");
  const command = path.join(prefix, 'bin', 'vornelik-encode');
  for (const args of [['--lua', '--check', 'scripts/'], ['--lua', '--check', 'scripts/clean.lua', 'scripts/kept.lua']]) {
    assert.deepStrictEqual(run(command, args), run(native, args));
  }
  assert.strictEqual(run(command, ['--lua', '--check', 'scripts/']).status, 1);
});

test('the installed library loads by its name, from CommonJS and from an ES module', () => {
  const app = path.join(work, 'app');
  fs.mkdirSync(path.join(app, 'node_modules'), { recursive: true });
  fs.symlinkSync(path.join(prefix, 'lib', 'node_modules', 'vornelik'), path.join(app, 'node_modules', 'vornelik'));
  fs.writeFileSync(path.join(app, 'main.cjs'), `
    const { escape } = require('vornelik');
    escape('Я').then((text) => process.stdout.write(text));`);
  fs.writeFileSync(path.join(app, 'main.mjs'), `
    import { check, load } from 'vornelik';
    const [finding] = await check("x = 'Я'\\n", { name: 'a.lua' });
    process.stdout.write(finding.code + ' ' + (await load()).version);`);
  assert.deepStrictEqual(run(process.execPath, ['main.cjs'], { cwd: app }), { status: 0, stdout: '\\223', stderr: '' });
  const esm = run(process.execPath, ['main.mjs'], { cwd: app });
  assert.strictEqual(esm.stdout, `needs-escape ${run(native, ['--version']).stdout.trim().split(' ')[1]}`, esm.stderr);
});
