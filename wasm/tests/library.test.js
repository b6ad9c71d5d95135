// The library against the native program: each call's result byte for byte, its findings as --format json gives them, its faults in the same words.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const library = require(path.join(process.env.VORNELIK_WASM_PACKAGE, 'lib', 'index.js'));

const native = process.env.VORNELIK_ENCODE;
// A folder with no project file in it or above it, as the library's text has none.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-library-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

const cp1251 = (text) => Uint8Array.from([...text].map((c) => (c >= 'А' && c <= 'я' ? c.codePointAt(0) - 0x410 + 0xc0 : c.codePointAt(0))));

// The native program on the text as a file of that name (or on standard
// input for "-"), from the folder the name is relative to.
function runNative(args, text, name) {
  const bytes = typeof text === 'string' ? Buffer.from(text, 'utf8') : Buffer.from(text);
  const input = name === '-' ? bytes : Buffer.alloc(0);
  if (name !== '-') {
    fs.mkdirSync(path.dirname(path.join(work, name)), { recursive: true });
    fs.writeFileSync(path.join(work, name), bytes);
  }
  const result = spawnSync(native, [...args, '--', name], { cwd: work, input });
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

const script = `-- Привет
local a = 'Привет, "мир"'
local b = [[длинная
строка]]
local c = 'я' -- vornelik: keep
print(a .. '\\208\\159' .. "\\xD0\\x9F")
`;
const mixed = Buffer.concat([Buffer.from("a = 'Привет'\nb = '"), cp1251('При'), Buffer.from("'\nc = '\uFFFD'\n")]);

// Each row: the call, the text, its options, and the native program's arguments for the same.
const rows = [
  ['escape', 'Привет, мир!\n', {}, []],
  ['escape', cp1251('Съешь ещё\n'), {}, []],
  ['escape', Buffer.from('Ёж\n'), { to: 'cp1251', strings: 'utf-8' }, ['--to', 'cp1251', '--strings', 'utf-8']],
  ['escape', script, { lua: true }, ['--lua']],
  ['escape', `\uFEFF${script}`, { lua: true }, ['--lua']],
  ['escape', cp1251(script), { lua: true, to: 'utf-8' }, ['--lua', '--to', 'utf-8']],
  ['escape', script, { lua: true, luaVersion: '5.1', strings: 'utf-8' }, ['--lua', '--lua-version', '5.1', '--strings', 'utf-8']],
  ['decode', '\\207\\240\\232 \\xff \\9\n', {}, ['--decode']],
  ['decode', Buffer.from('\\207\\240\\232\n'), { from: 'cp1251', to: 'utf-8' }, ['--decode', '--from', 'cp1251', '--to', 'utf-8']],
  ['decode', "x = '\\208\\159\\209\\128' -- \\208\n", { lua: true, strings: 'utf-8' }, ['--lua', '--decode', '--strings', 'utf-8']],
  ['check', script, {}, ['--lua', '--check', '--format', 'json']],
  ['check', cp1251(script), { name: 'scripts/game.lua' }, ['--lua', '--check', '--format', 'json']],
  ['check', "x = '\\x41\\u{44F}'\ny = 'a\xff'\n", { luaVersion: '5.1' }, ['--lua', '--check', '--format', 'json', '--lua-version', '5.1']],
  ['check', "x = 'ok'\n", {}, ['--lua', '--check', '--format', 'json']],
  ['check', "x = 'я'\n", { name: '-' }, ['--lua', '--check', '--format', 'json']],
  ['repair', mixed, { lua: true }, ['--repair', '--lua']],
  ['repair', mixed, { to: 'cp1251' }, ['--repair', '--to', 'cp1251']],
];

const shown = (text) => (typeof text === 'string' ? JSON.stringify(text.slice(0, 24)) : `${text.length} bytes`);

for (const [call, text, options, args] of rows) {
  test(`${call} ${shown(text)} ${JSON.stringify(options)}`, async () => {
    const name = options.name ?? '<input>';
    const got = await library[call](text, options);
    if (call === 'check') {
      const expected = runNative(args, text, name);
      assert.ok(expected.status <= 1, expected.stderr);
      assert.deepStrictEqual(got, JSON.parse(expected.stdout));
      return;
    }
    const written = runNative(args, text, name);
    assert.strictEqual(written.status, 0, written.stderr);
    const result = call === 'repair' ? got.text : got;
    assert.strictEqual(typeof result, typeof text === 'string' ? 'string' : 'object');
    assert.ok(Buffer.from(result).equals(written.stdout), `${Buffer.from(result)} != ${written.stdout}`);
    if (call === 'repair') {
      const found = runNative([...args, '--check', '--format', 'json'], text, name);
      assert.deepStrictEqual(got.findings, JSON.parse(found.stdout));
      assert.ok(got.findings.length > 0);
    }
  });
}

// A fault, or options that do not go together: the command's message and status.
const faults = [
  ['escape', "x = 'я\n", { lua: true }, ['--lua']],
  ['escape', Buffer.from([0x41, 0xd0]), { from: 'utf-8' }, ['--from', 'utf-8']],
  ['escape', 'x', { luaVersion: '5.1' }, ['--lua-version', '5.1']],
  ['decode', 'x', { from: 'koi8-r' }, ['--decode', '--from', 'koi8-r']],
  ['repair', 'x', { from: 'utf-8' }, ['--repair', '--from', 'utf-8']],
  ['check', 'x', { luaVersion: '6.0' }, ['--lua', '--check', '--format', 'json', '--lua-version', '6.0']],
  // Warnings on the way, then the fault.
  ['escape', "a = '\\x41'\nb = '\\z\n'\n", { lua: true, luaVersion: '5.1' }, ['--lua', '--lua-version', '5.1']],
];

// The fault is the last line the program signs with its name; warnings it
// wrote before it are notes.
const faultLine = (stderr) => stderr.split('\n').filter((line) => line.startsWith('vornelik-encode: ')).at(-1);

for (const [call, text, options, args] of faults) {
  test(`${call} fails as the command does: ${JSON.stringify(options)}`, async () => {
    const expected = runNative(args, text, '<input>');
    await assert.rejects(library[call](text, options), (error) => {
      assert.ok(error instanceof library.VornelikError, error);
      assert.strictEqual(error.status, expected.status);
      assert.strictEqual(`vornelik-encode: ${error.message}`, faultLine(expected.stderr));
      assert.strictEqual(error.notes, expected.stderr);
      return true;
    });
  });
}

test('a name that looks like an option is still the name, and a string result that cannot be UTF-8 is refused', async () => {
  const vornelik = await library.load();
  assert.strictEqual(vornelik.check("x = 'я'\n", { name: '--in-place' })[0].file, '--in-place');
  assert.throws(() => vornelik.escape('-- Привет\n', { lua: true, to: 'cp1251' }), TypeError);
  assert.deepStrictEqual([...vornelik.escape(Buffer.from('-- Привет\n'), { lua: true, to: 'cp1251' })], [...cp1251('-- Привет\n')]);
  assert.throws(() => vornelik.escape('x', { luaversion: '5.1' }), /unknown option 'luaversion'/);
  assert.throws(() => vornelik.escape('x', { from: 'utf-8\0--lua' }), TypeError);
  assert.strictEqual(vornelik.version, spawnSync(native, ['--version']).stdout.toString().trim().split(' ')[1]);
});

test('the calls leave the command running on its own host as it was', async () => {
  const { load } = require(path.join(process.env.VORNELIK_WASM_PACKAGE, 'lib', 'Vornelik.js'));
  const module = await load();
  const host = { currentFolder: () => '/' };
  module.module.host = host;
  await library.escape('я');
  assert.strictEqual(module.module.host, host);
});

// As a worker or a page has it: no process, no Buffer, no require of
// Node's modules; the library's files loaded by a loader of its own.
test('the library runs where there is no Node', () => {
  const vm = require('node:vm');
  const lib = path.join(process.env.VORNELIK_WASM_PACKAGE, 'lib');
  const context = vm.createContext({ TextEncoder, TextDecoder, WebAssembly, console, atob, setTimeout, clearTimeout,
    importScripts() {}, location: { href: 'https://example.invalid/worker.js' } });
  context.self = context;
  const loaded = new Map();
  const load = (name) => {
    if (!name.startsWith('./')) throw new Error(`the library asked for '${name}'`);
    const file = path.join(lib, name);
    if (!loaded.has(file)) {
      const module = { exports: {} };
      loaded.set(file, module);
      const wrapped = vm.runInContext(`(function (module, exports, require) {${fs.readFileSync(file, 'utf8')}\n})`, context, { filename: file });
      wrapped(module, module.exports, load);
    }
    return loaded.get(file).exports;
  };
  return load('./index.js').check("x = 'Я'\n").then((findings) => {
    // The context's own arrays: compared by what they hold.
    assert.strictEqual(JSON.stringify(findings.map((finding) => finding.code)), '["needs-escape"]');
  });
});

// The window's button: its box's text (CR LF line breaks, as its edit control
// holds them) to the escapes of its windows-1251 bytes, as the native filter
// gives them, or TextFault's words for the first character it cannot write,
// at the place the window counts: lines at LF, a column for each character,
// a pair of UTF-16 units one, a lone unit one too.
const windowEscapes = [
  'Привет, world!',
  'я1\r\nЯ\r\n',
  "№ _ ' Ёё\t~`!@#$%^&*()-=[]{}|;:\",./<>?+\\",
  '',
  'a\nb\rc',
];
const windowFaults = [
  ['ab\r\nПx中', 'line 2, column 3: U+4E2D has no windows-1251 form', 2, 3],
  ['Пр😀', 'line 1, column 3: U+1F600 has no windows-1251 form', 1, 3],
  ['я\r\n\r\nб中', 'line 3, column 2: U+4E2D has no windows-1251 form', 3, 2],
  ['a\uD800b', 'line 1, column 2: unpaired surrogate U+D800', 1, 2],
  ['ab\uDC00', 'line 1, column 3: unpaired surrogate U+DC00', 1, 3],
  ['x\r\nПр\uD83D', 'line 2, column 3: unpaired surrogate U+D83D', 2, 3],
];

test("the window's button gives the native filter's escapes of the box's text", async () => {
  const vornelik = await library.load();
  const cp1251Text = new TextDecoder('windows-1251');
  for (const text of windowEscapes) {
    const run = runNative(['--from=utf-8', '--to=cp1251'], text, '-');
    assert.strictEqual(run.status, 0, run.stderr);
    assert.deepStrictEqual(vornelik.windowEncode(text), { escapes: cp1251Text.decode(run.stdout) }, JSON.stringify(text));
  }
  assert.deepStrictEqual(await library.windowEncode('Привет'), { escapes: '\\207\\240\\232\\226\\229\\242' });
  assert.throws(() => vornelik.windowEncode(Buffer.from('x')), TypeError);
});

test("the window's button gives TextFault's words at the window's place, the full stop left to the error box", async () => {
  const vornelik = await library.load();
  for (const [text, fault, line, column] of windowFaults) {
    assert.deepStrictEqual(vornelik.windowEncode(text), { fault, line, column }, JSON.stringify(text));
    // Where UTF-8 can hold the text, the command names the same character at the same place.
    if (/[\uD800-\uDFFF]/u.test(text)) continue;
    const run = runNative(['--from=utf-8', '--to=cp1251'], text, '-');
    const [, l, c, reason] = /<stdin>:(\d+):(\d+): (.*)/.exec(run.stderr);
    assert.strictEqual(`line ${l}, column ${c}: ${reason}`, fault, JSON.stringify(text));
  }
  // A fault leaves nothing behind for the next press.
  assert.deepStrictEqual(vornelik.windowEncode('ok'), { escapes: 'ok' });
});
