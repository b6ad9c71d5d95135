// Documents and diagnostics: every code in each position encoding, changes, closing, settings.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { ServerSession } = require('./ServerSession');

const Severity = { Error: 1, Warning: 2 };

// Each expected diagnostic names the text its range covers exactly (`covers`)
// or a text its range lies within (`within`, for a place the issue leaves
// open); `nth` picks a later occurrence of that text.
const Rows = [
  { name: 'a Russian literal', text: 'local s = "Привет"\n',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"Привет"' }] },
  { name: 'a long bracket, its brackets included', text: 'print([[\nГотово!]])\n',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '[[\nГотово!]]' }] },
  { name: 'single quotes and a level-2 bracket', text: "a = 'Я' .. [==[ё]]]==]\n",
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: "'Я'" },
      { code: 'needs-escape', severity: Severity.Warning, covers: '[==[ё]]]==]' }] },
  { name: 'escapes, ASCII and comments are quiet', text: 's = "\\207\\240" -- Привет\n--[[ Пока ]] t = \'ok\' .. [[x]]\n', expect: [] },
  { name: 'no form in windows-1251: only the character, with its code point',
    text: 's = "a😀b"\n',
    expect: [{ code: 'no-form', severity: Severity.Error, covers: '😀', message: 'U+1F600' }] },
  { name: 'U+FFFD in a literal', text: 's = "a\uFFFDb"\n',
    expect: [{ code: 'wrong-encoding', severity: Severity.Error, covers: '\uFFFD' }] },
  { name: 'U+FFFD in a comment', text: '-- a\uFFFDb\nx = 1\n',
    expect: [{ code: 'wrong-encoding', severity: Severity.Error, covers: '\uFFFD' }] },
  { name: 'UTF-8 read as windows-1251', text: 's = "РџСЂРёРІРµС‚, world"\n',
    expect: [{ code: 'wrong-encoding', severity: Severity.Warning, covers: '"РџСЂРёРІРµС‚, world"' }] },
  { name: 'windows-1251 bytes that are not UTF-8 are plain Russian', text: 's = "Рыба"\n',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"Рыба"' }] },
  { name: 'Cyrillic in code', text: 'local Ж = 1\n',
    expect: [{ code: 'code-non-ascii', severity: Severity.Warning, covers: 'Ж', message: 'U+0416' }] },
  { name: 'an unfinished string hides nothing after its line', text: 's = "abc\nt = "Я"\n',
    expect: [{ code: 'syntax', severity: Severity.Error, within: 's = "abc\n' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '"Я"' }] },
  { name: 'an escape over 255', text: 's = "Ж\\256" .. "Я"\n',
    expect: [{ code: 'syntax', severity: Severity.Error, within: '"Ж\\256"' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '"Я"' }] },
  { name: 'an unfinished long bracket', text: 's = "Я"\nt = [==[abc]]\n',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"Я"' },
      { code: 'syntax', severity: Severity.Error, within: '[==[abc]]\n' }] },
  { name: 'every kind of line end, LF CR being two here',
    text: 'a = "Я"\r\nb = "😀"\rc = "Ж"\n\rd = "ё"\ne = 1 -- ж\r\n\r\nf = [[\r\nЮ]]',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"Я"' },
      { code: 'no-form', severity: Severity.Error, covers: '😀' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '"Ж"' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '"ё"' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '[[\r\nЮ]]' }] },
  { name: 'columns after characters of every width', text: 'x = "ё😀中" .. "Я" -- 😀\n',
    expect: [{ code: 'no-form', severity: Severity.Error, covers: '😀' },
      { code: 'no-form', severity: Severity.Error, covers: '中' },
      { code: 'needs-escape', severity: Severity.Warning, covers: '"Я"' }] },
  { name: 'UTF-8 strings: an emoji is escaped, not missing', settings: { strings: 'utf-8' }, text: 's = "a😀b"\n',
    expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"a😀b"' }] },
];

function span(text, piece, nth = 0) {
  let at = -1;
  for (let i = 0; i <= nth; ++i) {
    at = text.indexOf(piece, at + 1);
    assert.ok(at >= 0, `the text holds ${JSON.stringify(piece)}`);
  }
  return { begin: at, end: at + piece.length };
}

