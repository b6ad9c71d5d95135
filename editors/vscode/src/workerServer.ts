// The language server as a worker runs it: each message the client posts fed to the module's server, each
// message it answers posted back, and a server that cannot run telling every request why.
import type { ServerRun, Vornelik } from 'vornelik-wasm';
import { frame, Unframer } from './messageFrames';

// What this needs of a dedicated worker's global scope.
export interface Scope {
    onmessage: ((event: { data: unknown }) => void) | null;
    postMessage(message: unknown): void;
    close(): void;
}

// MessageType.Error and MessageType.Log of window/logMessage; JSON-RPC's InternalError.
const ErrorMessage = 1;
const LogMessage = 4;
const InternalError = -32603;

export function serveInWorker(scope: Scope, loading: Promise<Vornelik>): void {
    const log = (type: number, message: string) =>
        scope.postMessage({ jsonrpc: '2.0', method: 'window/logMessage', params: { type, message } });

    // The client may speak before the module has compiled: its first messages wait.
    const waiting: unknown[] = [];
    let deliver = (message: unknown): void => {
        waiting.push(message);
    };
    scope.onmessage = (event) => deliver(event.data);
    const switchTo = (next: (message: unknown) => void) => {
        deliver = next;
        for (const message of waiting.splice(0)) deliver(message);
    };

    // A module that cannot load (a browser that forbids WebAssembly) or a server that has
    // stopped (out of memory) answers each request with why: the editor tells the user,
    // where it would wait for an answer for ever.
    const refuse = (reason: string) => {
        log(ErrorMessage, reason);
        switchTo((message) => {
            const { id, method } = message as { id?: unknown; method?: unknown };
            if (id !== undefined && method !== undefined) {
                scope.postMessage({ jsonrpc: '2.0', id, error: { code: InternalError, message: reason } });
            }
        });
    };

    const serve = (server: ServerRun) => {
        const answers = new Unframer((message) => scope.postMessage(message));
        const output = (bytes: Uint8Array) => answers.add(bytes);
        switchTo((message) => {
            let made;
            try {
                made = server.feed(frame(message), output);
            } catch (error) {
                refuse(`vornelik-encode: ${(error as Error).message}`);
                deliver(message);  // refused too: it may be a request
                return;
            }
            // What the native server writes to standard error goes to the client's log here.
            if (made.notes !== '') log(LogMessage, made.notes.trimEnd());
            if (made.done) {
                server.close();
                scope.close();
            }
        });
    };

    loading.then((vornelik) => serve(vornelik.languageServer()),
        (error: Error) => refuse(`vornelik-encode: the WebAssembly module did not load: ${error.message}`));
}
