// The worker: the module's program run over what the page sends, so that a long script never holds up the page.
'use strict';

// Each request is one run of vornelik-encode over the bytes sent, with the
// command's own options: the page says which, the program does the rest.
// Progress is how far the program has read its input, told as it reads.

const { load, VornelikError } = require('./index.js');
const { MemorySystem } = require('./MemorySystem.js');

// One report at most every so often: posting on every piece would cost more
// than the run.
const ProgressEvery = 50;  // milliseconds
let reportTo = null;
let reportedAt = 0;

const read = MemorySystem.prototype.read;
MemorySystem.prototype.read = function readAndTell(fd, view) {
  const count = read.call(this, fd, view);
  const now = Date.now();
  if (reportTo !== null && now - reportedAt >= ProgressEvery) {
    reportedAt = now;
    postMessage({ id: reportTo.id, progress: this.positions.get(fd) / Math.max(1, this.bytes.length), pass: reportTo.pass });
  }
  return count;
};

const Utf8 = new TextEncoder();

// The window's fault, its place kept for the page to select the character.
class WindowFault extends Error {
  constructor({ fault, line, column }) {
    super(fault);
    this.line = line;
    this.column = column;
  }
}

// The options a script's run takes from the page's settings.
function scriptOptions({ name, strings, luaVersion }) {
  return { lua: true, name, strings, luaVersion };
}

function passed(request, pass, run) {
  reportTo = { id: request.id, pass };
  try {
    return run();
  } finally {
    reportTo = null;
  }
}

// What each request asks for: its result as bytes (to send back without a
// copy) and, for a check or a repair, the findings.
const Runs = {
  // The window's job as its button does it: the box's text (line breaks as
  // CR LF) to the escapes of its windows-1251 bytes, or the error box's fault.
  window: (vornelik, r) => {
    const answer = vornelik.windowEncode(r.text);
    if (answer.fault !== undefined) throw new WindowFault(answer);
    return { output: Utf8.encode(answer.escapes) };
  },
  // The same text through the command's text filter, for strings in UTF-8.
  escapeText: (vornelik, r) => ({ output: vornelik.escape(r.bytes, { from: 'utf-8', to: 'cp1251', strings: r.strings }) }),
  decodeText: (vornelik, r) => ({ output: vornelik.decode(r.bytes, { from: 'utf-8', to: 'utf-8', strings: r.strings }) }),
  escape: (vornelik, r) => ({ output: passed(r, 1, () => vornelik.escape(r.bytes, scriptOptions(r))) }),
  decode: (vornelik, r) => ({ output: passed(r, 1, () => vornelik.decode(r.bytes, scriptOptions(r))) }),
  check: (vornelik, r) => {
    const { name, strings, luaVersion } = r;
    const findings = passed(r, 1, () => vornelik.check(r.bytes, { name, strings, luaVersion }));
    // The report as the command writes it, for the download.
    const args = ['--lua', '--check', `--strings=${strings}`, `--lua-version=${luaVersion}`];
    const report = passed(r, 2, () => vornelik.run(args, r.bytes, name));
    return { output: report.output, findings };
  },
  repair: (vornelik, r) => {
    const repaired = passed(r, 1, () => vornelik.repair(r.bytes, { lua: true, name: r.name }));
    return { output: repaired.text, findings: repaired.findings };
  },
};

async function answer(request) {
  const vornelik = await load();
  const started = performance.now();
  try {
    const { output, findings } = Runs[request.run](vornelik, request);
    const bytes = output.slice();
    postMessage({ id: request.id, ok: true, output: bytes, findings, took: performance.now() - started }, [bytes.buffer]);
  } catch (error) {
    if (error instanceof WindowFault) {
      postMessage({ id: request.id, ok: false, message: error.message, line: error.line, column: error.column });
      return;
    }
    const known = error instanceof VornelikError;
    postMessage({ id: request.id, ok: false, message: known ? error.message : String(error), status: error.status });
  }
}

// Requests are answered in the order they came; the module is compiled once,
// when the worker starts, so that the first one finds it ready.
let queue = load();
onmessage = (event) => {
  const request = event.data;
  queue = queue.then(() => answer(request)).catch((error) => postMessage({ id: request.id, ok: false, message: String(error) }));
};
