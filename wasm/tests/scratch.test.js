// Standard input that a run reads twice (a repair's) held by the Node host in a scratch file: the native program's bytes, and no file left behind however the run ends.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');

const native = process.env.VORNELIK_ENCODE;
const wasm = process.env.VORNELIK_WASM_ENCODE;
const system = require.resolve(path.join(path.dirname(wasm), '..', 'lib', 'NodeSystem.js'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-scratch-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

const cp1251 = (text) => Buffer.from([...text].map((c) => (c >= 'А' && c <= 'я' ? c.codePointAt(0) - 0x410 + 0xc0 : c.codePointAt(0))));
// UTF-8 read as windows-1251 and saved as UTF-8: Привет becomes РџСЂРёРІРµС‚.
const misread = (text) => Buffer.from(new TextDecoder('windows-1251').decode(Buffer.from(text, 'utf8')), 'utf8');

// A script an editor has harmed in every way the repair mends, many pieces
// long, so that it is written to the scratch file piece by piece and read
// back from there.
const script = Buffer.concat(
  Array.from({ length: 4000 }, (_, line) => Buffer.concat([
    Buffer.from(`local a${line} = 'Привет, мир' -- строка ${line}\n`),
    Buffer.from(`local b${line} = '`), cp1251('Съешь ещё этих булок'), Buffer.from("'\n"),
    Buffer.from(`local c${line} = '`), misread('Жёлтый дом'), Buffer.from("' -- "), misread('комментарий'), Buffer.from('\n'),
  ])),
);

// Each run of the host has a temporary folder of its own, to be seen empty after it.
let runs = 0;
function temporaryFolder() {
  const folder = path.join(work, `tmp-${++runs}`);
  fs.mkdirSync(folder);
  return folder;
}

function run(command, args, { input = script, stdout = 'pipe', tmp } = {}) {
  const env = tmp ? { ...process.env, TMPDIR: tmp } : process.env;
  const result = spawnSync(command[0], [...command.slice(1), ...args], { input, env, stdio: ['pipe', stdout, 'pipe'], maxBuffer: 64 << 20 });
  if (result.error) throw result.error;
  return { status: result.status, signal: result.signal, stdout: result.stdout, stderr: result.stderr.toString() };
}

const host = [process.execPath, wasm];

const modes = [
  ['--repair', '--lua'],
  ['--repair', '--lua', '--to', 'cp1251'],
  ['--repair', '--lua', '--check'],
  ['--repair', '--lua', '--check', '--format', 'json'],
  ['--repair'],
  ['--repair', '--to', 'utf-8'],
];

for (const args of modes) {
  test(`${args.join(' ')} of standard input: the native program's bytes, nothing left behind`, () => {
    const tmp = temporaryFolder();
    const got = run(host, args, { tmp });
    assert.deepStrictEqual(got, run([native], args));
    assert.deepStrictEqual(fs.readdirSync(tmp), []);
  });
}

test('a repair whose output cannot be written fails as the native one does, and leaves no scratch file', { skip: !fs.existsSync('/dev/full') }, () => {
  const tmp = temporaryFolder();
  const full = fs.openSync('/dev/full', 'w');
  try {
    const got = run(host, ['--repair', '--lua'], { stdout: full, tmp });
    const expected = run([native], ['--repair', '--lua'], { stdout: full });
    assert.notStrictEqual(got.status, 0);
    assert.deepStrictEqual(got, expected);
  } finally {
    fs.closeSync(full);
  }
  assert.deepStrictEqual(fs.readdirSync(tmp), []);
});

test('where no scratch file can be made, the input is held in memory and the repair is the same', () => {
  const got = run(host, ['--repair', '--lua'], { tmp: path.join(work, 'not-there') });
  assert.deepStrictEqual(got, run([native], ['--repair', '--lua']));
  assert.ok(!fs.existsSync(path.join(work, 'not-there')));
});

// The descriptors of a process, each with what it names (Linux).
function openFiles(pid) {
  const folder = `/proc/${pid}/fd`;
  const named = [];
  for (const fd of fs.readdirSync(folder)) {
    try {
      named.push(fs.readlinkSync(path.join(folder, fd)));
    } catch {
      // closed between the listing and the look
    }
  }
  return named;
}

test('on POSIX the scratch file is gone from the disk while the run holds it open, so even a killed run leaves nothing', { skip: !fs.existsSync('/proc/self/fd') }, async () => {
  const tmp = temporaryFolder();
  const child = spawn(process.execPath, [wasm, '--repair', '--lua'], { env: { ...process.env, TMPDIR: tmp }, stdio: ['pipe', 'ignore', 'ignore'] });
  const ended = new Promise((resolve) => child.on('exit', (status, signal) => resolve(signal)));
  // A part of the input, the rest held back so that the run waits for it with its scratch file open.
  child.stdin.write(script.subarray(0, 200 * 1024));
  const realTmp = fs.realpathSync(tmp);
  let scratch;
  try {
    for (let tries = 0; tries < 200 && !scratch; ++tries) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      scratch = openFiles(child.pid).find((name) => name.startsWith(realTmp + path.sep));
    }
    assert.ok(scratch, 'the run opened a scratch file in its temporary folder');
    assert.match(scratch, / \(deleted\)$/);
    assert.deepStrictEqual(fs.readdirSync(tmp), []);
  } finally {
    child.kill('SIGKILL');
  }
  assert.strictEqual(await ended, 'SIGKILL');
  assert.deepStrictEqual(fs.readdirSync(tmp), []);
});

// Windows cannot remove a file that is open: there the host keeps its name
// until it closes it, or until the process ends. Its own way is run here as
// the host runs it there, in a process of its own.
function asWindows(tmp, body) {
  const program = `
    const { NodeSystem } = require(${JSON.stringify(system)});
    const fs = require('node:fs');
    const host = new NodeSystem('win32');
    ${body}`;
  return spawnSync(process.execPath, ['-e', program], { env: { ...process.env, TMPDIR: tmp }, encoding: 'utf8' });
}

test("Windows's way: written, read back from the start, named only in a folder of its own with mode 0600, removed when closed", () => {
  const tmp = temporaryFolder();
  const result = asWindows(tmp, `
    const fd = host.scratchOpen();
    host.write(fd, Buffer.from('abcdef'));
    host.rewind(fd);
    const into = Buffer.alloc(4);
    const first = Buffer.from(into.subarray(0, host.read(fd, into)));
    const second = Buffer.from(into.subarray(0, host.read(fd, into)));
    const folders = fs.readdirSync(process.env.TMPDIR);
    const folder = require('node:path').join(process.env.TMPDIR, folders[0]);
    const files = fs.readdirSync(folder);
    const modes = [fs.statSync(folder).mode & 0o777, fs.statSync(require('node:path').join(folder, files[0])).mode & 0o777];
    host.close(fd);
    console.log(JSON.stringify({ first: first.toString(), second: second.toString(), folders: folders.length, files: files.length, modes }));`);
  assert.strictEqual(result.status, 0, result.stderr);
  assert.deepStrictEqual(JSON.parse(result.stdout), { first: 'abcd', second: 'ef', folders: 1, files: 1, modes: [0o700, 0o600] });
  assert.deepStrictEqual(fs.readdirSync(tmp), []);
});

// Each row: how the process ends with a scratch file still open.
const ends = [
  ['a fault no one catches', "throw new Error('a fault');", (result) => assert.notStrictEqual(result.status, 0)],
  ['process.exit', 'process.exit(3);', (result) => assert.strictEqual(result.status, 3)],
  ['the end of its work', '', (result) => assert.strictEqual(result.status, 0)],
];

for (const [name, end, ended] of ends) {
  test(`Windows's way: a scratch file still open at ${name} is removed as the process ends`, () => {
    const tmp = temporaryFolder();
    const result = asWindows(tmp, `
      host.write(host.scratchOpen(), Buffer.from('x'));
      host.write(host.scratchOpen(), Buffer.from('y'));
      if (fs.readdirSync(process.env.TMPDIR).length !== 2) throw new Error('two scratch folders were expected');
      ${end}`);
    ended(result);
    assert.deepStrictEqual(fs.readdirSync(tmp), []);
  });
}
