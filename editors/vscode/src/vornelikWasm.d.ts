// The part of the WebAssembly module's host (wasm/lib/Vornelik.js, which the extension carries in
// server/wasm/lib and the worker's bundle takes from there) that the worker runs.
declare module 'vornelik-wasm' {
    export interface Made {
        notes: string;
        done: boolean;
        exitStatus: number;
    }

    export interface ServerRun {
        // sink: given the output as a view of the module's memory, valid only until it returns.
        feed(bytes: Uint8Array, sink: (output: Uint8Array) => void): Made;
        close(): void;
    }

    export interface Vornelik {
        languageServer(): ServerRun;
    }

    export function load(): Promise<Vornelik>;
}
