// The language server in a browser's worker, over the WebAssembly module bundled into this one file.
// There is no file system here: the server has the documents' text alone.
import { load } from 'vornelik-wasm';
import { Scope, serveInWorker } from './workerServer';

serveInWorker(self as unknown as Scope, load());
