// The protocol's framing, between the messages a browser's client posts as objects and the bytes the server reads and writes.
// The server frames its own messages (a header, a blank line, the JSON); a
// worker has only objects to pass on, so its host frames and unframes them.

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const HeaderEnd = encoder.encode('\r\n\r\n');

// A message as the server reads it from a client.
export function frame(message: unknown): Uint8Array {
    const body = encoder.encode(JSON.stringify(message));
    const header = encoder.encode(`Content-Length: ${body.length}\r\n\r\n`);
    const bytes = new Uint8Array(header.length + body.length);
    bytes.set(header);
    bytes.set(body, header.length);
    return bytes;
}

// The server's bytes, cut anywhere, to each whole message they hold, in order.
export class Unframer {
    private held = new Uint8Array(0);

    constructor(private readonly deliver: (message: unknown) => void) {}

    // bytes may be a view that is valid only during the call: it is copied.
    add(bytes: Uint8Array): void {
        const joined = new Uint8Array(this.held.length + bytes.length);
        joined.set(this.held);
        joined.set(bytes, this.held.length);
        let at = 0;
        for (;;) {
            const headerEnd = indexOf(joined, HeaderEnd, at);
            if (headerEnd < 0) break;
            const length = contentLength(decoder.decode(joined.subarray(at, headerEnd)));
            const bodyAt = headerEnd + HeaderEnd.length;
            if (joined.length - bodyAt < length) break;
            this.deliver(JSON.parse(decoder.decode(joined.subarray(bodyAt, bodyAt + length))));
            at = bodyAt + length;
        }
        this.held = joined.slice(at);
    }
}

// The header's Content-Length; a header without one is the server's fault, not a message to skip.
function contentLength(header: string): number {
    for (const line of header.split('\r\n')) {
        const found = /^content-length:\s*(\d+)\s*$/i.exec(line);
        if (found) return Number(found[1]);
    }
    throw new Error(`a message header without Content-Length: ${JSON.stringify(header)}`);
}

function indexOf(bytes: Uint8Array, sought: Uint8Array, from: number): number {
    for (let at = from; at + sought.length <= bytes.length; ++at) {
        let same = true;
        for (let i = 0; i < sought.length && same; ++i) same = bytes[at + i] === sought[i];
        if (same) return at;
    }
    return -1;
}
