// NodeSystem: what the module's program asks of the system, answered with Node's own synchronous calls.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const nodePath = require('node:path');
const { toModule, toHost } = require('./HostPaths.js');

// A descriptor left non-blocking by whoever shares it (a pipe from a Node
// parent) says EAGAIN where a blocking one would wait: wait a little, as
// the call would have, and ask again; longer each time, up to a fiftieth
// of a second, so that a server with nothing to read sleeps.
const pause = new Int32Array(new SharedArrayBuffer(4));

function again(call) {
  for (let wait = 1; ; wait = Math.min(wait * 2, 20)) {
    try {
      return call();
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
      Atomics.wait(pause, 0, 0, wait);
    }
  }
}

const decoder = new TextDecoder();

// Every call is synchronous and gives views of the module's memory that are
// valid only while it runs; a failure throws Node's error, whose code the
// module turns into its own error number.
class NodeSystem {
  constructor(platform = process.platform) {
    this.platform = platform;
    this.positions = new Map();  // a file opened to be read: where its next read starts
    this.replacing = new Map();  // a file written beside its target: the two paths
    this.scratch = new Map();  // a scratch file still named on disk: its folder
    this.removingScratchAtExit = false;
  }

  // Paths come as the module's bytes: on POSIX the bytes are the name, on
  // Windows UTF-8 of the name in the module's spelling.
  hostPath(bytes) {
    if (this.platform !== 'win32') return Buffer.from(bytes);
    return toHost(decoder.decode(bytes), this.platform);
  }

  currentFolder() {
    return toModule(process.cwd(), this.platform);
  }

  open(path) {
    const fd = fs.openSync(this.hostPath(path), 'r');
    this.positions.set(fd, 0);
    return fd;
  }

  read(fd, view) {
    const count = fs.readSync(fd, view, 0, view.length, this.positions.get(fd));
    this.positions.set(fd, this.positions.get(fd) + count);
    return count;
  }

  rewind(fd) {
    this.positions.set(fd, 0);
  }

  isRegular(fd) {
    return fs.fstatSync(fd).isFile();
  }

  close(fd) {
    this.positions.delete(fd);
    try {
      fs.closeSync(fd);
    } finally {
      this.removeScratch(fd);
    }
  }

  // A file of our own for what must be read twice: in a folder only we can
  // enter (mkdtemp makes it so), made new there (an O_EXCL open, mode 0600),
  // and gone from the disk once it is open where the system lets an open
  // file go (POSIX), so that no end of the process, a signal's or a fault's,
  // leaves it behind; elsewhere (Windows) it goes when closed, or else when
  // the process ends.
  scratchOpen() {
    const folder = fs.mkdtempSync(nodePath.join(os.tmpdir(), 'vornelik-'));
    const file = nodePath.join(folder, 'input');
    let fd;
    try {
      fd = fs.openSync(file, fs.constants.O_RDWR | fs.constants.O_CREAT | fs.constants.O_EXCL, 0o600);
    } catch (error) {
      fs.rmSync(folder, { recursive: true, force: true });
      throw error;
    }
    this.positions.set(fd, 0);
    if (this.platform === 'win32') {
      this.scratch.set(fd, folder);
      if (!this.removingScratchAtExit) process.on('exit', () => this.removeAllScratch());
      this.removingScratchAtExit = true;
    } else {
      fs.rmSync(folder, { recursive: true, force: true });
    }
    this.ignoreFileSizeLimit();
    return fd;
  }

  removeScratch(fd) {
    const folder = this.scratch.get(fd);
    if (folder === undefined) return;
    this.scratch.delete(fd);
    fs.rmSync(folder, { recursive: true, force: true });
  }

  // At exit, the scratch files still open: each closed first, as Windows removes no open file.
  removeAllScratch() {
    for (const fd of [...this.scratch.keys()]) {
      try {
        fs.closeSync(fd);
      } catch {
        // closed already: only the name is left to remove
      }
      try {
        this.removeScratch(fd);
      } catch {
        // nothing more can be done as the process ends
      }
    }
  }

  readStandardInput(view) {
    return again(() => {
      try {
        return fs.readSync(0, view, 0, view.length, null);
      } catch (error) {
        if (error.code === 'EOF') return 0;  // Windows: the other end of the pipe has closed
        throw error;
      }
    });
  }

