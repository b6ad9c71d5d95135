// The library: escape, decode, check and repair a text, each a run of the program in the module over the text held in memory.
'use strict';

// Each call is the command itself, `vornelik-encode OPTIONS NAME` over a file
// of that name that holds the text: the same bytes out, the same findings,
// the same words for a fault. The options go to it as they are, so that the
// program alone knows what each may be and what goes with what. No Node
// module here: a page and a worker load the library too.

const { load: loadModule, VornelikError } = require('./Vornelik.js');
const { MemorySystem } = require('./MemorySystem.js');

const utf8 = new TextEncoder();
// A byte order mark is the text's like any other character: kept.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
const Program = 'vornelik-encode: ';

// Each option with a value, and the command's option it becomes.
const Valued = [
  ['from', '--from'],
  ['to', '--to'],
  ['strings', '--strings'],
  ['luaVersion', '--lua-version'],
];
const Known = new Set(['lua', 'name', ...Valued.map(([key]) => key)]);

function optionArguments(options) {
  for (const key of Object.keys(options)) {
    if (!Known.has(key)) throw new TypeError(`unknown option '${key}' (known: ${[...Known].join(', ')})`);
  }
  const args = options.lua ? ['--lua'] : [];
  for (const [key, option] of Valued) {
    if (options[key] !== undefined) args.push(`${option}=${options[key]}`);
  }
  return args;
}

function bytesOf(text) {
  if (typeof text === 'string') return utf8.encode(text);
  // Any view of bytes, from this realm or another (a worker's, a test's context).
  if (ArrayBuffer.isView(text) && text.BYTES_PER_ELEMENT === 1) return new Uint8Array(text.buffer, text.byteOffset, text.byteLength);
  throw new TypeError('the text must be a string or a Uint8Array (a Buffer is one)');
}

// The program's last line on standard error that it signed with its name,
// without the name: what the command says of the fault. Warnings it met on
// the way come before it (a check under Lua 5.1 reads \x as text, then a
// string ends unfinished), so the first line may be one of those.
function failure(run) {
  const lines = run.stderr.split('\n').filter(Boolean);
  const line = lines.findLast((text) => text.startsWith(Program)) ?? lines.at(-1) ?? `the program ended with status ${run.status}`;
  const error = new VornelikError(line.startsWith(Program) ? line.slice(Program.length) : line, {
    output: run.output,
    notes: run.stderr,
  });
  error.status = run.status;
  return error;
}

// Bytes back for bytes; for a string, the output read as UTF-8, which it is
// unless `to` asked for windows-1251 (a JavaScript string cannot hold that).
function asGiven(text, output) {
  if (typeof text !== 'string') return output;
  try {
    return strictUtf8.decode(output);
  } catch {
    throw new TypeError('the result is not UTF-8, so it cannot be a string: give the text as a Uint8Array to have its bytes');
  }
}

class Vornelik {
  constructor(module) {
    this.module = module;
    this.version = module.version;
  }

  // The program over the text alone, its host put back after: the same
  // module may be running the command for a Node host.
  run(args, text, name = '<input>') {
    // The program takes its arguments each ended by a zero byte: one inside
    // an option would make it two, the second an option nobody gave.
    if ([...args, name].some((arg) => String(arg).includes('\0'))) throw new TypeError('an option holds a zero byte');
    const system = new MemorySystem(String(name), bytesOf(text));
    const raw = this.module.module;
    const host = raw.host;
    raw.host = system;
    try {
      const status = this.module.main([...args, '--', String(name)]);
      return { status, output: system.standardOutput(), stderr: system.standardError() };
    } finally {
      raw.host = host;
    }
  }

  converted(args, text, options) {
    const run = this.run([...optionArguments(options), ...args], text, options.name);
    if (run.status !== 0) throw failure(run);
    return asGiven(text, run.output);
  }

  // A check's findings, as --format json reports them; the command's status
  // is 1 when there are any.
  findings(args, text, options) {
    const run = this.run([...args, '--check', '--format=json', ...optionArguments(options)], text, options.name);
    if (run.status > 1 || run.output.length === 0) throw failure(run);
    return JSON.parse(strictUtf8.decode(run.output));
  }

  escape(text, options = {}) {
    return this.converted([], text, options);
  }

  decode(text, options = {}) {
    return this.converted(['--decode'], text, options);
  }

  check(text, options = {}) {
    return this.findings(['--lua'], text, { ...options, lua: false });
  }

  // The desktop window's button over the text of its box, as its edit
  // control holds it (lines broken by CR LF: a host whose box breaks them
  // otherwise puts CR LF in first, as the window's platform layer would):
  // the escapes its output box shows, or the fault its error box shows.
  windowEncode(text) {
    if (typeof text !== 'string') throw new TypeError("the window's text must be a string");
    return this.module.windowEncode(text);
  }

  // The repaired text, and what the repair did and left, as its check lists them.
  repair(text, options = {}) {
    return {
      text: this.converted(['--repair'], text, options),
      findings: this.findings(['--repair'], text, options),
    };
  }
}

let loading = null;

// The module, compiled once; the calls of what it gives are synchronous.
function load() {
  if (!loading) loading = loadModule().then((module) => new Vornelik(module));
  return loading;
}

const escape = async (text, options) => (await load()).escape(text, options);
const decode = async (text, options) => (await load()).decode(text, options);
const check = async (text, options) => (await load()).check(text, options);
const repair = async (text, options) => (await load()).repair(text, options);
const windowEncode = async (text) => (await load()).windowEncode(text);

// Names alone, so that Node finds them for an ES module's import too.
module.exports = { load, VornelikError, escape, decode, check, repair, windowEncode };
