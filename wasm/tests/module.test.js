// The module's interface as a program sees it: pieces of any size, a memory that grows during a call, faults as errors.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const { load, VornelikError } = require(path.join(process.env.VORNELIK_WASM_PACKAGE, 'lib', 'Vornelik.js'));

function runAll(vornelik, pieces, options = { from: 'utf8', name: 'a.lua' }) {
  const run = vornelik.scriptRun(options);
  try {
    const out = pieces.map((piece) => run.feed(piece).output);
    out.push(run.finish().output);
    return Buffer.concat(out);
  } finally {
    run.close();
  }
}

test('a piece far larger than the memory the module started with reads the same as small ones', async () => {
  const vornelik = await load();
  const letters = Buffer.from(`x = '${'Съешь же ещё этих мягких французских булок. '.repeat(1 << 17)}'\n`, 'utf8');  // 10 MB
  const before = vornelik.module.HEAPU8.length;
  const whole = runAll(vornelik, [letters]);
  assert.ok(vornelik.module.HEAPU8.length > before, 'the memory was expected to grow');
  const pieces = [];
  for (let at = 0; at < letters.length; at += 4093) pieces.push(letters.subarray(at, at + 4093));
  assert.ok(whole.equals(runAll(vornelik, pieces)));
  assert.strictEqual(whole.subarray(0, 21).toString(), "x = '\\209\\250\\229\\248");
});

test("a fault is an error with the run's own words, and the run stays spent", async () => {
  const vornelik = await load();
  const run = vornelik.scriptRun({ from: 'utf8', name: 'a.lua' });
  run.feed(Buffer.from('ok()\n'));
  assert.throws(() => { run.feed(Buffer.from([0x61, 0xff])); run.finish(); }, (error) => {
    assert.ok(error instanceof VornelikError);
    assert.strictEqual(error.message, 'a.lua:2:2: invalid UTF-8 sequence FF');
    return true;
  });
  assert.throws(() => run.finish(), VornelikError);
  run.close();
});

test('the language server answers framed bytes cut anywhere, and ends with the status the protocol gives', async () => {
  const vornelik = await load();
  const frame = (body) => Buffer.from(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
  const bytes = Buffer.concat([
    frame('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'),
    frame('{"jsonrpc":"2.0","id":2,"method":"shutdown"}'),
    frame('{"jsonrpc":"2.0","method":"exit"}'),
  ]);
  const server = vornelik.languageServer();
  let output = '';
  let made;
  for (const byte of bytes) {
    made = server.feed(Buffer.from([byte]));
    output += made.output.toString();
  }
  assert.ok(made.done);
  assert.strictEqual(made.exitStatus, 0);
  const bodies = output.split(/Content-Length: \d+\r\n\r\n/).filter(Boolean).map((body) => JSON.parse(body));
  assert.deepStrictEqual(bodies.map((body) => body.id), [1, 2]);
  assert.ok(bodies[0].result.capabilities);
  assert.strictEqual(bodies[1].result, null);
  server.close();
});

test("a script's run: the native rewrite's bytes, and the check's findings as they are made, however the script is cut", async () => {
  const vornelik = await load();
  const { spawnSync } = require('node:child_process');
  const script = Buffer.from("local a = 'Привет' -- комментарий\nlocal b = [[мир]]\nprint(a .. b .. '\\208\\159')\n".repeat(50), 'utf8');
  const native = spawnSync(process.env.VORNELIK_ENCODE, ['--lua', '--from', 'utf-8'], { input: script }).stdout;
  for (const size of [1, 7, 4096]) {
    const pieces = [];
    for (let at = 0; at < script.length; at += size) pieces.push(script.subarray(at, at + size));
    const encode = vornelik.scriptRun({ from: 'utf8', name: 'a.lua' });
    const written = [...pieces.map((piece) => encode.feed(piece).output), encode.finish().output];
    encode.close();
    assert.ok(Buffer.concat(written).equals(native), `cut every ${size} bytes`);
    const check = vornelik.scriptRun({ from: 'utf8', mode: 'check', name: 'a.lua' });
    const findings = [...pieces.flatMap((piece) => check.feed(piece).findings), ...check.finish().findings];
    check.close();
    assert.strictEqual(findings.filter((f) => f.code === 'needs-escape').length, 100);
    // Over the whole literal, from its quote.
    assert.deepStrictEqual(findings[0].start, { line: 1, column: 11, offset: 10 });
  }
});
