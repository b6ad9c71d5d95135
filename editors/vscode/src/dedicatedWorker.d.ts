// A dedicated worker's global scope, which the DOM's types (a window's) lack: what the server's worker uses of it,
// under the name vscode-jsonrpc's browser types give it. The WebWorker library would clash with the DOM's.
interface DedicatedWorkerGlobalScope {
    onmessage: ((event: MessageEvent) => void) | null;
    postMessage(message: unknown): void;
    close(): void;
}
