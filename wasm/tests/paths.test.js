// The host's paths: Windows' spellings to the module's one namespace and back, other systems' left as they are.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const { toModule, toHost, argumentToModule } = require(path.join(process.env.VORNELIK_WASM_PACKAGE, 'lib', 'HostPaths.js'));

// Each row: the host's path on Windows, the module's, and the host's path the module's comes back as.
const windows = [
  ['a drive with backslashes', 'C:\\scripts\\a.lua', '/C:/scripts/a.lua', 'C:\\scripts\\a.lua'],
  ['a drive with slashes', 'C:/x', '/C:/x', 'C:\\x'],
  ['a drive in small letters', 'd:\\Квест\\b.lua', '/D:/Квест/b.lua', 'D:\\Квест\\b.lua'],
  ['the root of a drive', 'C:\\', '/C:/', 'C:\\'],
  ['a share', '\\\\server\\share\\a.lua', '/UNC/server/share/a.lua', '\\\\server\\share\\a.lua'],
  ['relative, with backslashes', 'sub\\a.lua', 'sub/a.lua', 'sub\\a.lua'],
  ['relative, a name alone', 'a.lua', 'a.lua', 'a.lua'],
  ['relative, upward', '..\\a.lua', '../a.lua', '..\\a.lua'],
];

test('Windows paths: to the module and back', () => {
  for (const [name, host, module, back] of windows) {
    assert.strictEqual(toModule(host, 'win32'), module, name);
    assert.strictEqual(toHost(module, 'win32'), back, name);
  }
});

test('elsewhere a path is the same on both sides, backslashes and colons included', () => {
  for (const spelled of ['/home/u/a.lua', 'sub/a.lua', 'odd\\name.lua', 'C:\\x']) {
    assert.strictEqual(toModule(spelled, 'linux'), spelled);
    assert.strictEqual(toHost(spelled, 'darwin'), spelled);
    assert.strictEqual(argumentToModule(spelled, 'linux'), spelled);
  }
});

test("Windows arguments: paths and options' paths mapped, options and other words kept", () => {
  const rows = [
    ['C:\\scripts', '/C:/scripts'],
    ['sub\\a.lua', 'sub/a.lua'],
    ['--config=C:\\p\\vornelik.toml', '--config=/C:/p/vornelik.toml'],
    ['-oC:\\out.txt', '-o/C:/out.txt'],
    ['--lua', '--lua'],
    ['--from=cp1251', '--from=cp1251'],
    ['-', '-'],
    ['a.lua', 'a.lua'],
  ];
  for (const [given, seen] of rows) assert.strictEqual(argumentToModule(given, 'win32'), seen, given);
});
