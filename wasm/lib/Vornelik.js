// Vornelik: the WebAssembly module loaded once, and its runs as JavaScript objects.
'use strict';

const createVornelikModule = require('./vornelik-module.js');

// Buffer is Node's: main, and a run fed with a sink (the language server in
// a worker), which the library runs in a page too, do without it.
const utf8 = new TextEncoder();
// As Buffer's toString reads it: a byte order mark kept.
const fromUtf8 = new TextDecoder('utf-8', { ignoreBOM: true });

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

  // Each takes sink, a function given the output as a view of the module's
  // memory, valid only until it returns: the output written without a copy.
  // Without it the output comes as a Buffer of its own.
  feed(bytes, sink) {
    return this.made(this.vornelik.call(this.handle, 'feed', bytes), sink);
  }

  // As feed, with the piece read straight into the module's memory:
  // read(view) fills the view from its start and returns how many bytes it
  // wrote, 0 at the end of the input; null then, nothing fed.
  feedRead(size, read, sink) {
    const count = read(this.vornelik.inputView(size));
    if (count === 0) return null;
    return this.made(this.vornelik.module._vk_feed(this.handle, count), sink);
  }

  finish(sink) {
    return this.made(this.vornelik.module._vk_finish(this.handle), sink);
  }

  // Output bytes, notes for standard error, findings, whether the run has
  // ended and its exit status; a fault throws, after the output made before
  // it has gone to the sink.
  made(status, sink) {
    const m = this.vornelik.module;
    const view = new Uint32Array(m.HEAPU8.buffer, m._vk_view(this.handle), 11);
    const heap = m.HEAPU8;
    const text = (at, size) => (size === 0 ? '' : fromUtf8.decode(heap.subarray(at, at + size)));
    const output = heap.subarray(view[0], view[0] + view[1]);
    const made = {
      output: sink ? null : Buffer.from(output),
      notes: text(view[2], view[3]),
      findings: view[5] === 0 ? [] : text(view[4], view[5]).split('\n').filter(Boolean).map((line) => JSON.parse(line)),
      done: view[8] !== 0,
      exitStatus: view[9],
      surveysFirst: view[10] !== 0,
    };
    if (sink && output.length > 0) sink(output);
    if (status === 1) throw new VornelikError(text(view[6], view[7]), made);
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

  // The program whole, as the native one runs, over the host the module
  // was loaded with: the arguments (the program's name not among them) to
  // the exit status.
  main(args) {
    if (!this.module.host) throw new Error('the module was loaded without a host to answer the program');
    const pieces = args.map((arg) => utf8.encode(`${arg}\0`));
    const size = pieces.reduce((total, piece) => total + piece.length, 0);
    const input = this.inputView(size);
    let at = 0;
    for (const piece of pieces) {
      input.set(piece, at);
      at += piece.length;
    }
    return this.module._vk_main(size);
  }

  // A mode over a Lua script: mode 'encode', 'decode' or 'check'; from (for
  // now it must be given), to, strings as for the text filter; luaVersion
  // ('5.1' .. '5.4', 'luajit'); repair 'lua' or 'text' in place of the
  // rewrite, with repairTo or the encoding most of the text is in. Its
  // findings come with each call's output, as they are made.
  scriptRun({ from = 'utf8', to, strings, mode = 'encode', luaVersion = '', repair, repairTo, name = '<stdin>' } = {}) {
    const code = (encoding) => Encodings[encoding ?? 'none'];
    const modes = { encode: 0, decode: 1, check: 2 };
    const repairs = { lua: 1, text: 2 };
    if (!(mode in modes)) throw new Error(`unknown mode '${mode}'`);
    const nameBytes = Buffer.from(name, 'utf8');
    const versionBytes = Buffer.from(luaVersion, 'utf8');
    this.inputView(nameBytes.length + versionBytes.length).set(Buffer.concat([nameBytes, versionBytes]));
    const handle = this.module._vk_script_new(code(from), code(to), code(strings ?? 'cp1251'), modes[mode],
      versionBytes.length, repair ? repairs[repair] : 0, code(repairTo), nameBytes.length);
    if (handle === 0) throw new Error(`unknown Lua version '${luaVersion}'`);
    return new Run(this, handle);
  }

  // The desktop window's button over a box's text, given as the units of a
  // JavaScript string with CR LF line breaks: { escapes } as the output box
  // shows them, or { fault, line, column } in the error box's words (its full
  // stop not yet added).
  windowEncode(text) {
    const units = this.inputView(2 * text.length);
    const at = new Uint16Array(units.buffer, units.byteOffset, text.length);
    for (let i = 0; i < text.length; ++i) at[i] = text.charCodeAt(i);
    const address = this.module._vk_window_encode(text.length);
    if (address === 0) throw new Error('out of memory');
    const [textAt, textSize, faulted, line, column] = new Uint32Array(this.module.HEAPU8.buffer, address, 5);
    const words = fromUtf8.decode(this.module.HEAPU8.subarray(textAt, textAt + textSize));
    return faulted ? { fault: words, line, column } : { escapes: words };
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

// The module, compiled once for the process. host answers the program's
// system calls (lib/NodeSystem.js on Node) for main; the runs need none.
function load({ host } = {}) {
  if (!loading) loading = createVornelikModule({ host }).then((module) => new Vornelik(module));
  return loading;
}

module.exports = { load, VornelikError };
