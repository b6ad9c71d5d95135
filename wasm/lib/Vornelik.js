// Vornelik: the WebAssembly module loaded once, and its runs as JavaScript objects.
'use strict';

const createVornelikModule = require('./vornelik-module.js');

// A fault of the input, in the native program's words; output and notes are
// what the run made in the same call before it stopped.
class VornelikError extends Error {
  constructor(message, made) {
    super(message);
    this.name = 'VornelikError';
    this.output = made.output;
    this.notes = made.notes;
  }
}

const Encodings = { none: -1, utf8: 0, cp1251: 1 };

// One run in the module: pieces in, and after each call what it made.
// Every call may grow the module's memory, which leaves a view taken before
// it reading zeros: each view here is taken after the call it reads.
class Run {
  constructor(vornelik, handle) {
    this.vornelik = vornelik;
    this.handle = handle;
  }

  // The whole input once, for a run that judges it before it converts it;
  // false once the run wants no more of it.
  survey(bytes) {
    const status = this.vornelik.call(this.handle, 'survey', bytes);
    this.made(status);
    return status !== 2;
  }

  feed(bytes) {
    return this.made(this.vornelik.call(this.handle, 'feed', bytes));
  }

  // As feed, with the piece read straight into the module's memory:
  // read(view) fills the view from its start and returns how many bytes it
  // wrote, 0 at the end of the input; null then, nothing fed.
  feedRead(size, read) {
    const count = read(this.vornelik.inputView(size));
    if (count === 0) return null;
    return this.made(this.vornelik.module._vk_feed(this.handle, count));
  }

  finish() {
    return this.made(this.vornelik.module._vk_finish(this.handle));
  }

  // Output bytes, notes for standard error, findings, whether the run has
  // ended and its exit status; a fault throws.
  made(status) {
    const m = this.vornelik.module;
    const view = new Uint32Array(m.HEAPU8.buffer, m._vk_view(this.handle), 11);
    const heap = m.HEAPU8;
    const bytes = (at, size) => Buffer.from(heap.subarray(at, at + size));
    const made = {
      output: bytes(view[0], view[1]),
      notes: bytes(view[2], view[3]).toString('utf8'),
      findings: bytes(view[4], view[5]).toString('utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)),
      done: view[8] !== 0,
      exitStatus: view[9],
      surveysFirst: view[10] !== 0,
    };
    if (status === 1) throw new VornelikError(bytes(view[6], view[7]).toString('utf8'), made);
    return made;
  }

  surveysFirst() {
    return this.made(0).surveysFirst;
  }

  close() {
    if (this.handle !== 0) this.vornelik.module._vk_delete(this.handle);
    this.handle = 0;
  }
}

class Vornelik {
  constructor(module) {
    this.module = module;
    this.version = module.UTF8ToString(module._vk_version());
  }

  // A view of the module's input area, at least size bytes.
  inputView(size) {
    const at = this.module._vk_input(size);
    return this.module.HEAPU8.subarray(at, at + size);
  }

  // The bytes into the input area, then the call that reads them.
  call(handle, name, bytes) {
    this.inputView(bytes.length).set(bytes);
    return this.module[`_vk_${name}`](handle, bytes.length);
  }

  // The encoding a name stands for: 'utf8', 'cp1251', or null for a name the program does not take.
  encodingNamed(name) {
    const bytes = Buffer.from(name, 'utf8');
    this.inputView(bytes.length).set(bytes);
    const code = this.module._vk_encoding_named(bytes.length);
    return code < 0 ? null : code === 0 ? 'utf8' : 'cp1251';
  }

  // The text filter over one input. options: from and to ('utf8', 'cp1251',
  // or absent to judge the input and to write as it was read), strings
  // (what the escapes stand for, 'cp1251' unless given), decode, verbose;
  // canReadTwice for a file, which is judged whole first; name for messages.
  textFilter({ from, to, strings, decode = false, verbose = false, canReadTwice = false, name = '<stdin>' } = {}) {
    const code = (encoding) => Encodings[encoding ?? 'none'];
    const nameBytes = Buffer.from(name, 'utf8');
    this.inputView(nameBytes.length).set(nameBytes);
    const handle = this.module._vk_text_new(code(from), code(to), code(strings ?? 'cp1251'), decode ? 1 : 0,
      canReadTwice ? 1 : 0, verbose ? 1 : 0, nameBytes.length);
    return this.started(handle);
  }

  // The language server: feed it what the client sends; what it makes goes to the client.
  languageServer() {
    return this.started(this.module._vk_server_new());
  }

  started(handle) {
    if (handle === 0) throw new Error('out of memory');
    return new Run(this, handle);
  }
}

let loading = null;

// The module, compiled once for the process.
function load() {
  if (!loading) loading = createVornelikModule().then((module) => new Vornelik(module));
  return loading;
}

module.exports = { load, VornelikError };
