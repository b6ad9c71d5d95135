// The module's server against the native one: one session's bytes in, the same bytes out, project files included.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const native = process.env.VORNELIK_ENCODE;
const wasm = process.env.VORNELIK_WASM_ENCODE;

const frame = (message) => {
  const body = JSON.stringify({ jsonrpc: '2.0', ...message });
  return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
};

test('a session under a project file, and beside it, reads the same from both servers', (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-wasm-server-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const project = path.join(root, 'квест с пробелом');
  fs.mkdirSync(path.join(project, 'sub'), { recursive: true });
  fs.mkdirSync(path.join(root, 'outside'));
  // The client says windows-1251; the project file wins where it is found.
  fs.writeFileSync(path.join(project, 'vornelik.toml'), 'strings = "utf-8"\nexclude = ["skipped.lua"]\n');
  const text = "x = '😀 Привет'\n";
  const open = (file, id) => [
    frame({ method: 'textDocument/didOpen', params: { textDocument: { uri: pathToFileURL(file).href, languageId: 'lua', version: 1, text } } }),
    frame({ id, method: 'textDocument/hover', params: { textDocument: { uri: pathToFileURL(file).href }, position: { line: 0, character: 6 } } }),
  ];
  const session = [
    frame({ id: 1, method: 'initialize', params: { capabilities: {}, initializationOptions: { strings: 'cp1251' } } }),
    frame({ method: 'initialized', params: {} }),
    ...open(path.join(project, 'sub', 'a.lua'), 2),
    ...open(path.join(project, 'skipped.lua'), 3),
    ...open(path.join(root, 'outside', 'b.lua'), 4),
    frame({ id: 5, method: 'shutdown' }),
    frame({ method: 'exit' }),
  ].join('');

  const serve = (command, args) => spawnSync(command, args, { input: session });
  const expected = serve(native, ['--lsp']);
  const got = serve(process.execPath, [wasm, '--lsp', '--stdio']);
  assert.strictEqual(expected.status, 0, expected.stderr.toString());
  assert.strictEqual(got.stderr.toString(), expected.stderr.toString());
  assert.strictEqual(got.status, expected.status);
  assert.strictEqual(got.stdout.toString(), expected.stdout.toString());
  // The file's settings were read at all: its document's diagnostics differ from the one outside.
  assert.match(expected.stdout.toString(), /needs-escape/);
  assert.match(expected.stdout.toString(), /no-form/);
});
