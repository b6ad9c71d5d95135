// The language server in a browser's worker: the WebAssembly module fed each message the client posts, and each
// message it answers posted back. There is no file system here: the server has the documents' text alone.
import { load, ServerRun } from 'vornelik-wasm';
import { frame, Unframer } from './messageFrames';

const scope = self as unknown as DedicatedWorkerGlobalScope;

// MessageType.Error and MessageType.Log of window/logMessage.
const ErrorMessage = 1;
const LogMessage = 4;

function log(type: number, message: string): void {
    scope.postMessage({ jsonrpc: '2.0', method: 'window/logMessage', params: { type, message } });
}

// The client may speak before the module has compiled: its first messages wait.
const waiting: unknown[] = [];
let deliver = (message: unknown): void => {
    waiting.push(message);
};
scope.onmessage = (event) => deliver(event.data);

function serve(server: ServerRun): void {
    const answers = new Unframer((message) => scope.postMessage(message));
    const output = (bytes: Uint8Array) => answers.add(bytes);
    deliver = (message) => {
        let made;
        try {
            made = server.feed(frame(message), output);
        } catch (error) {
            // A fault of the server (out of memory) ends it, as it would end the native one.
            log(ErrorMessage, `vornelik-encode: ${(error as Error).message}`);
            scope.close();
            throw error;
        }
        // What the native server writes to standard error, the client's log here.
        if (made.notes !== '') log(LogMessage, made.notes.trimEnd());
        if (made.done) {
            server.close();
            scope.close();
        }
    };
    for (const message of waiting.splice(0)) deliver(message);
}

load().then((vornelik) => serve(vornelik.languageServer()), (error: Error) => {
    log(ErrorMessage, `vornelik-encode: the WebAssembly module did not load: ${error.message}`);
    scope.close();
});
