// A private code-server on 127.0.0.1 and a headless Chromium showing it, for one test run.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

// Given every time, even to --install-extension: without its own --config,
// code-server writes a configuration with a password into the home folder.
function privateFolders(home) {
    return [
        '--config', path.join(home, 'config.yaml'),
        '--user-data-dir', path.join(home, 'data'),
        '--extensions-dir', path.join(home, 'extensions'),
    ];
}

// Settings of the machine scope (vornelik.serverPath) are read from the
// machine's settings, since code-server's window counts as a remote one.
export function writeUserSettings(home, settings, scope = 'User') {
    const folder = path.join(home, 'data', scope);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'settings.json'), JSON.stringify(settings, null, 2));
}

export function installExtension(program, home, vsix) {
    fs.writeFileSync(path.join(home, 'config.yaml'), 'bind-addr: 127.0.0.1:0\nauth: none\ncert: false\n');
    execFileSync(program, [...privateFolders(home), '--install-extension', vsix], { stdio: ['ignore', 'pipe', 'inherit'] });
}

// Starts code-server on a free port of 127.0.0.1 and resolves to its address.
export function startCodeServer(program, home, folder) {
    const child = spawn(program, [
        ...privateFolders(home),
        '--bind-addr', '127.0.0.1:0', '--auth', 'none',
        '--disable-telemetry', '--disable-update-check', '--disable-workspace-trust',
        '--disable-getting-started-override',
        folder,
    ], { stdio: ['ignore', 'pipe', 'pipe'] });
    const log = fs.createWriteStream(path.join(home, 'code-server.log'));
    child.stderr.pipe(log);
    return new Promise((resolve, reject) => {
        let seen = '';
        const timer = setTimeout(() => reject(new Error(`code-server did not start; its log: ${home}/code-server.log`)), 60000);
        child.stdout.on('data', (chunk) => {
            log.write(chunk);
            seen += chunk.toString();
            const found = /HTTP server listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(seen);
            if (found) {
                clearTimeout(timer);
                resolve({ url: found[1], stop: () => child.kill('SIGTERM') });
            }
        });
        child.once('exit', (code) => reject(new Error(`code-server ended with ${code}; its log: ${home}/code-server.log`)));
    });
}

// The network is closed here and root needs --no-sandbox; the rest keeps
// Chromium from reaching out or keeping state between runs.
export async function startBrowser(home) {
    const browser = await chromium.launchPersistentContext(path.join(home, 'chromium'), {
        executablePath: process.env.VORNELIK_CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        viewport: { width: 1400, height: 900 },
        args: [
            '--no-sandbox', '--disable-background-networking', '--disable-component-update',
            '--disable-sync', '--no-first-run', '--disable-gpu', '--disable-quic',
        ],
    });
    return browser;
}
