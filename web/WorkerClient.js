// WorkerClient: a worker made from the program's source inside the page, and its answers as promises.

// A page opened from disk may not start a worker from a file, so the
// worker's source travels in the page and starts from a Blob of it.
const WorkerSource = new Blob([document.getElementById('worker-source').textContent], { type: 'text/javascript' });
const WorkerUrl = URL.createObjectURL(WorkerSource);

class WorkerClient {
  constructor() {
    this.worker = new Worker(WorkerUrl);
    this.pending = new Map();
    this.nextId = 1;
    this.worker.onmessage = (event) => this.received(event.data);
    // A worker that cannot start answers every request with why.
    this.worker.onerror = (event) => {
      for (const [id] of this.pending) this.received({ id, ok: false, message: `the program did not start: ${event.message}` });
    };
  }

  // run: what the worker is to do (see worker.js); bytes, where the run
  // takes them, are moved, not copied, so the caller gives them up.
  // onProgress(fraction, pass).
  request(run, bytes, options = {}, onProgress = () => {}) {
    const id = this.nextId++;
    return new Promise((resolve) => {
      this.pending.set(id, { resolve, onProgress });
      this.worker.postMessage({ id, run, bytes, ...options }, bytes ? [bytes.buffer] : []);
    });
  }

  received(message) {
    const waiting = this.pending.get(message.id);
    if (!waiting) return;
    if ('progress' in message) {
      waiting.onProgress(message.progress, message.pass);
      return;
    }
    this.pending.delete(message.id);
    waiting.resolve(message);
  }
}
