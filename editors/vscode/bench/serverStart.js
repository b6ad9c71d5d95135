// The start of each server as the language client makes it (the native program
// spawned, the WebAssembly host forked on this Node), timed to the answer to
// initialize, then its memory and its CPU time over ten idle seconds. Linux
// only (it reads /proc). Run from a staged extension (build-vsix/vornelik):
//   node bench/serverStart.js native server/linux-x64/vornelik-encode
//   node bench/serverStart.js wasm server/wasm/bin/vornelik-encode
'use strict';
const cp = require('child_process');
const fs = require('fs');

const [kind, program] = process.argv.slice(2);
if (program === undefined || !['native', 'wasm'].includes(kind)) {
    console.error('usage: node serverStart.js native|wasm PROGRAM');
    process.exit(2);
}
const Runs = 10;

function message(body) {
    const bytes = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...body }));
    return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`), bytes]);
}

function start() {
    return new Promise((resolve) => {
        const started = process.hrtime.bigint();
        const child = kind === 'wasm'
            ? cp.fork(program, ['--lsp', '--stdio', `--clientProcessId=${process.pid}`], { silent: true, execArgv: [] })
            : cp.spawn(program, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'] });
        let seen = '';
        child.stdout.on('data', (chunk) => {
            seen += chunk;
            if (seen.includes('"id":1')) resolve({ child, ms: Number(process.hrtime.bigint() - started) / 1e6 });
        });
        child.stdin.write(message({ id: 1, method: 'initialize', params: { processId: process.pid, rootUri: null, capabilities: {} } }));
    });
}

// User and system time in milliseconds (the kernel counts in hundredths of a second here).
function cpuMs(pid) {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) * 10;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

(async () => {
    const times = [];
    for (let run = 0; run < Runs; ++run) {
        const { child, ms } = await start();
        times.push(ms);
        child.kill();
    }
    times.sort((a, b) => a - b);
    const { child } = await start();
    child.stdin.write(message({ method: 'initialized', params: {} }));
    await sleep(500);
    const before = cpuMs(child.pid);
    await sleep(10000);
    const idle = cpuMs(child.pid) - before;
    const rss = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${child.pid}/status`, 'utf8'))[1]);
    child.kill();
    console.log(`${kind}: start to the answer to initialize ${times[Runs / 2].toFixed(0)} ms median ` +
        `(${times[0].toFixed(0)}..${times[Runs - 1].toFixed(0)}), RSS ${(rss / 1024).toFixed(0)} MB, ` +
        `CPU over 10 s idle ${idle} ms`);
})();
