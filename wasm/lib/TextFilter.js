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

// Standard output, written as the host can take it: a write the stream
// cannot take at once waits until it has drained, so memory stays bounded.
class StandardOutput {
  async write(bytes) {
    if (bytes.length > 0 && !process.stdout.write(bytes)) await new Promise((resolve) => process.stdout.once('drain', resolve));
  }
  commit() {}
  abandon() {}
}

// -o FILE: a file beside it, put in its place only when everything succeeded.
class ReplacingFile {
  constructor(target) {
    this.target = target;
    this.temporary = path.join(path.dirname(target), `.${path.basename(target)}.${process.pid}.tmp`);
    try {
      this.fd = fs.openSync(this.temporary, 'wx', 0o644);
    } catch (error) {
      throw new FileFault(reason(target, error));
    }
  }
  async write(bytes) {
    for (let done = 0; done < bytes.length; ) done += fs.writeSync(this.fd, bytes, done);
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

async function writeMade(made, output) {
  if (made.notes) process.stderr.write(made.notes);
  await output.write(made.output);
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
    for (const read of filePieces(fd, name)) {
      const made = run.feedRead(PieceSize, read);
      if (made === null) break;
      await writeMade(made, output);
    }
    await writeMade(run.finish(), output);
  } finally {
    run.close();
    fs.closeSync(fd);
  }
}

// Standard input, judged as it comes (even where it is a file, as natively).
async function filterStandardInput(vornelik, options, output) {
  const run = vornelik.textFilter({ ...options, name: '<stdin>', canReadTwice: false });
  try {
    for await (const chunk of process.stdin) {
      for (let at = 0; at < chunk.length; at += PieceSize) await writeMade(run.feed(chunk.subarray(at, at + PieceSize)), output);
    }
    await writeMade(run.finish(), output);
  } catch (error) {
    if (error instanceof VornelikError || error instanceof FileFault) throw error;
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
    output = outputPath === undefined ? new StandardOutput() : new ReplacingFile(outputPath);
    for (const input of inputs.length > 0 ? inputs : ['-']) {
      if (input === '-') await filterStandardInput(vornelik, options, output);
      else await filterFile(vornelik, options, input, output);
    }
  } catch (error) {
    if (!(error instanceof VornelikError || error instanceof FileFault)) throw error;
    if (error instanceof VornelikError) await writeMade(error, output);
    output?.abandon();
    complain(error.message);
    return 1;
  }
  output.commit();
  return 0;
}

module.exports = { filterText };