// The published diagnostics against the expected ones, as a set: each
// expected one matched once, and nothing else.
function assertDiagnostics(session, text, published, expected, name) {
  const diagnostics = published.diagnostics.map((d) => {
    assert.equal(d.source, 'vornelik', `${name}: source`);
    return { ...d, begin: session.offsetAt(text, d.range.start), end: session.offsetAt(text, d.range.end) };
  });
  const shown = () => JSON.stringify(diagnostics.map((d) => [d.code, d.severity, text.slice(d.begin, d.end), d.message]));
  const unmatched = [...diagnostics];
  for (const want of expected) {
    const place = span(text, want.covers ?? want.within, want.nth);
    const index = unmatched.findIndex((d) => d.code === want.code && d.severity === want.severity &&
      (want.covers !== undefined ? d.begin === place.begin && d.end === place.end
        : d.begin >= place.begin && d.end <= place.end));
    assert.ok(index >= 0, `${name}: ${want.code} at ${JSON.stringify(want.covers ?? want.within)}; published ${shown()}`);
    if (want.message) assert.ok(unmatched[index].message.includes(want.message), `${name}: message names ${want.message}`);
    unmatched.splice(index, 1);
  }
  assert.deepEqual(unmatched.map((d) => d.code), [], `${name}: nothing else; published ${shown()}`);
}

function uriOf(name) {
  return `file:///conformance/${encodeURIComponent(name.replace(/\W+/g, '-'))}.lua`;
}

// Each offered set of encodings, and what the server may answer to it.
const Encodings = [
  { offered: undefined, allowed: ['utf-16'] },
  { offered: ['utf-8'], allowed: ['utf-8', 'utf-16'] },
  { offered: ['utf-32', 'utf-16'], allowed: ['utf-32', 'utf-16'] },
];

for (const { offered, allowed } of Encodings) {
  test(`every diagnostic where it belongs, client offering ${offered ?? 'nothing'}`, async (t) => {
    const groups = new Map();
    for (const row of Rows) {
      const key = JSON.stringify(row.settings ?? null);
      groups.set(key, [...(groups.get(key) ?? []), row]);
    }
    for (const [key, rows] of groups) {
      const settings = JSON.parse(key);
      const session = await ServerSession.start({ positionEncodings: offered, initializationOptions: settings ?? undefined });
      try {
        assert.ok(allowed.includes(session.encoding), `${session.encoding} is one of ${allowed}`);
        for (const row of rows) {
          await t.test(row.name, async () => {
            const published = await session.open(uriOf(row.name), row.text);
            assertDiagnostics(session, row.text, published, row.expect, `${row.name} (${session.encoding})`);
          });
        }
        assert.equal(await session.shutdown(), 0);
        assert.deepEqual(session.frameProblems(), []);
      } finally { session.kill(); }
    }
  });
}

test('a client that offers UTF-8 and UTF-32 gets one of them, so both encodings are exercised', async () => {
  const session = await ServerSession.start({ positionEncodings: ['utf-8', 'utf-32'] });
  try {
    assert.ok(['utf-8', 'utf-32'].includes(session.encoding), `chosen: ${session.encoding}`);
    assert.equal(session.capabilities.positionEncoding, session.encoding);
  } finally { session.kill(); }
});

// A change as the server asked for it: a range in its encoding, or the whole text.
function change(session, text, begin, end, newText) {
  const after = text.slice(0, begin) + newText + text.slice(end);
  const incremental = session.capabilities.textDocumentSync.change === 2;
  return {
    after,
    changes: incremental ? [{ range: session.rangeOf(text, begin, end), text: newText }] : [{ text: after }],
  };
}

