// The Node host against the native program: the same output, messages and exit status, byte for byte, wherever the bytes come from.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const native = process.env.VORNELIK_ENCODE;
const wasm = process.env.VORNELIK_WASM_ENCODE;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-wasm-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

const cp1251 = (text) => Buffer.from([...text].map((c) => (c >= 'А' && c <= 'я' ? c.codePointAt(0) - 0x410 + 0xc0 : c.codePointAt(0))));
const file = (name, bytes) => {
  const where = path.join(work, name);
  fs.writeFileSync(where, bytes);
  return where;
};

// Longer than a piece, with a two-byte character across every cut of 64 KiB.
const long = Buffer.from(`${'x'.repeat(65535)}${'Жёлтый дом, "кавычки"\\n\t\n'.repeat(9000)}`, 'utf8');

const files = {
  utf8: file('utf8.txt', Buffer.from('Привет, мир!\n', 'utf8')),
  cp1251: file('cp1251.txt', cp1251('Привет, мир!\n')),
  ascii: file('ascii.txt', Buffer.from('plain\n')),
  escapes: file('escapes.txt', Buffer.from('\\207\\240\\232 \\xff \\9\n')),
  cutShort: file('cut.txt', Buffer.from([0x41, 0xd0])),
  long: file('long.txt', long),
};

// Each row: the arguments, and standard input where it is read.
const rows = [
  ['UTF-8 from standard input', [], Buffer.from('Привет\n', 'utf8')],
  ['windows-1251 from standard input, judged by its first letter', ['--verbose'], cp1251('абв\n')],
  ['a file judged whole', ['--verbose', files.cp1251, files.utf8, files.ascii]],
  ['written in the other encoding', ['--to', 'cp1251', files.utf8]],
  ['escapes of UTF-8 bytes', ['--strings', 'utf-8', files.utf8]],
  ['decoded', ['--decode', files.escapes]],
  ['decoded to UTF-8', ['--decode', '--from', 'cp1251', '--to', 'utf-8', files.escapes]],
  ['longer than a piece, from a file', [files.long]],
  ['longer than a piece, from standard input', ['-'], long],
  ['no UTF-8 where --from said it', ['--from', 'utf-8', files.cp1251]],
  ['a stream that its first letter misjudged', [], Buffer.concat([Buffer.from('я', 'utf8'), cp1251('я')])],
  ['a file that ends inside a character', ['--from', 'utf-8', files.cutShort]],
  ['a file that is not there, after one that is', [files.utf8, path.join(work, 'missing.txt')]],
  ['a folder', [work]],
  ['escapes decoded before the first letter of a stream keep it UTF-8', ['--decode'], Buffer.concat([Buffer.from('\\207 '), cp1251('я')])],
  ['nothing at all', []],
  ['an encoding the program does not know', ['--from', 'koi8-r']],
  ['--stdio without --lsp', ['--stdio']],
];

function run(program, args, input) {
  const result = spawnSync(program, args, { input: input ?? Buffer.alloc(0), maxBuffer: 64 << 20 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

const runNative = (args, input) => run(native, args, input);
const runWasm = (args, input) => run(process.execPath, [wasm, ...args], input);

for (const [name, args, input] of rows) {
  test(name, () => {
    const expected = runNative(args, input);
    const got = runWasm(args, input);
    assert.strictEqual(got.stderr, expected.stderr);
    assert.strictEqual(got.status, expected.status);
    assert.ok(got.stdout.equals(expected.stdout), 'standard output differs');
  });
}

test('a reader that goes away ends the filter as it ends the native one', () => {
  const status = (command) => spawnSync('bash', ['-c', `${command} ${files.long} | head -c 1 >/dev/null; echo \${PIPESTATUS[0]}`]).stdout.toString();
  assert.strictEqual(status(`'${process.execPath}' '${wasm}'`), status(`'${native}'`));
});

test('-o replaces its file only when everything succeeded', () => {
  const target = file('out.txt', 'as it was\n');
  const failed = runWasm(['-o', target, files.utf8, path.join(work, 'missing.txt')]);
  assert.strictEqual(failed.status, 1);
  assert.strictEqual(fs.readFileSync(target, 'utf8'), 'as it was\n');
  assert.strictEqual(runWasm(['-o', target, files.utf8]).status, 0);
  assert.ok(fs.readFileSync(target).equals(runNative([files.utf8]).stdout));
  assert.deepStrictEqual(fs.readdirSync(work).filter((f) => f.endsWith('.tmp')), []);
});
