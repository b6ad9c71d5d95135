// The framing between a browser client's message objects and the server's bytes, however the bytes are cut.
import * as assert from 'node:assert/strict';
import { test } from 'node:test';
import { frame, Unframer } from '../src/messageFrames';

const encoder = new TextEncoder();
const messages = [
    { jsonrpc: '2.0', id: 1, result: { capabilities: {} } },
    // Content-Length counts bytes: Cyrillic takes two each, and the escapes are text like any other.
    { jsonrpc: '2.0', method: 'textDocument/publishDiagnostics', params: { message: 'Привет, "\\207\\240"' } },
    { jsonrpc: '2.0', id: 2, result: null },
];

function unframe(pieces: Uint8Array[]): unknown[] {
    const delivered: unknown[] = [];
    const unframer = new Unframer((message) => delivered.push(message));
    for (const piece of pieces) unframer.add(piece);
    return delivered;
}

function joined(parts: Uint8Array[]): Uint8Array {
    const all = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
    let at = 0;
    for (const part of parts) {
        all.set(part, at);
        at += part.length;
    }
    return all;
}

test('framed messages read back whole and in order, cut at any size', () => {
    const bytes = joined(messages.map(frame));
    for (const size of [1, 2, 3, 7, 64, bytes.length]) {
        const pieces = [];
        for (let at = 0; at < bytes.length; at += size) pieces.push(bytes.slice(at, at + size));
        assert.deepEqual(unframe(pieces), messages, `cut every ${size} bytes`);
    }
});

test('a piece is copied, so a view the module reuses after the call does not change what is held', () => {
    const bytes = frame(messages[1]);
    const view = new Uint8Array(bytes.length);
    const delivered: unknown[] = [];
    const unframer = new Unframer((message) => delivered.push(message));
    const half = bytes.length >> 1;
    view.set(bytes.subarray(0, half));
    unframer.add(view.subarray(0, half));
    view.fill(0);
    view.set(bytes.subarray(half));
    unframer.add(view.subarray(0, bytes.length - half));
    assert.deepEqual(delivered, [messages[1]]);
});

test('other header fields are allowed; a header without Content-Length is an error, not a message skipped', () => {
    const body = JSON.stringify(messages[0]);
    const typed = encoder.encode(`Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-length: ${body.length}\r\n\r\n${body}`);
    assert.deepEqual(unframe([typed]), [messages[0]]);
    assert.throws(() => unframe([encoder.encode(`Content-Type: x\r\n\r\n${body}`)]), /without Content-Length/);
});