for (const offered of [undefined, ['utf-8']]) {
  test(`changes, saving and closing, client offering ${offered ?? 'nothing'}`, async () => {
    const session = await ServerSession.start({ positionEncodings: offered });
    const uri = 'file:///conformance/changes.lua';
    try {
      let text = 'x = "ab" -- 😀\n';
      assert.deepEqual((await session.open(uri, text)).diagnostics, []);
      const steps = [
        { name: 'a letter typed into the literal', at: () => text.indexOf('b'), length: 1, insert: 'Я',
          expect: [{ code: 'needs-escape', severity: Severity.Warning, covers: '"aЯ"' }] },
        { name: 'a line above, with Cyrillic in code and CR LF', at: () => 0, length: 0, insert: 'Ж = 1\r\n',
          expect: [{ code: 'code-non-ascii', severity: Severity.Warning, covers: 'Ж' },
            { code: 'needs-escape', severity: Severity.Warning, covers: '"aЯ"' }] },
        { name: 'the letter replaced by its escape', at: () => text.indexOf('Я'), length: 1, insert: '\\223',
          expect: [{ code: 'code-non-ascii', severity: Severity.Warning, covers: 'Ж' }] },
      ];
      let version = 1;
      for (const step of steps) {
        const begin = step.at();
        const { after, changes } = change(session, text, begin, begin + step.length, step.insert);
        const published = await session.nextDiagnostics(uri, () => session.notify('textDocument/didChange',
          { textDocument: { uri, version: ++version }, contentChanges: changes }));
        text = after;
        assertDiagnostics(session, text, published, step.expect, step.name);
      }
      // Two changes in one notification, as a multi-cursor edit sends them:
      // the second's place is read in the text the first has made.
      {
        const first = change(session, text, text.indexOf('\\223'), text.indexOf('\\223') + 4, 'Ё');
        const second = change(session, first.after, 0, 0, '-- ё\r');
        const both = session.capabilities.textDocumentSync.change === 2
          ? [...first.changes, ...second.changes] : second.changes;
        const published = await session.nextDiagnostics(uri, () => session.notify('textDocument/didChange',
          { textDocument: { uri, version: ++version }, contentChanges: both }));
        text = second.after;
        assertDiagnostics(session, text, published, [{ code: 'code-non-ascii', severity: Severity.Warning, covers: 'Ж' },
          { code: 'needs-escape', severity: Severity.Warning, covers: '"aЁ"' }], 'two changes at once');
      }
      session.notify('textDocument/didSave', { textDocument: { uri } });
      const hover = await session.request('textDocument/hover',
        { textDocument: { uri }, position: session.positionAt(text, text.indexOf('Ё')) });
      assert.ok(JSON.stringify(hover).includes('\\168'), 'the document is still the edited text after a save');
      assert.deepEqual((await session.close(uri)).diagnostics, [], 'closing publishes an empty list');
      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), []);
    } finally { session.kill(); }
  });
}

