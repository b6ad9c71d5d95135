// FrameChecker: reads everything a server writes and proves it is framed UTF-8 JSON-RPC, byte for byte.
'use strict';

// A byte-order mark is text like any other here: kept, not swallowed.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// Watching the raw bytes, beside the client library that reads the same
// stream, catches what a tolerant reader would forgive: a Content-Length one
// off, a stray log line, invalid UTF-8.
class FrameChecker {
  constructor() {
    this.pending = Buffer.alloc(0);
    this.messages = [];
    this.faults = [];
  }

  push(chunk) {
    this.pending = Buffer.concat([this.pending, chunk]);
    for (;;) {
      const headerEnd = this.pending.indexOf('\r\n\r\n');
      if (headerEnd < 0) break;
      const header = this.pending.subarray(0, headerEnd).toString('latin1');
      const length = this.contentLength(header);
      if (length === undefined) {
        this.pending = Buffer.alloc(0);  // nothing after a bad header can be trusted
        return;
      }
      const bodyStart = headerEnd + 4;
      if (this.pending.length < bodyStart + length) break;
      this.checkBody(this.pending.subarray(bodyStart, bodyStart + length));
      this.pending = this.pending.subarray(bodyStart + length);
    }
  }

  contentLength(header) {
    let length;
    for (const field of header.split('\r\n')) {
      const match = /^([A-Za-z-]+): (.*)$/.exec(field);
      if (!match) {
        this.faults.push(`not a header field: ${JSON.stringify(field)}`);
        return undefined;
      }
      if (match[1].toLowerCase() === 'content-length') {
        if (!/^[0-9]+$/.test(match[2])) {
          this.faults.push(`Content-Length is not a number: ${JSON.stringify(match[2])}`);
          return undefined;
        }
        length = Number(match[2]);
      }
    }
    if (length === undefined) this.faults.push(`no Content-Length in ${JSON.stringify(header)}`);
    return length;
  }

  checkBody(body) {
    let text;
    try {
      text = strictUtf8.decode(body);
    } catch {
      this.faults.push(`a body that is not UTF-8: ${body.toString('hex').slice(0, 200)}`);
      return;
    }
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      // A Content-Length too short or too long cuts or swallows JSON.
      this.faults.push(`a body that is not one JSON value (wrong Content-Length?): ${text.slice(0, 200)}`);
      return;
    }
    if (message === null || typeof message !== 'object' || message.jsonrpc !== '2.0') {
      this.faults.push(`not a JSON-RPC 2.0 message: ${text.slice(0, 200)}`);
      return;
    }
    this.messages.push(message);
  }

  // Faults, and bytes left over that no frame holds.
  problems() {
    const left = this.pending.length ? [`bytes outside any frame: ${JSON.stringify(this.pending.toString('latin1').slice(0, 200))}`] : [];
    return [...this.faults, ...left];
  }
}

module.exports = { FrameChecker };
