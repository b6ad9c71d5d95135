// MemorySystem: the system a library call runs the program over: one input held in memory, the outputs gathered, nothing else there.
'use strict';

// No Node module here: a page and a worker run the library too.

const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

function fault(code) {
  return Object.assign(new Error(code), { code });
}

// The input is a file of that name in the current folder, "/", and also
// standard input, so that either reads it; there is no other file, no
// project file among them, and nothing can be written but the two streams.
class MemorySystem {
  constructor(name, bytes) {
    this.name = name;
    this.bytes = bytes;
    this.positions = new Map();
    this.standardInputAt = 0;
    this.output = [];
    this.error = [];
  }

  isInput(path) {
    const name = decoder.decode(path);
    return name === this.name || name === `/${this.name}`;
  }

  currentFolder() {
    return '/';
  }

  open(path) {
    if (!this.isInput(path)) throw fault('ENOENT');
    const fd = 3 + this.positions.size;
    this.positions.set(fd, 0);
    return fd;
  }

  read(fd, view) {
    const at = this.positions.get(fd);
    const count = Math.min(view.length, this.bytes.length - at);
    view.set(this.bytes.subarray(at, at + count));
    this.positions.set(fd, at + count);
    return count;
  }

  rewind(fd) {
    this.positions.set(fd, 0);
  }

  isRegular() {
    return true;
  }

  close(fd) {
    this.positions.delete(fd);
  }

  // None: a page has no files, and the input is in memory already.
  scratchOpen() {
    return null;
  }

  readStandardInput(view) {
    const count = Math.min(view.length, this.bytes.length - this.standardInputAt);
    view.set(this.bytes.subarray(this.standardInputAt, this.standardInputAt + count));
    this.standardInputAt += count;
    return count;
  }

  // The view is the module's memory, valid only during the call: copied.
  write(fd, view) {
    if (fd !== 1 && fd !== 2) throw fault('EBADF');
    (fd === 1 ? this.output : this.error).push(view.slice());
  }

  endForBrokenPipe() {
    throw fault('EPIPE');  // a pipe never breaks here
  }

  isFolder(path) {
    return decoder.decode(path) === '/';
  }

  isFile(path) {
    return this.isInput(path);
  }

  isSymbolicLink() {
    return false;
  }

  stamp(path) {
    return this.isInput(path) ? [0, this.bytes.length] : [0, 0];
  }

  list() {
    throw fault('ENOENT');
  }

  replaceOpen() {
    throw fault('EROFS');
  }

  replaceCommit() {
    throw fault('EBADF');
  }

  replaceDiscard() {}

  // What the program wrote to standard output, as one piece.
  standardOutput() {
    return joined(this.output);
  }

  standardError() {
    return decoder.decode(joined(this.error));
  }
}

function joined(pieces) {
  const whole = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    whole.set(piece, at);
    at += piece.length;
  }
  return whole;
}

module.exports = { MemorySystem };
