// Command: vornelik-encode's command line on Node, for the modes this host carries so far: the text filter and --lsp.
'use strict';

const { load } = require('./Vornelik.js');
const { filterText } = require('./TextFilter.js');
const { serve } = require('./LanguageServer.js');

const Program = 'vornelik-encode';
const ExitUsage = 2;

class UsageError extends Error {}

function complain(message) {
  process.stderr.write(`${Program}: ${message}\n`);
}

// The value of "--name VALUE", "--name=VALUE" (and "-oFILE"), or undefined.
function optionValue(name, args, at) {
  const arg = args[at.i];
  if (arg === name) {
    if (at.i + 1 >= args.length) throw new UsageError(`option '${name}' needs a value`);
    return args[++at.i];
  }
  if (arg.startsWith(`${name}=`)) return arg.slice(name.length + 1);
  if (name === '-o' && arg.length > 2 && arg.startsWith('-o')) return arg.slice(2);
  return undefined;
}

function encoding(vornelik, name, choices = 'utf-8, cp1251 or windows-1251') {
  const named = vornelik.encodingNamed(name);
  if (named === null) throw new UsageError(`unknown encoding '${name}' (use ${choices})`);
  return named;
}

// The command line, in the native program's words where it refuses one.
function parse(vornelik, args) {
  const parsed = { lsp: false, other: false, stdio: false, options: {}, inputs: [], outputPath: undefined };
  let optionsEnded = false;
  for (const at = { i: 0 }; at.i < args.length; ++at.i) {
    const arg = args[at.i];
    const editorFlag = arg === '--stdio' || arg.startsWith('--clientProcessId');
    parsed.other ||= optionsEnded || (arg !== '--lsp' && !editorFlag);
    let value;
    if (optionsEnded || arg === '-' || arg === '' || arg[0] !== '-') {
      parsed.inputs.push(arg);
    } else if (arg === '--') {
      optionsEnded = true;
    } else if (arg === '--version') {
      return { version: true };
    } else if (arg === '--lsp') {
      parsed.lsp = true;
    } else if (arg === '--stdio') {
      parsed.stdio = true;
    } else if ((value = optionValue('--clientProcessId', args, at)) !== undefined) {
      // A language client's: the server ends with its input, which ends with the client.
      if (!/^[0-9]+$/.test(value)) throw new UsageError(`option '--clientProcessId' needs a process id, not '${value}'`);
      parsed.stdio = true;
    } else if (arg === '--decode') {
      parsed.options.decode = true;
    } else if (arg === '--verbose') {
      parsed.options.verbose = true;
    } else if ((value = optionValue('--from', args, at)) !== undefined) {
      if (value.toLowerCase() !== 'auto') parsed.options.from = encoding(vornelik, value, 'auto, utf-8, cp1251 or windows-1251');
    } else if ((value = optionValue('--to', args, at)) !== undefined) {
      parsed.options.to = encoding(vornelik, value);
    } else if ((value = optionValue('--strings', args, at)) !== undefined) {
      parsed.options.strings = encoding(vornelik, value);
    } else if ((value = optionValue('-o', args, at)) !== undefined) {
      if (value === '') throw new UsageError("option '-o' needs a file name");
      parsed.outputPath = value;
    } else {
      throw new UsageError(`option '${arg}' is not in this build of ${Program} yet`);
    }
  }
  if (parsed.lsp && parsed.other) throw new UsageError("option '--lsp' takes no other options and no files");
  if (parsed.stdio && !parsed.lsp) throw new UsageError("option '--stdio' needs --lsp");
  return parsed;
}

async function main(args) {
  const vornelik = await load();
  let parsed;
  try {
    parsed = parse(vornelik, args);
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    complain(error.message);
    process.stderr.write(`Try '${Program} --help' for more information.\n`);
    return ExitUsage;
  }
  if (parsed.version) {
    process.stdout.write(`${Program} ${vornelik.version}\n`);
    return 0;
  }
  if (parsed.lsp) return serve(vornelik);
  return filterText(vornelik, parsed.options, parsed.inputs, parsed.outputPath, complain);
}

module.exports = { main };
