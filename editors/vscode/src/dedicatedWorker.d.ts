// A dedicated worker's global scope, which the DOM's types (a window's) lack and vscode-jsonrpc's browser
// types name. The WebWorker library would clash with the DOM's; nothing here uses more of it.
interface DedicatedWorkerGlobalScope {
    onmessage: ((event: MessageEvent) => void) | null;
    postMessage(message: unknown): void;
    close(): void;
}
