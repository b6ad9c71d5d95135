// TextFilter: the text mode's inputs, files or standard input, through the module's filter to one output, piece by piece.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { VornelikError } = require('./Vornelik.js');

// As the native program reads: large enough that calls cost little.
const PieceSize = 64 * 1024;

// The C library's words for what a file's opening or reading fails with, so
// that a message reads as the native program's does.
const SystemReasons = {
  ENOENT: 'No such file or directory',
  EACCES: 'Permission denied',
  EPERM: 'Operation not permitted',
  EISDIR: 'Is a directory',
  ENOTDIR: 'Not a directory',
  ELOOP: 'Too many levels of symbolic links',
  ENAMETOOLONG: 'File name too long',
  EMFILE: 'Too many open files',
  EIO: 'Input/output error',
  ENOSPC: 'No space left on device',
  EROFS: 'Read-only file system',
};

class FileFault extends Error {}

function reason(name, error) {
  return `${name}: ${SystemReasons[error.code] ?? error.message}`;
}

class OutputFault extends Error {}

// A filter whose reader has gone ends quietly by the signal, as the native
// program does and a pipeline expects; Node ignores it until a listener has
// come and gone. Where there is no such signal, status 1.
function endForBrokenPipe() {
  if (process.platform !== 'win32') {
    const listener = () => {};
    process.on('SIGPIPE', listener);
    process.off('SIGPIPE', listener);
    process.kill(process.pid, 'SIGPIPE');
  }
  process.exit(1);
}

// Where the output goes, written straight from the module's memory: take()
// is given a view valid only while it runs. A descriptor that cannot take
// it all at once (a pipe left non-blocking) gets the rest through Node's own
// stream, and settle() waits until that has drained, so memory stays bounded.
class DescriptorOutput {
  constructor(fd, name) {
    this.fd = fd;
    this.name = name;
    this.pending = null;
  }
  take(view) {
    if (this.pending) {
      this.pending.push(Buffer.from(view));
      return;
    }
    for (let done = 0; done < view.length; ) {
      try {
        done += fs.writeSync(this.fd, view, done);
      } catch (error) {
        if (error.code !== 'EAGAIN' || this.fd !== 1) this.fail(error);
        this.pending = [Buffer.from(view.subarray(done))];
        return;
      }
    }
  }
  async settle() {
    if (!this.pending) return;
    const pieces = this.pending;
    this.pending = null;
    await new Promise((resolve, reject) => {
      process.stdout.once('error', reject);
      for (const piece of pieces) process.stdout.write(piece);
      process.stdout.write('', () => {
        process.stdout.off('error', reject);
        resolve();
      });
    }).catch((error) => this.fail(error));
  }
  fail(error) {
    if (error.code === 'EPIPE') endForBrokenPipe();
    throw new OutputFault(reason(this.name, error));
  }
  commit() {}
  abandon() {}
}

// -o FILE: a file beside it, put in its place only when everything succeeded.
class ReplacingFile extends DescriptorOutput {
  constructor(target) {
    const temporary = path.join(path.dirname(target), `.${path.basename(target)}.${process.pid}.tmp`);
    let fd;
    try {
      fd = fs.openSync(temporary, 'wx', 0o644);
    } catch (error) {
      throw new OutputFault(reason(target, error));
    }
    super(fd, target);
    this.target = target;
    this.temporary = temporary;
  }
  commit() {
    fs.closeSync(this.fd);
    try {
      fs.chmodSync(this.temporary, fs.statSync(this.target).mode & 0o7777);
    } catch {
      // A new file keeps the mode it was made with.
    }
    fs.renameSync(this.temporary, this.target);
  }
  abandon() {
    fs.closeSync(this.fd);
    fs.rmSync(this.temporary, { force: true });
  }
}

// The pieces of a file from its start, read straight into the module.
function* filePieces(fd, name) {
  let position = 0;
  for (;;) {
    let count;
    yield (view) => {
      try {
        count = fs.readSync(fd, view, 0, view.length, position);
      } catch (error) {
        throw new FileFault(reason(name, error));
      }
      position += count;
      return count;
    };
    if (count === 0) return;
  }
}

// After each call: its notes to standard error, and the output settled.
async function settle(made, output) {
  if (made.notes) process.stderr.write(made.notes);
  await output.settle();
}

// A file: judged whole first where the run asks, then converted from its start.
async function filterFile(vornelik, options, name, output) {
  let fd;
  try {
    fd = fs.openSync(name, 'r');
  } catch (error) {
    throw new FileFault(reason(name, error));
  }
  const run = vornelik.textFilter({ ...options, name, canReadTwice: fs.fstatSync(fd).isFile() });
  try {
    if (run.surveysFirst()) {
      const piece = Buffer.allocUnsafe(PieceSize);
      for (let position = 0; ; ) {
        let count;
        try {
          count = fs.readSync(fd, piece, 0, PieceSize, position);
        } catch (error) {
          throw new FileFault(reason(name, error));
        }
        position += count;
        if (!run.survey(piece.subarray(0, count)) || count < PieceSize) break;
      }
    }
    const take = (view) => output.take(view);
    for (const read of filePieces(fd, name)) {
      const made = run.feedRead(PieceSize, read, take);
      if (made === null) break;
      await settle(made, output);
    }
    await settle(run.finish(take), output);
  } finally {
    run.close();
    fs.closeSync(fd);
  }
}

// Standard input, judged as it comes (even where it is a file, as natively),
// read straight into the module while the descriptor lets itself be read
// so; one left non-blocking is read through Node's own stream instead.
async function filterStandardInput(vornelik, options, output) {
  const run = vornelik.textFilter({ ...options, name: '<stdin>', canReadTwice: false });
  const take = (view) => output.take(view);
  try {
    let direct = true;
    while (direct) {
      const made = run.feedRead(PieceSize, (view) => {
        try {
          return fs.readSync(0, view, 0, view.length, null);
        } catch (error) {
          if (error.code === 'EOF') return 0;  // Windows: the other end of the pipe has closed
          if (error.code !== 'EAGAIN') throw error;
          direct = false;
          return 0;
        }
      }, take);
      if (made === null) break;
      await settle(made, output);
    }
    if (!direct) {
      for await (const chunk of process.stdin) {
        for (let at = 0; at < chunk.length; at += PieceSize) await settle(run.feed(chunk.subarray(at, at + PieceSize), take), output);
      }
    }
    await settle(run.finish(take), output);
  } catch (error) {
    if (error instanceof VornelikError || error instanceof FileFault || error instanceof OutputFault) throw error;
    throw new FileFault(reason('<stdin>', error));
  } finally {
    run.close();
  }
}

// Each input on its own, the results one after another; returns the exit
// status after saying what failed.
async function filterText(vornelik, options, inputs, outputPath, complain) {
  let output;
  try {
    output = outputPath === undefined ? new DescriptorOutput(1, 'standard output') : new ReplacingFile(outputPath);
    for (const input of inputs.length > 0 ? inputs : ['-']) {
      if (input === '-') await filterStandardInput(vornelik, options, output);
      else await filterFile(vornelik, options, input, output);
    }
  } catch (error) {
    if (!(error instanceof VornelikError || error instanceof FileFault || error instanceof OutputFault)) throw error;
    if (error instanceof VornelikError) await settle(error, output);
    output?.abandon();
    complain(error.message);
    return 1;
  }
  output.commit();
  return 0;
}

module.exports = { filterText };