  // Standard output or error (1, 2), or a file written beside its target: all of it.
  write(fd, view) {
    for (let done = 0; done < view.length; ) done += again(() => fs.writeSync(fd, view, done, view.length - done));
  }

  // Node ignores the signal until a listener has come and gone; where there
  // is no such signal, status 1.
  endForBrokenPipe() {
    if (this.platform !== 'win32') {
      const listener = () => {};
      process.on('SIGPIPE', listener);
      process.off('SIGPIPE', listener);
      process.kill(process.pid, 'SIGPIPE');
    }
    process.exit(1);
  }

  isFolder(path) {
    return fs.statSync(this.hostPath(path), { throwIfNoEntry: false })?.isDirectory() ?? false;
  }

  isFile(path) {
    return fs.statSync(this.hostPath(path), { throwIfNoEntry: false })?.isFile() ?? false;
  }

  isSymbolicLink(path) {
    return fs.lstatSync(this.hostPath(path), { throwIfNoEntry: false })?.isSymbolicLink() ?? false;
  }

  // Time of change in microseconds, and size; zeros where it cannot be looked at.
  stamp(path) {
    const status = fs.statSync(this.hostPath(path), { throwIfNoEntry: false });
    return status ? [Math.round(status.mtimeMs * 1000), status.size] : [0, 0];
  }

  // Each entry's name (bytes where the system names them so) and kind:
  // f a file, d a folder, l a symbolic link, o anything else.
  list(path) {
    const encoding = this.platform === 'win32' ? 'utf8' : 'buffer';
    return fs.readdirSync(this.hostPath(path), { withFileTypes: true, encoding }).map((entry) => ({
      name: typeof entry.name === 'string' ? new TextEncoder().encode(toModule(entry.name, this.platform)) : entry.name,
      kind: entry.isSymbolicLink() ? 'l' : entry.isDirectory() ? 'd' : entry.isFile() ? 'f' : 'o',
    }));
  }

  // A new file beside the one the path leads to through its links (as the
  // shell's > writes through a link), made only by us.
  replaceOpen(path) {
    const target = this.throughLinks(this.hostPath(path));
    const folder = nodePath.dirname(target.toString());
    const name = nodePath.basename(target.toString());
    for (let attempt = 0; ; ++attempt) {
      const temporary = nodePath.join(folder, `.${name}.${process.pid}-${Math.random().toString(36).slice(2, 8)}`);
      try {
        // As mkstemp makes it; the target's own mode is given on commit.
        const fd = fs.openSync(temporary, 'wx', 0o600);
        this.replacing.set(fd, { temporary, target });
        this.ignoreFileSizeLimit();
        return fd;
      } catch (error) {
        if (error.code !== 'EEXIST' || attempt > 100) throw error;
      }
    }
  }

  // An existing file keeps its mode; a new one gets what the umask allows, as if created directly.
  // A commit that fails leaves the temporary file for replaceDiscard.
  replaceCommit(fd) {
    const { temporary, target } = this.replacing.get(fd);
    const existing = fs.statSync(target, { throwIfNoEntry: false });
    fs.fchmodSync(fd, existing ? existing.mode & 0o7777 : 0o666 & ~process.umask());
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    this.replacing.set(fd, { temporary, target, closed: true });
    fs.renameSync(temporary, target);
    this.replacing.delete(fd);
  }

  replaceDiscard(fd) {
    const replacing = this.replacing.get(fd);
    if (!replacing) return;
    this.replacing.delete(fd);
    try {
      if (!replacing.closed) fs.closeSync(fd);
    } finally {
      fs.rmSync(replacing.temporary, { force: true });
    }
  }

  throughLinks(path) {
    let target = path;
    for (let hops = 0; hops < 40; ++hops) {
      const status = fs.lstatSync(target, { throwIfNoEntry: false });
      if (!status || !status.isSymbolicLink()) return target;
      const named = fs.readlinkSync(target);
      target = nodePath.isAbsolute(named) ? named : nodePath.join(nodePath.dirname(target.toString()), named);
    }
    throw Object.assign(new Error('too many levels of symbolic links'), { code: 'ELOOP' });
  }

  // A file size limit (ulimit -f) would end the process by its signal
  // part-way; heard instead, the write fails with EFBIG and is told.
  ignoreFileSizeLimit() {
    if (this.platform !== 'win32' && process.listenerCount('SIGXFSZ') === 0) process.on('SIGXFSZ', () => {});
  }
}

module.exports = { NodeSystem };