test("the editor's text is the truth: the file on disk is never read", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-lsp-'));
  const file = path.join(folder, 'on-disk.lua');
  fs.writeFileSync(file, 's = "Привет"\nlocal Ж = 1\n');
  const uri = pathToFileURL(file).href;
  const session = await ServerSession.start();
  try {
    assert.deepEqual((await session.open(uri, 's = "ok"\n')).diagnostics, []);
    session.notify('textDocument/didSave', { textDocument: { uri } });
    session.notify('textDocument/willSave', { textDocument: { uri }, reason: 1 });
    const edits = await session.request('textDocument/formatting',
      { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } });
    assert.deepEqual(edits ?? [], []);
    assert.equal(await session.shutdown(), 0);
  } finally {
    session.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('settings: defaults, initialization options, and a change re-publishing every open document', async (t) => {
  const emoji = 's = "😀"\n';
  const missing = [{ code: 'no-form', severity: Severity.Error, covers: '😀' }];
  const escaped = [{ code: 'needs-escape', severity: Severity.Warning, covers: '"😀"' }];
  const starts = [
    { name: 'no options at all', options: {}, expect: missing },
    { name: 'null options', options: { initializationOptions: null }, expect: missing },
    { name: 'strings utf-8', options: { initializationOptions: { strings: 'utf-8' } }, expect: escaped },
    { name: 'strings cp1251', options: { initializationOptions: { strings: 'cp1251' } }, expect: missing },
    { name: 'only escapeOnSave: strings keeps its default', options: { initializationOptions: { escapeOnSave: true } }, expect: missing },
  ];
  for (const start of starts) {
    await t.test(start.name, async () => {
      const session = await ServerSession.start(start.options);
      try {
        assertDiagnostics(session, emoji, await session.open('file:///conformance/emoji.lua', emoji), start.expect, start.name);
      } finally { session.kill(); }
    });
  }

  for (const configuration of [true, false]) {
    await t.test(`didChangeConfiguration, workspace/configuration ${configuration ? 'offered' : 'not offered'}`, async () => {
      const session = await ServerSession.start({ configuration });
      const uris = ['file:///conformance/one.lua', 'file:///conformance/two.lua'];
      try {
        for (const uri of uris) assertDiagnostics(session, emoji, await session.open(uri, emoji), missing, uri);
        const changes = [
          { settings: { strings: 'utf-8' }, expect: escaped },
          { settings: { escapeOnSave: false }, expect: missing },  // strings left out: back to its default
          { settings: { strings: 'utf-8', escapeOnSave: true }, expect: escaped },
        ];
        for (const { settings, expect } of changes) {
          const published = uris.map((uri) => session.nextDiagnostics(uri, () => {}));
          session.configure(settings);
          const all = await Promise.all(published);
          all.forEach((p, i) => assertDiagnostics(session, emoji, p, expect, `${uris[i]} after ${JSON.stringify(settings)}`));
        }
        assert.equal(await session.shutdown(), 0);
        assert.deepEqual(session.frameProblems(), []);
      } finally { session.kill(); }
    });
  }
});

// An editor keeps the hints it was given until the text changes: after a change of settings
// (which may read every escape anew) a client that can be told so is asked to fetch them again.
test('a change of settings asks a client that refreshes inlay hints for them again, and only such a client', async (t) => {
  const escapes = 's = "\\208\\159\\209\\128\\208\\184"\n';  // При as UTF-8 bytes
  for (const refresh of [true, false]) {
    await t.test(`refresh ${refresh ? 'offered' : 'not offered'}`, async () => {
      const session = await ServerSession.start({ inlayHintRefresh: refresh });
      const uri = 'file:///conformance/hints.lua';
      try {
        await session.open(uri, escapes);
        const hint = async () => (await session.request('textDocument/inlayHint', { textDocument: { uri },
          range: session.wholeRange(escapes) })).map((h) => (typeof h.label === 'string' ? h.label : h.label.map((p) => p.value).join('')));
        const before = await hint();
        await session.nextDiagnostics(uri, () => session.configure({ strings: 'utf-8' }));
        // The refresh goes out with the diagnostics, before the server reads anything more.
        await session.request('textDocument/hover', { textDocument: { uri }, position: { line: 0, character: 6 } });
        assert.equal(session.inlayHintRefreshes, refresh ? 1 : 0);
        const after = await hint();
        assert.notDeepEqual(after, before, 'the hints read the escapes by the new setting');
        assert.ok(after.some((label) => label.includes('При')), JSON.stringify(after));
        assert.equal(await session.shutdown(), 0);
      } finally { session.kill(); }
    });
  }
});

// The protocol reads a column past its line's end as the line's end; an
// editor sends such positions after a line has shrunk.
test('positions past the end of a line or of the document are no error', async () => {
  const uri = 'file:///conformance/past.lua';
  const text = 's = "Я"\nt = 1';
  const session = await ServerSession.start();
  try {
    await session.open(uri, text);
    const places = [{ line: 0, character: 999 }, { line: 1, character: 999 }, { line: 7, character: 0 }];
    for (const position of places) {
      await session.request('textDocument/hover', { textDocument: { uri }, position });
      const range = { start: { line: 0, character: 0 }, end: position };
      const actions = await session.request('textDocument/codeAction', { textDocument: { uri }, range, context: { diagnostics: [] } });
      assert.ok(actions.some((a) => a.kind === 'source.fixAll.vornelik'), JSON.stringify(position));
      await session.request('textDocument/inlayHint', { textDocument: { uri }, range });
    }
    assert.equal(await session.shutdown(), 0);
  } finally { session.kill(); }
});
