// The server's life and its errors: initialize to exit, every error code, and messages that are not JSON-RPC.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const rpc = require('vscode-languageserver-protocol/node');
const { ServerSession, withPatience } = require('./ServerSession');

async function errorCode(promise) {
  try {
    await promise;
  } catch (error) {
    assert.ok(error instanceof rpc.ResponseError, `an error response, not ${error}`);
    return error.code;
  }
  assert.fail('a response that is not an error');
}

function assertCleanOutput(session) {
  assert.deepEqual(session.frameProblems(), [], `standard output, with standard error:\n${session.stderr}`);
}

const hoverParams = { textDocument: { uri: 'file:///none.lua' }, position: { line: 0, character: 0 } };

test('the capabilities announce everything an editor needs to send', async () => {
  const session = await ServerSession.start();
  try {
    const capabilities = session.capabilities;
    const sync = capabilities.textDocumentSync;
    assert.equal(typeof sync, 'object');
    assert.equal(sync.openClose, true);
    assert.ok([1, 2].includes(sync.change), `change is full (1) or incremental (2), not ${sync.change}`);
    assert.ok(sync.save, 'save');
    assert.equal(sync.willSaveWaitUntil, true);
    assert.ok(capabilities.hoverProvider);
    assert.ok(capabilities.inlayHintProvider);
    assert.ok(capabilities.documentFormattingProvider);
    assert.ok(capabilities.documentRangeFormattingProvider);
    assert.deepEqual([...capabilities.codeActionProvider.codeActionKinds].sort(), [
      'quickfix', 'quickfix.vornelik.keep', 'refactor.rewrite.vornelik.decode', 'refactor.rewrite.vornelik.escape',
      'refactor.rewrite.vornelik.keep', 'source.fixAll.vornelik', 'source.vornelik.decodeAll', 'source.vornelik.repairEncoding',
    ]);
    // A client that offers no encodings gets UTF-16, said or unsaid.
    assert.ok([undefined, 'utf-16'].includes(capabilities.positionEncoding));
    assert.equal(await session.shutdown(), 0);
    assertCleanOutput(session);
  } finally {
    session.kill();
  }
});

test('the lifecycle ends with the status the protocol gives', async (t) => {
  await t.test('exit after shutdown: 0', async () => {
    const session = await ServerSession.start();
    try {
      assert.equal(await session.request('shutdown', null), null);
      session.notify('exit', null);
      assert.equal(await session.finish(), 0);
      assertCleanOutput(session);
    } finally { session.kill(); }
  });
  await t.test('exit without shutdown: 1', async () => {
    const session = await ServerSession.start();
    try {
      session.notify('exit', null);
      assert.equal(await session.finish(), 1);
    } finally { session.kill(); }
  });
  await t.test('end of input ends the server', async () => {
    const session = await ServerSession.start();
    try {
      session.process.stdin.end();
      await withPatience(session.exited, 'the end of the server after its input ended');
      assertCleanOutput(session);
    } finally { session.kill(); }
  });
});

