// What an editor asks for: hover, inlay hints, code actions, formatting and willSaveWaitUntil.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { ServerSession, runFilter, editsFor } = require('./ServerSession');

const LuaEncode = ['--lua', '--from', 'utf-8', '--to', 'utf-8'];

// What --lua writes for the text, from the filter itself.
function filtered(text, extra = []) {
  const result = runFilter([...LuaEncode, ...extra], Buffer.from(text, 'utf8'));
  assert.equal(result.status, 0, `the filter accepts ${JSON.stringify(text)}: ${result.stderr}`);
  return result.stdout.toString('utf8');
}

function hoverContent(hover) {
  if (hover === null) return null;
  const contents = hover.contents;
  if (typeof contents === 'string') return { kind: 'plaintext', value: contents };
  if (Array.isArray(contents)) return { kind: 'markdown', value: contents.map((c) => (typeof c === 'string' ? c : c.value)).join('\n') };
  if (contents.kind) return contents;
  return { kind: 'markdown', value: contents.value };  // a MarkedString with its language
}

async function hoverAt(session, uri, text, piece, options = {}) {
  const at = text.indexOf(piece);
  assert.ok(at >= 0, `the text holds ${piece}`);
  return session.request('textDocument/hover',
    { textDocument: { uri }, position: session.positionAt(text, at + (options.into ?? 1)) });
}

