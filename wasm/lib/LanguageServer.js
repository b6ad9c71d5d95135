// LanguageServer: standard input and output to the module's language server, the way editors start it.
'use strict';

// Serves until the server ends or standard input does; resolves to the exit
// status (0 only after shutdown). The framing and what is logged are the
// server's own; here bytes only move, each message as soon as it is made.
function serve(vornelik) {
  vornelik.seeHostFiles();
  const run = vornelik.languageServer();
  return new Promise((resolve) => {
    let ended = false;
    const end = (made) => {
      if (ended) return;
      ended = true;
      process.stdin.off('data', onData);
      process.stdin.off('end', onEnd);
      process.stdin.destroy();
      const status = made.exitStatus;
      run.close();
      // Whatever is still on its way to the client goes out before the status is given.
      process.stdout.write('', () => resolve(status));
    };
    const pass = (made) => {
      if (made.notes) process.stderr.write(made.notes);
      if (made.output.length > 0) process.stdout.write(made.output);
      if (made.done) end(made);
    };
    const onData = (chunk) => pass(run.feed(chunk));
    const onEnd = () => {
      const made = run.finish();
      pass(made);
      end(made);
    };
    process.stdin.on('data', onData);
    process.stdin.on('end', onEnd);
    process.stdin.on('error', (error) => {
      process.stderr.write(`vornelik-encode: standard input: ${error.message}\n`);
      onEnd();
    });
    process.stdout.on('error', () => {
      process.stderr.write('vornelik-encode: standard output was closed; the client has gone\n');
      end(run.made(0));
    });
  });
}

module.exports = { serve };
