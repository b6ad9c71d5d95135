// ServerSession: one running `vornelik-encode --lsp`, driven through Microsoft's protocol client library.
'use strict';

const { spawn, spawnSync } = require('node:child_process');
const rpc = require('vscode-languageserver-protocol/node');
const { FrameChecker } = require('./FrameChecker');
const Positions = require('./Positions');

// VORNELIK_ENCODE names the program; VORNELIK_EMULATOR, when set, runs it
// (Wine for the Windows build).
function programCommand(args) {
  const program = process.env.VORNELIK_ENCODE;
  if (!program) throw new Error('VORNELIK_ENCODE must name vornelik-encode');
  const emulator = process.env.VORNELIK_EMULATOR;
  return emulator ? [emulator, [program, ...args]] : [program, args];
}

// The server: the program's own --lsp, or VORNELIK_LSP_SERVER's, a Node
// script started as language clients start one (the WebAssembly build's
// host), held to the same program's filter.
function serverCommand() {
  const script = process.env.VORNELIK_LSP_SERVER;
  if (script) return [process.execPath, [script, '--lsp', '--stdio', `--clientProcessId=${process.pid}`]];
  return programCommand(['--lsp']);
}

// The filter itself, for what the server must agree with.
function runFilter(args, input) {
  const [command, commandArgs] = programCommand(args);
  const result = spawnSync(command, commandArgs, { input, maxBuffer: 64 << 20 });
  // A program that ended before it read all its input (EPIPE) says why on its standard error.
  if (result.error) {
    const stderr = result.stderr ? result.stderr.toString() : '';
    throw new Error(`${result.error.message} (status ${result.status}, signal ${result.signal}): ${stderr}`);
  }
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

// Long enough for a server under Wine; a server that answers nothing fails.
const Patience = Number(process.env.VORNELIK_LSP_PATIENCE_MS || 20000);

// A server that has ended answers nothing more: `ended`, when given, fails
// the wait at once instead of at the end of the patience.
function withPatience(promise, what, ended) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no answer in ${Patience} ms: ${what}`)), Patience);
  });
  return Promise.race([promise, timeout, ...(ended ? [ended] : [])]).finally(() => clearTimeout(timer));
}

function clientCapabilities({ positionEncodings, hoverFormats = ['markdown', 'plaintext'], configuration = true,
  inlayHintRefresh = false } = {}) {
  const capabilities = {
    textDocument: {
      synchronization: { dynamicRegistration: false, willSave: true, willSaveWaitUntil: true, didSave: true },
      publishDiagnostics: { relatedInformation: false, versionSupport: true },
      hover: { contentFormat: hoverFormats },
      inlayHint: {},
      codeAction: {
        codeActionLiteralSupport: {
          codeActionKind: {
            valueSet: ['', 'quickfix', 'refactor', 'refactor.rewrite', 'source', 'source.fixAll', 'source.organizeImports'],
          },
        },
        isPreferredSupport: true,
      },
      formatting: {},
      rangeFormatting: {},
    },
    workspace: { configuration, workspaceEdit: { documentChanges: true } },
  };
  if (inlayHintRefresh) capabilities.workspace.inlayHint = { refreshSupport: true };
  if (positionEncodings) capabilities.general = { positionEncodings };
  return capabilities;
}

class ServerSession {
  // options: initializationOptions, positionEncodings, hoverFormats, configuration (offered or not),
  // inlayHintRefresh (offered or not)
  static async start(options = {}) {
    const session = new ServerSession();
    await session.initialize(options);
    return session;
  }

  constructor() {
    const [command, args] = serverCommand();
    this.process = spawn(command, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.process.stderr.on('data', (chunk) => { this.stderr += chunk.toString(); });
    this.exited = new Promise((resolve) => this.process.on('close', (code) => resolve(code)));
    this.endedEarly = this.exited.then((code) => {
      throw new Error(`the server ended with status ${code}; its standard error:\n${this.stderr}`);
    });
    this.endedEarly.catch(() => {});
    this.frames = new FrameChecker();
    this.process.stdout.on('data', (chunk) => this.frames.push(chunk));
    this.connection = rpc.createProtocolConnection(
      new rpc.StreamMessageReader(this.process.stdout), new rpc.StreamMessageWriter(this.process.stdin));
    this.diagnostics = new Map();
    this.waiters = [];
    this.settings = null;
    this.configurationAsked = 0;
    this.inlayHintRefreshes = 0;
    this.connection.onNotification('textDocument/publishDiagnostics', (params) => {
      this.diagnostics.set(params.uri, params);
      const waiting = this.waiters.filter((w) => w.uri === params.uri);
      this.waiters = this.waiters.filter((w) => w.uri !== params.uri);
      for (const waiter of waiting) waiter.resolve(params);
    });
    this.connection.onRequest('workspace/configuration', (params) => {
      ++this.configurationAsked;
      return params.items.map((item) => (item.section === 'vornelik' ? this.settings : null));
    });
    this.connection.onRequest('workspace/inlayHint/refresh', () => {
      ++this.inlayHintRefreshes;
      return null;
    });
    this.connection.onRequest('client/registerCapability', () => null);
    this.connection.onRequest('window/workDoneProgress/create', () => null);
    this.connection.onNotification('window/logMessage', () => {});
    this.connection.onError(() => {});
    this.process.stdin.on('error', () => {});
    this.connection.onClose(() => {});
    this.connection.listen();
  }

  async initialize(options) {
    this.settings = options.initializationOptions ?? null;
    const params = {
      processId: process.pid,
      rootUri: null,
      capabilities: clientCapabilities(options),
      clientInfo: { name: 'vornelik conformance' },
    };
    if (options.initializationOptions !== undefined) params.initializationOptions = options.initializationOptions;
    this.initializeResult = await this.request('initialize', params);
    this.capabilities = this.initializeResult.capabilities;
    this.encoding = this.capabilities.positionEncoding ?? 'utf-16';
    this.notify('initialized', {});
  }

  request(method, params) {
    return withPatience(this.connection.sendRequest(method, params), method, this.endedEarly);
  }

  notify(method, params) {
    // A notification to a server that has ended is lost, as it would be in an editor.
    this.connection.sendNotification(method, params).catch(() => {});
  }

  // The next diagnostics published for uri after action has run.
  nextDiagnostics(uri, action) {
    const published = new Promise((resolve) => this.waiters.push({ uri, resolve }));
    action();
    return withPatience(published, `diagnostics of ${uri}`, this.endedEarly);
  }

  open(uri, text, version = 1) {
    return this.nextDiagnostics(uri, () =>
      this.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'lua', version, text } }));
  }

  close(uri) {
    return this.nextDiagnostics(uri, () => this.notify('textDocument/didClose', { textDocument: { uri } }));
  }

  configure(settings) {
    this.settings = settings;
    this.notify('workspace/didChangeConfiguration', { settings: { vornelik: settings } });
  }

  // Ranges and edits in whatever encoding the server chose.
  textIn(text, range) { return Positions.textIn(text, range, this.encoding); }
  rangeOf(text, begin, end) { return Positions.rangeOf(text, begin, end, this.encoding); }
  positionAt(text, offset) { return Positions.positionAt(text, offset, this.encoding); }
  offsetAt(text, position) { return Positions.offsetAt(text, position, this.encoding); }
  applyEdits(text, edits) { return Positions.applyEdits(text, edits, this.encoding); }

  wholeRange(text) { return this.rangeOf(text, 0, text.length); }

  // Ends the server as an editor does and gives its exit status.
  async shutdown() {
    await this.request('shutdown', null);
    this.notify('exit', null);
    return this.finish();
  }

  async finish() {
    const status = await withPatience(this.exited, 'the end of the server');
    this.connection.dispose();
    return status;
  }

  // What the bytes on standard output broke, if anything.
  frameProblems() { return this.frames.problems(); }

  kill() {
    if (this.process.exitCode === null) this.process.kill();
    this.connection.dispose();
  }
}

module.exports = { ServerSession, runFilter, programCommand, withPatience };

// The TextEdits of a WorkspaceEdit for one document, whichever form it takes.
function editsFor(workspaceEdit, uri) {
  if (!workspaceEdit) return [];
  if (workspaceEdit.documentChanges) {
    return workspaceEdit.documentChanges.filter((change) => change.textDocument?.uri === uri).flatMap((change) => change.edits);
  }
  return workspaceEdit.changes?.[uri] ?? [];
}

module.exports.editsFor = editsFor;
