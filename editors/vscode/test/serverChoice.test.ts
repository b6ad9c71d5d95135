// The choice of server for each kind of system VS Code runs on, and for each setting.
import * as assert from 'node:assert/strict';
import { test } from 'node:test';
import * as fs from 'fs';
import * as path from 'path';
import { chooseServer, glibcVersion, System } from '../src/serverChoice';

const extension = path.join(path.sep, 'ext');
const carried = (...parts: string[]): string => path.join(extension, 'server', ...parts);
const wasm = carried('wasm', 'bin', 'vornelik-encode');
const on = (platform: string, arch: string, glibc?: string): System => ({ platform, arch, glibc });
const linux = (glibc?: string): System => on('linux', 'x64', glibc);

test('auto takes the native server where one runs, the WebAssembly one elsewhere', () => {
    const linuxNative = carried('linux-x64', 'vornelik-encode');
    const cases: [System, string][] = [
        [linux('2.36'), linuxNative],
        [linux('2.39'), linuxNative],
        [linux('3.0'), linuxNative],
        [linux('2.35'), wasm],  // Ubuntu 22.04: older than the program needs
        [linux('2.4'), wasm],
        [linux(), wasm],  // musl (Alpine)
        [on('linux', 'arm64', '2.36'), wasm],
        [on('linux', 'arm', '2.36'), wasm],
        [on('win32', 'x64'), carried('win32-x64', 'vornelik-encode.exe')],
        [on('win32', 'ia32'), carried('win32-ia32', 'vornelik-encode.exe')],
        [on('win32', 'arm64'), wasm],
        [on('darwin', 'x64'), wasm],
        [on('darwin', 'arm64'), wasm],
        [on('freebsd', 'x64'), wasm],
    ];
    for (const [system, expected] of cases) {
        for (const setting of ['auto', 'something else']) {
            const server = chooseServer(setting, '', system, extension, { glibc: '2.36' });
            assert.deepEqual([server.path, server.kind, server.configured],
                [expected, expected === wasm ? 'wasm' : 'native', false], `${setting} on ${JSON.stringify(system)}`);
        }
    }
});

test('auto takes the Linux program on any glibc where what it needs is not known', () => {
    assert.equal(chooseServer('auto', '', linux('2.17'), extension).path, carried('linux-x64', 'vornelik-encode'));
    assert.equal(chooseServer('auto', '', linux(), extension).path, wasm);
});

test('native takes the carried program, under emulation on Windows on ARM, and names a system it has none for', () => {
    for (const system of [linux(), linux('2.17')]) {
        assert.equal(chooseServer('native', '', system, extension, { glibc: '2.36' }).path,
            carried('linux-x64', 'vornelik-encode'));
    }
    assert.equal(chooseServer('native', '', on('win32', 'arm64'), extension).path,
        carried('win32-x64', 'vornelik-encode.exe'));
    assert.deepEqual(chooseServer('native', '', on('darwin', 'arm64'), extension),
        { kind: 'native', path: '', configured: false, missingFor: 'darwin-arm64' });
});

test('wasm runs everywhere; serverPath names the program of either kind', () => {
    assert.deepEqual(chooseServer('wasm', '', linux('2.36'), extension), { kind: 'wasm', path: wasm, configured: false });
    assert.deepEqual(chooseServer('wasm', ' /opt/vornelik/bin/vornelik-encode ', on('darwin', 'arm64'), extension),
        { kind: 'wasm', path: '/opt/vornelik/bin/vornelik-encode', configured: true });
    for (const setting of ['auto', 'native']) {
        assert.deepEqual(chooseServer(setting, '/usr/bin/vornelik-encode', on('darwin', 'arm64'), extension),
            { kind: 'native', path: '/usr/bin/vornelik-encode', configured: true });
    }
});

test('the C library is asked of Linux only; Debian\'s Node is built against glibc', () => {
    assert.equal(glibcVersion('darwin'), undefined);
    assert.equal(glibcVersion('win32'), undefined);
    if (fs.existsSync('/etc/debian_version')) assert.match(glibcVersion('linux') ?? 'none', /^2\.\d+$/);
});
