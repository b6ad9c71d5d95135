// The oracle: on every test script the filter accepts, the server's edits applied by VS Code's rules give the filter's output.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { TextDocument } = require('vscode-languageserver-textdocument');
const { ServerSession, runFilter, editsFor } = require('./ServerSession');

// A byte-order mark is text like any other here: kept, not swallowed.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// VORNELIK_LSP_SCRIPTS: folders of scripts; VORNELIK_LSP_SEEDS: folders of
// the Lua fuzz target's seeds, whose first byte chooses its settings (by
// default the project's own).
const OwnSeeds = path.resolve(__dirname, '../../../fuzz/corpus/lua_source');

function scripts() {
  const folders = (variable) => (process.env[variable] ?? (variable === 'VORNELIK_LSP_SEEDS' ? OwnSeeds : ''))
    .split(path.delimiter).filter(Boolean);
  const read = (folder, skip) => fs.readdirSync(folder).sort().map((name) => ({
    name: `${path.basename(folder)}/${name}`,
    bytes: fs.readFileSync(path.join(folder, name)).subarray(skip),
  }));
  const all = [...folders('VORNELIK_LSP_SCRIPTS').flatMap((f) => read(f, 0)), ...folders('VORNELIK_LSP_SEEDS').flatMap((f) => read(f, 1))];
  // An editor's text is Unicode: bytes that are not UTF-8 never reach a server.
  return all.flatMap((script) => {
    try {
      return [{ ...script, text: strictUtf8.decode(script.bytes) }];
    } catch {
      return [];
    }
  });
}

function filterOutput(args, bytes) {
  const result = runFilter(['--lua', '--from', 'utf-8', '--to', 'utf-8', ...args], bytes);
  return result.status === 0 ? result.stdout : null;
}

async function sourceAction(session, uri, text, kind) {
  const actions = await session.request('textDocument/codeAction',
    { textDocument: { uri }, range: session.wholeRange(text), context: { diagnostics: [], only: [kind] } });
  const matching = actions.filter((a) => a.kind === kind);
  assert.equal(matching.length, 1, `one ${kind} action`);
  return editsFor(matching[0].edit, uri);
}

function applied(text, edits) {
  const result = TextDocument.applyEdits(TextDocument.create('file:///x.lua', 'lua', 1, text), edits);
  return Buffer.from(result, 'utf8');
}

function assertSameBytes(actual, expected, what) {
  if (!actual.equals(expected)) {
    assert.equal(JSON.stringify(actual.toString('latin1')), JSON.stringify(expected.toString('latin1')), what);
  }
}

for (const strings of ['cp1251', 'utf-8']) {
  test(`fix all and decode all agree with --lua --strings ${strings}`, async (t) => {
    const session = await ServerSession.start({ initializationOptions: { strings } });
    let encoded = 0;
    let decoded = 0;
    try {
      for (const script of scripts()) {
        const expected = filterOutput(['--strings', strings], script.bytes);
        if (expected === null) continue;  // the filter refuses it: no oracle
        const uri = `file:///oracle/${encodeURIComponent(script.name)}.lua`;
        await session.open(uri, script.text);
        const what = `${script.name}, strings ${strings}: ${JSON.stringify(script.text).slice(0, 300)}`;
        assertSameBytes(applied(script.text, await sourceAction(session, uri, script.text, 'source.fixAll.vornelik')),
          expected, `fix all, ${what}`);
        const formatting = await session.request('textDocument/formatting',
          { textDocument: { uri }, options: { tabSize: 2, insertSpaces: true } });
        assertSameBytes(applied(script.text, formatting ?? []), expected, `formatting, ${what}`);
        ++encoded;
        const expectedDecoded = filterOutput(['--strings', strings, '--decode'], script.bytes);
        if (expectedDecoded !== null) {
          assertSameBytes(applied(script.text, await sourceAction(session, uri, script.text, 'source.vornelik.decodeAll')),
            expectedDecoded, `decode all, ${what}`);
          ++decoded;
        }
        await session.close(uri);
      }
      assert.ok(encoded > 0 && decoded > 0, 'some scripts were checked');
      t.diagnostic(`${encoded} scripts encoded and ${decoded} decoded with strings ${strings}`);
      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), []);
    } finally { session.kill(); }
  });
}
