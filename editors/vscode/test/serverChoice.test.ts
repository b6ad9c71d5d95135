// The choice of server for each kind of system VS Code runs on, and for each setting.
import * as assert from 'node:assert/strict';
import { test } from 'node:test';
import * as fs from 'fs';
import * as path from 'path';
import { chooseServer, runsOnMusl } from '../src/serverChoice';

const extension = path.join(path.sep, 'ext');
const carried = (...parts: string[]): string => path.join(extension, 'server', ...parts);
const wasm = carried('wasm', 'bin', 'vornelik-encode');
const glibc = (platform: string, arch: string) => ({ platform, arch, musl: false });

test('auto takes the native server where one runs, the WebAssembly one elsewhere', () => {
    const cases: [ReturnType<typeof glibc>, string][] = [
        [glibc('linux', 'x64'), carried('linux-x64', 'vornelik-encode')],
        [{ platform: 'linux', arch: 'x64', musl: true }, wasm],
        [glibc('linux', 'arm64'), wasm],
        [glibc('linux', 'arm'), wasm],
        [glibc('win32', 'x64'), carried('win32-x64', 'vornelik-encode.exe')],
        [glibc('win32', 'ia32'), carried('win32-ia32', 'vornelik-encode.exe')],
        [glibc('win32', 'arm64'), wasm],
        [glibc('darwin', 'x64'), wasm],
        [glibc('darwin', 'arm64'), wasm],
        [glibc('freebsd', 'x64'), wasm],
    ];
    for (const [system, expected] of cases) {
        for (const setting of ['auto', 'something else']) {
            const server = chooseServer(setting, '', system, extension);
            assert.deepEqual([server.path, server.kind, server.configured],
                [expected, expected === wasm ? 'wasm' : 'native', false], `${setting} on ${JSON.stringify(system)}`);
        }
    }
});

test('native takes the carried program, under emulation on Windows on ARM, and names a system it has none for', () => {
    assert.equal(chooseServer('native', '', { platform: 'linux', arch: 'x64', musl: true }, extension).path,
        carried('linux-x64', 'vornelik-encode'));
    assert.equal(chooseServer('native', '', glibc('win32', 'arm64'), extension).path,
        carried('win32-x64', 'vornelik-encode.exe'));
    assert.deepEqual(chooseServer('native', '', glibc('darwin', 'arm64'), extension),
        { kind: 'native', path: '', configured: false, missingFor: 'darwin-arm64' });
});

test('wasm runs everywhere; serverPath names the program of either kind', () => {
    assert.deepEqual(chooseServer('wasm', '', glibc('linux', 'x64'), extension), { kind: 'wasm', path: wasm, configured: false });
    assert.deepEqual(chooseServer('wasm', ' /opt/vornelik/bin/vornelik-encode ', glibc('darwin', 'arm64'), extension),
        { kind: 'wasm', path: '/opt/vornelik/bin/vornelik-encode', configured: true });
    for (const setting of ['auto', 'native']) {
        assert.deepEqual(chooseServer(setting, '/usr/bin/vornelik-encode', glibc('darwin', 'arm64'), extension),
            { kind: 'native', path: '/usr/bin/vornelik-encode', configured: true });
    }
});

test('the C library is asked of Linux only; Debian\'s Node is built against glibc', () => {
    assert.equal(runsOnMusl('darwin'), false);
    assert.equal(runsOnMusl('win32'), false);
    if (fs.existsSync('/etc/debian_version')) assert.equal(runsOnMusl('linux'), false);
});
