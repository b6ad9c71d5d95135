// Positions: LSP line and column in any of its three encodings, to and from offsets in a JS string.
'use strict';

// LSP ends a line at \r\n, \r or \n; Lua's \n\r is two breaks here.
function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === '\r' && text[i + 1] === '\n') ++i;
    if (c === '\r' || c === '\n') starts.push(i + 1);
  }
  return starts;
}

// How many columns one JS character (one or two UTF-16 units) takes.
function width(codePoint, encoding) {
  if (encoding === 'utf-16') return codePoint > 0xFFFF ? 2 : 1;
  if (encoding === 'utf-32') return 1;
  if (encoding === 'utf-8') return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  throw new Error(`unknown position encoding ${encoding}`);
}

function lineEnd(text, starts, line) {
  if (line + 1 >= starts.length) return text.length;
  let end = starts[line + 1];
  if (text[end - 1] === '\n') --end;
  if (text[end - 1] === '\r') --end;
  return end;
}

function positionAt(text, offset, encoding) {
  const starts = lineStarts(text);
  let line = 0;
  while (line + 1 < starts.length && starts[line + 1] <= offset) ++line;
  let character = 0;
  for (let i = starts[line]; i < offset;) {
    const codePoint = text.codePointAt(i);
    character += width(codePoint, encoding);
    i += codePoint > 0xFFFF ? 2 : 1;
  }
  return { line, character };
}

// Strict: a position past its line's end or inside a character is a fault of
// the sender, not something to clamp.
function offsetAt(text, position, encoding) {
  const starts = lineStarts(text);
  if (position.line >= starts.length) throw new Error(`line ${position.line} is past the end`);
  const end = lineEnd(text, starts, position.line);
  let i = starts[position.line];
  let character = 0;
  while (character < position.character) {
    if (i >= end) throw new Error(`column ${position.character} is past the end of line ${position.line}`);
    const codePoint = text.codePointAt(i);
    character += width(codePoint, encoding);
    i += codePoint > 0xFFFF ? 2 : 1;
  }
  if (character !== position.character) {
    throw new Error(`column ${position.character} of line ${position.line} is inside a character`);
  }
  return i;
}

function rangeOf(text, begin, end, encoding) {
  return { start: positionAt(text, begin, encoding), end: positionAt(text, end, encoding) };
}

function textIn(text, range, encoding) {
  return text.slice(offsetAt(text, range.start, encoding), offsetAt(text, range.end, encoding));
}

// Edits applied as an editor does: each range read in the original text,
// and none may overlap another.
function applyEdits(text, edits, encoding) {
  const spans = edits.map((edit) => ({
    begin: offsetAt(text, edit.range.start, encoding),
    end: offsetAt(text, edit.range.end, encoding),
    newText: edit.newText,
  }));
  spans.sort((a, b) => a.begin - b.begin);
  let result = '';
  let at = 0;
  for (const span of spans) {
    if (span.begin < at) throw new Error('edits overlap');
    result += text.slice(at, span.begin) + span.newText;
    at = span.end;
  }
  return result + text.slice(at);
}

module.exports = { positionAt, offsetAt, rangeOf, textIn, applyEdits };