for (const offered of [undefined, ['utf-8']]) {
  test(`hover shows what the host will see, client offering ${offered ?? 'nothing'}`, async (t) => {
    const uri = 'file:///conformance/hover.lua';
    const text = [
      'local greeting = "\\207\\240\\232\\226\\229\\242"',
      'raw = "Привет" -- привет',
      'lost = "\\152\\207"',
      'marks = "*_\\\\Я`"',
      'plain = "abc\\n"',
      'long = [==[',
      'Пока]==]',
      '',
    ].join('\n');
    const session = await ServerSession.start({ positionEncodings: offered });
    try {
      await session.open(uri, text);
      const rows = [
        { name: 'escapes decoded', at: '\\207\\240', shows: ['Привет'] },
        { name: 'raw text, with what --lua will write', at: '"Привет"', into: 3,
          shows: ['Привет', '\\207\\240\\232\\226\\229\\242'] },
        { name: 'a byte with no character keeps its escape', at: '"\\152', shows: ['\\152П'] },
        { name: 'Markdown marks and a backslash as they are', at: '*_', shows: ['*_\\Я`'] },
        { name: 'a long bracket', at: 'Пока', shows: ['Пока', '\\207\\238\\234\\224'] },
      ];
      for (const row of rows) {
        await t.test(row.name, async () => {
          const content = hoverContent(await hoverAt(session, uri, text, row.at, row));
          assert.ok(content, 'a hover');
          assert.equal(content.kind, 'markdown');
          assert.ok(/```/.test(content.value), `a fenced code block: ${content.value}`);
          for (const piece of row.shows) assert.ok(content.value.includes(piece), `shows ${piece}: ${content.value}`);
        });
      }
      for (const [name, at] of [['code', 'local'], ['a comment', 'привет'], ['an ASCII literal', 'abc']]) {
        await t.test(`no hover in ${name}`, async () => {
          assert.equal(await hoverAt(session, uri, text, at), null);
        });
      }
      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), [], 'every hover framed as valid UTF-8');
    } finally { session.kill(); }
  });
}

test('hover in UTF-8 strings, and as plain text for a client that takes only that', async (t) => {
  const uri = 'file:///conformance/hover-utf8.lua';
  const text = 's = "\\208\\159\\209\\128\\255\\208"\n';
  await t.test('UTF-8 strings: a byte outside any character keeps its escape', async () => {
    const session = await ServerSession.start({ initializationOptions: { strings: 'utf-8' } });
    try {
      await session.open(uri, text);
      const content = hoverContent(await hoverAt(session, uri, text, '\\208'));
      assert.ok(content.value.includes('Пр\\255\\208'), content.value);
      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), []);
    } finally { session.kill(); }
  });
  await t.test('plain text', async () => {
    const session = await ServerSession.start({ hoverFormats: ['plaintext'] });
    try {
      await session.open(uri, 's = "\\207\\240"\n');
      const content = hoverContent(await hoverAt(session, uri, 's = "\\207\\240"\n', '\\207'));
      assert.equal(content.kind, 'plaintext');
      assert.ok(content.value.includes('Пр') && !content.value.includes('```'), content.value);
    } finally { session.kill(); }
  });
});

function labelOf(hint) {
  return typeof hint.label === 'string' ? hint.label : hint.label.map((part) => part.value).join('');
}

test('inlay hints after each literal with escapes, cut after 40 characters', async () => {
  const uri = 'file:///conformance/hints.lua';
  const forty = 'Я'.repeat(40);
  const lines = [
    'a = "\\207\\240\\232\\226\\229\\242"',
    'b = "abc\\065" .. \'Привет\'',
    'c = "\\207" .. [[x]] .. "\\\\207"',
    `d = "${'\\223'.repeat(41)}"`,
    `e = '${'\\223'.repeat(40)}'`,
    '-- "\\207"',
  ];
  const text = lines.join('\r\n') + '\r\n';
  for (const offered of [undefined, ['utf-8']]) {
    const session = await ServerSession.start({ positionEncodings: offered });
    try {
      await session.open(uri, text);
      const hints = await session.request('textDocument/inlayHint', { textDocument: { uri }, range: session.wholeRange(text) });
      const shown = hints.map((h) => [session.offsetAt(text, h.position), labelOf(h)]);
      const expected = [
        { literal: '"\\207\\240\\232\\226\\229\\242"', shows: 'Привет' },
        { literal: '"\\207"', shows: 'П' },
        { literal: `"${'\\223'.repeat(41)}"`, shows: `${forty}…` },
        { literal: `'${'\\223'.repeat(40)}'`, shows: forty, whole: true },
      ];
      assert.equal(hints.length, expected.length, `one hint for each literal with escapes: ${JSON.stringify(shown)}`);
      expected.forEach((want, i) => {
        const end = text.indexOf(want.literal) + want.literal.length;
        assert.equal(shown[i][0], end, `${want.literal}: at the literal's end`);
        assert.ok(shown[i][1].includes(want.shows), `${want.literal}: ${shown[i][1]}`);
        if (want.whole) assert.ok(!shown[i][1].includes('…'), `forty characters are not cut: ${shown[i][1]}`);
      });
      assert.ok(!shown[2][1].includes(`${forty}Я`), 'the 41st character is cut');
      // Only the literals in a range.
      const start = text.indexOf('c = ');
      const some = await session.request('textDocument/inlayHint',
        { textDocument: { uri }, range: session.rangeOf(text, start, text.indexOf('d = ')) });
      assert.deepEqual(some.map(labelOf).map((l) => l.includes('П')), [true]);
      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), []);
    } finally { session.kill(); }
  }
});

// A document with a literal of every kind of action.
const ActionText = [
  'a = "Привет"',
  'b = "РџСЂРёРІРµС‚"',
  'c = "\\207\\240\\232\\226\\229\\242"',
  'd = "😀" .. "Я"',
  'e = [[',
  'Пока]] -- ж',
  '',
].join('\n');

function literalRange(session, text, literal) {
  const at = text.indexOf(literal);
  assert.ok(at >= 0, `the text holds ${literal}`);
  return session.rangeOf(text, at + 1, at + 1);  // the cursor just inside it
}

async function codeActions(session, uri, range, diagnostics, only) {
  const context = { diagnostics };
  if (only) context.only = only;
  const actions = await session.request('textDocument/codeAction', { textDocument: { uri }, range, context });
  for (const action of actions) {
    assert.ok(action.edit, `${action.title}: its edit inline`);
    assert.equal(action.command, undefined, `${action.title}: no command`);
  }
  return actions;
}

function diagnosticsAt(session, text, published, literal) {
  const at = text.indexOf(literal);
  return published.diagnostics.filter((d) => {
    const begin = session.offsetAt(text, d.range.start);
    return begin >= at && begin < at + literal.length;
  });
}

for (const offered of [undefined, ['utf-8']]) {
  test(`code actions, client offering ${offered ?? 'nothing'}`, async (t) => {
    const uri = 'file:///conformance/actions.lua';
    const text = ActionText;
    const session = await ServerSession.start({ positionEncodings: offered });
    const apply = (action) => session.applyEdits(text, editsFor(action.edit, uri));
    const replaced = (literal, by) => text.replace(literal, by);
    try {
      const published = await session.open(uri, text);

      await t.test('a needs-escape diagnostic: the quick fix first, no refactoring beside it', async () => {
        const diagnostics = diagnosticsAt(session, text, published, '"Привет"');
        assert.deepEqual(diagnostics.map((d) => d.code), ['needs-escape']);
        const actions = await codeActions(session, uri, diagnostics[0].range, diagnostics);
        assert.equal(actions[0].kind, 'quickfix');
        assert.equal(apply(actions[0]), replaced('"Привет"', '"\\207\\240\\232\\226\\229\\242"'));
        assert.ok(!actions.some((a) => a.kind === 'refactor.rewrite.vornelik.escape'), 'not the same edit twice');
        assert.deepEqual(actions.filter((a) => a.kind === 'quickfix').length, 1);
        // Keeping the literal as written: a quick fix of its own kind, the words at the end of its line.
        const keep = actions.filter((a) => a.kind === 'quickfix.vornelik.keep');
        assert.equal(keep.length, 1);
        assert.ok(apply(keep[0]).split(/\r?\n/).some((line) => line.includes('"Привет"') && line.endsWith(' -- vornelik: keep')));
      });

      await t.test('the same literal without its diagnostic: the refactoring', async () => {
        const actions = await codeActions(session, uri, literalRange(session, text, '"Привет"'), []);
        const escape = actions.filter((a) => a.kind === 'refactor.rewrite.vornelik.escape');
        assert.equal(escape.length, 1);
        assert.equal(apply(escape[0]), replaced('"Привет"', '"\\207\\240\\232\\226\\229\\242"'));
        assert.ok(!actions.some((a) => a.kind === 'quickfix'));
      });

      await t.test('UTF-8 read as windows-1251: the repair, preferred, then the escape', async () => {
        const literal = '"РџСЂРёРІРµС‚"';
        const diagnostics = diagnosticsAt(session, text, published, literal);
        assert.deepEqual(diagnostics.map((d) => d.code), ['wrong-encoding']);
        const fixes = (await codeActions(session, uri, diagnostics[0].range, diagnostics)).filter((a) => a.kind === 'quickfix');
        assert.equal(fixes.length, 2);
        assert.equal(fixes[0].isPreferred, true);
        assert.ok(!fixes[1].isPreferred);
        assert.equal(apply(fixes[0]), replaced(literal, '"Привет"'));
        assert.equal(apply(fixes[1]), replaced(literal, filtered(literal)));
      });

      await t.test('escapes: the decoding refactoring', async () => {
        const literal = '"\\207\\240\\232\\226\\229\\242"';
        const actions = await codeActions(session, uri, literalRange(session, text, literal), []);
        const decode = actions.filter((a) => a.kind === 'refactor.rewrite.vornelik.decode');
        assert.equal(decode.length, 1);
        assert.equal(apply(decode[0]), replaced(literal, '"Привет"'));
        assert.ok(!actions.some((a) => a.kind === 'refactor.rewrite.vornelik.escape'));
      });

      const fixAll = [
        ['a = "Привет"', 'a = "\\207\\240\\232\\226\\229\\242"'],
        ['b = "РџСЂРёРІРµС‚"', `b = ${filtered('"РџСЂРёРІРµС‚"')}`],
        ['"Я"', '"\\223"'],
        ['[[\nПока]]', filtered('[[\nПока]]')],
      ].reduce((t2, [from, to]) => t2.replace(from, to), text);
      const decodeAll = text.replace('"\\207\\240\\232\\226\\229\\242"', '"Привет"');

      await t.test('source actions: every literal but the faulty one, in small edits', async () => {
        const actions = await codeActions(session, uri, literalRange(session, text, 'a = '), []);
        const all = actions.filter((a) => a.kind === 'source.fixAll.vornelik');
        assert.equal(all.length, 1);
        const edits = editsFor(all[0].edit, uri);
        assert.equal(edits.length, 4, 'one edit for each literal changed');
        for (const edit of edits) {
          assert.match(session.textIn(text, edit.range), /^("[^"]*"|\[\[[^\]]*\]\])$/s, 'an edit spans one literal');
        }
        assert.equal(apply(all[0]), fixAll);
        const decode = actions.filter((a) => a.kind === 'source.vornelik.decodeAll');
        assert.equal(decode.length, 1);
        assert.equal(apply(decode[0]), decodeAll);
      });

      await t.test('only: the kind asked for and its children', async () => {
        const range = literalRange(session, text, '"Привет"');
        const needs = diagnosticsAt(session, text, published, '"Привет"');
        const rows = [
          { only: ['source.fixAll.vornelik'], kinds: ['source.fixAll.vornelik'] },
          { only: ['source.fixAll'], kinds: ['source.fixAll.vornelik'] },
          { only: ['source.vornelik.decodeAll'], kinds: ['source.vornelik.decodeAll'] },
          // The script holds a literal misread as windows-1251, which the file's repair puts right.
          { only: ['source'], kinds: ['source.fixAll.vornelik', 'source.vornelik.decodeAll', 'source.vornelik.repairEncoding'] },
          { only: ['quickfix'], kinds: ['quickfix', 'quickfix.vornelik.keep'] },
          { only: ['quickfix.vornelik.keep'], kinds: ['quickfix.vornelik.keep'] },
          { only: ['refactor'], diagnostics: [], kinds: ['refactor.rewrite.vornelik.escape', 'refactor.rewrite.vornelik.keep'] },
          { only: ['source.organizeImports'], kinds: [] },
        ];
        for (const row of rows) {
          const actions = await codeActions(session, uri, range, row.diagnostics ?? needs, row.only);
          assert.deepEqual(actions.map((a) => a.kind).sort(), row.kinds, `only ${row.only}`);
        }
      });

      await t.test('formatting: the fix-all edits; range formatting: those of literals it touches', async () => {
        const options = { tabSize: 4, insertSpaces: true };
        const all = await session.request('textDocument/formatting', { textDocument: { uri }, options });
        assert.equal(session.applyEdits(text, all), fixAll);
        const start = text.indexOf('Привет');
        const some = await session.request('textDocument/rangeFormatting',
          { textDocument: { uri }, options, range: session.rangeOf(text, start, start + 2) });
        assert.equal(session.applyEdits(text, some), replaced('"Привет"', '"\\207\\240\\232\\226\\229\\242"'));
        const none = await session.request('textDocument/rangeFormatting',
          { textDocument: { uri }, options, range: session.rangeOf(text, text.indexOf('c = '), text.indexOf('c = ') + 3) });
        assert.deepEqual(none ?? [], []);
      });

      await t.test('willSaveWaitUntil: nothing, until escapeOnSave', async () => {
        const params = { textDocument: { uri }, reason: 1 };
        assert.deepEqual(await session.request('textDocument/willSaveWaitUntil', params) ?? [], []);
        await session.nextDiagnostics(uri, () => session.configure({ escapeOnSave: true }));
        assert.equal(session.applyEdits(text, await session.request('textDocument/willSaveWaitUntil', params)), fixAll);
      });

      assert.equal(await session.shutdown(), 0);
      assert.deepEqual(session.frameProblems(), []);
    } finally { session.kill(); }
  });
}