test('every error code, and the server goes on after each', async (t) => {
  await t.test('a request before initialize: -32002, then initialize works', async () => {
    const session = new ServerSession();
    try {
      assert.equal(await errorCode(session.request('textDocument/hover', hoverParams)), -32002);
      await session.initialize({});
      assert.ok(session.capabilities.hoverProvider);
      assert.equal(await session.shutdown(), 0);
      assertCleanOutput(session);
    } finally { session.kill(); }
  });

  await t.test('unknown request -32601, invalid params -32602, unknown notifications ignored', async () => {
    const session = await ServerSession.start();
    try {
      assert.equal(await errorCode(session.request('vornelik/noSuchMethod', {})), -32601);
      await session.open('file:///x.lua', 's = "Я"\n');
      const invalid = [
        ['textDocument/hover', { textDocument: 5 }],
        ['textDocument/hover', { textDocument: { uri: 'file:///x.lua' } }],
        ['textDocument/hover', { textDocument: { uri: 'file:///x.lua' }, position: { line: 'one', character: 0 } }],
        ['textDocument/codeAction', { textDocument: { uri: 'file:///x.lua' } }],
        ['textDocument/inlayHint', { textDocument: { uri: 'file:///x.lua' }, range: null }],
      ];
      for (const [method, params] of invalid) {
        assert.equal(await errorCode(session.request(method, params)), -32602, `${method} ${JSON.stringify(params)}`);
      }
      session.notify('vornelik/noSuchNotification', { any: 1 });
      session.notify('$/setTrace', { value: 'verbose' });
      session.notify('$/cancelRequest', { id: 12345 });
      session.notify('$/vornelik/whatever', null);
      // Still answering, and nothing was answered to the notifications.
      await session.open('file:///after.lua', 'x = 1\n');
      assert.equal(await session.shutdown(), 0);
      // A reply to a notification could only carry id null.
      assert.ok(!session.frames.messages.some((m) => !m.method && m.id === null), 'no reply to a notification');
      assertCleanOutput(session);
    } finally { session.kill(); }
  });

  await t.test('a request after shutdown: -32600, then exit: 0', async () => {
    const session = await ServerSession.start();
    try {
      await session.request('shutdown', null);
      assert.equal(await errorCode(session.request('textDocument/hover', hoverParams)), -32600);
      session.notify('exit', null);
      assert.equal(await session.finish(), 0);
      assertCleanOutput(session);
    } finally { session.kill(); }
  });
});

// Bodies no client library would send, framed by hand; the library's reader
// reads the answers and the frame checker the bytes.
function frame(body) {
  const bytes = Buffer.from(body, 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, 'ascii'), bytes]);
}

test('bodies that are not JSON-RPC get their error, with id null where none can be read', async () => {
  const session = await ServerSession.start();
  const cases = [
    { name: 'not JSON', body: '{"jsonrpc": "2.0", "id": 1, "method": ', code: -32700, ids: [null] },
    { name: 'not JSON, bytes that are not UTF-8', raw: Buffer.from([0xff, 0xfe, 0x7b]), code: -32700, ids: [null] },
    { name: 'a number', body: '42', code: -32600, ids: [null] },
    { name: 'a string', body: '"initialize"', code: -32600, ids: [null] },
    { name: 'a batch, which the protocol has not', body: '[{"jsonrpc":"2.0","id":3,"method":"shutdown"}]', code: -32600, ids: [null] },
    { name: 'a method that is not a string', body: '{"jsonrpc":"2.0","id":7,"method":5}', code: -32600, ids: [7, null] },
  ];
  try {
    for (const row of cases) {
      const before = session.frames.messages.length;
      const body = row.raw ? Buffer.concat([Buffer.from(`Content-Length: ${row.raw.length}\r\n\r\n`), row.raw]) : frame(row.body);
      session.process.stdin.write(body);
      // A request the library tracks comes after it, so its answer shows
      // that the server has read the bad one and is still there.
      await session.request('textDocument/hover', hoverParams).catch(() => {});
      const answers = session.frames.messages.slice(before).filter((m) => m.error && !('result' in m) && m.error.code === row.code);
      assert.equal(answers.length, 1, `${row.name}: one error ${row.code}, got ${JSON.stringify(session.frames.messages.slice(before))}`);
      assert.ok(row.ids.includes(answers[0].id), `${row.name}: id ${answers[0].id}`);
    }
    // A string id is as good as a number.
    const before = session.frames.messages.length;
    session.process.stdin.write(frame('{"jsonrpc":"2.0","id":"text-id","method":"vornelik/noSuchMethod"}'));
    await session.request('textDocument/hover', hoverParams).catch(() => {});
    const answer = session.frames.messages.slice(before).find((m) => m.id === 'text-id');
    assert.equal(answer?.error?.code, -32601);
    assert.equal(await session.shutdown(), 0);
    assertCleanOutput(session);
  } finally { session.kill(); }
});
