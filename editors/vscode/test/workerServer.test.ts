// The server as its worker runs it, message by message: over the module the extension carries, and over
// a module that cannot load or a server that stops, which must answer rather than leave the editor waiting.
import * as assert from 'node:assert/strict';
import { test } from 'node:test';
import * as fs from 'fs';
import * as path from 'path';
import type { ServerRun, Vornelik } from 'vornelik-wasm';
import { Scope, serveInWorker } from '../src/workerServer';

// The module's host as scripts/vsix.sh lays it out in the extension (this file runs from out/test).
const carried = path.join(__dirname, '..', '..', 'server', 'wasm', 'lib', 'Vornelik.js');

class FakeScope implements Scope {
    onmessage: ((event: { data: unknown }) => void) | null = null;
    posted: Record<string, unknown>[] = [];
    closed = false;
    postMessage(message: unknown): void { this.posted.push(message as Record<string, unknown>); }
    close(): void { this.closed = true; }
    send(message: unknown): void { this.onmessage?.({ data: message }); }
}

const initialize = { jsonrpc: '2.0', id: 1, method: 'initialize', params: { processId: null, rootUri: null, capabilities: {} } };
const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

test('messages posted before the module has loaded are answered in order, and exit ends the worker',
    { skip: !fs.existsSync(carried) && `no module at ${carried} (scripts/vsix.sh puts it there)` }, async () => {
        // eslint-disable-next-line @typescript-eslint/no-require-imports
        const { load } = require(carried) as { load: () => Promise<Vornelik> };
        const scope = new FakeScope();
        serveInWorker(scope, load());
        const uri = 'untitled:Untitled-1';
        scope.send(initialize);
        scope.send({ jsonrpc: '2.0', method: 'initialized', params: {} });
        scope.send({ jsonrpc: '2.0', method: 'textDocument/didOpen',
            params: { textDocument: { uri, languageId: 'lua', version: 1, text: 'local farewell = "Пока"\n' } } });
        scope.send({ jsonrpc: '2.0', id: 2, method: 'textDocument/hover',
            params: { textDocument: { uri }, position: { line: 0, character: 19 } } });
        scope.send({ jsonrpc: '2.0', id: 3, method: 'shutdown' });
        assert.equal(scope.posted.length, 0, 'nothing answered before the module has loaded');
        await load();
        await settled();
        scope.send({ jsonrpc: '2.0', method: 'exit' });

        const byId = (id: number) => scope.posted.find((message) => message.id === id) as { result: Record<string, unknown> };
        assert.ok(byId(1).result.capabilities);
        const diagnostics = scope.posted.find((message) => message.method === 'textDocument/publishDiagnostics') as
            { params: { uri: string; diagnostics: { code: string }[] } };
        assert.equal(diagnostics.params.uri, uri);
        assert.deepEqual(diagnostics.params.diagnostics.map((d) => d.code), ['needs-escape']);
        assert.match(JSON.stringify(byId(2).result), /Пока/);
        assert.equal(byId(3).result, null);
        assert.deepEqual(scope.posted.map((message) => message.id ?? message.method),
            [1, 'textDocument/publishDiagnostics', 2, 3], 'in the order asked');
        assert.ok(scope.closed);
    });

test('a module that cannot load answers each request with why, and passes notifications by', async () => {
    const scope = new FakeScope();
    serveInWorker(scope, Promise.reject(new Error('WebAssembly is not allowed here')));
    scope.send(initialize);
    await settled();
    scope.send({ jsonrpc: '2.0', method: 'initialized', params: {} });
    scope.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
    const reason = 'vornelik-encode: the WebAssembly module did not load: WebAssembly is not allowed here';
    assert.deepEqual(scope.posted, [
        { jsonrpc: '2.0', method: 'window/logMessage', params: { type: 1, message: reason } },
        { jsonrpc: '2.0', id: 1, error: { code: -32603, message: reason } },
        { jsonrpc: '2.0', id: 2, error: { code: -32603, message: reason } },
    ]);
});

test('a server that stops on a fault is told once, and every request after it is refused', async () => {
    const scope = new FakeScope();
    let fed = 0;
    const failing: ServerRun = {
        feed: () => {
            ++fed;
            throw new Error('out of memory');
        },
        close: () => {},
    };
    serveInWorker(scope, Promise.resolve({ languageServer: () => failing }));
    await settled();
    scope.send(initialize);
    scope.send({ jsonrpc: '2.0', id: 2, method: 'shutdown' });
    assert.equal(fed, 1, 'a spent server is fed nothing more');
    assert.deepEqual(scope.posted.map((message) => message.id ?? message.method), ['window/logMessage', 1, 2]);
    assert.match(JSON.stringify(scope.posted[1]), /vornelik-encode: out of memory/);
});
