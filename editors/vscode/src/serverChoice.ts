// Which server runs, from the settings and the system: the native program the
// extension carries where it has one that runs there, the WebAssembly one on
// VS Code's own Node everywhere else. Knows nothing of VS Code, so that the
// rule can be tried for every system from one.
import * as path from 'path';

export type ServerKind = 'native' | 'wasm';

export interface Server {
    kind: ServerKind;
    path: string;
    configured: boolean;  // named by vornelik.serverPath, not carried by the extension
    // A native server asked for where the extension carries none: what the system is called.
    missingFor?: string;
}

export interface System {
    platform: string;  // as process.platform
    arch: string;      // as process.arch
    musl: boolean;     // Linux with musl's C library (Alpine), where the glibc program cannot run
}

// The folder of each system the extension carries a native server for, and
// whether auto takes it. Windows on ARM runs the x64 program only under its
// emulation (Windows 11, not 10), so there it is taken only when asked for.
const NativeFolders: Record<string, { folder: string; auto: boolean }> = {
    'linux-x64': { folder: 'linux-x64', auto: true },
    'win32-x64': { folder: 'win32-x64', auto: true },
    'win32-ia32': { folder: 'win32-ia32', auto: true },
    'win32-arm64': { folder: 'win32-x64', auto: false },
};

// The WebAssembly server's Node program, inside the extension.
export function carriedModulePath(extensionPath: string): string {
    return path.join(extensionPath, 'server', 'wasm', 'bin', 'vornelik-encode');
}

// setting: vornelik.server (auto, native, wasm; anything else reads as auto);
// serverPath: vornelik.serverPath, a native program to start, or with wasm a
// Node program (the npm package's vornelik-encode) to run on VS Code's Node.
export function chooseServer(setting: string, serverPath: string, system: System, extensionPath: string): Server {
    const configured = serverPath.trim();
    if (setting === 'wasm') {
        return configured !== ''
            ? { kind: 'wasm', path: configured, configured: true }
            : { kind: 'wasm', path: carriedModulePath(extensionPath), configured: false };
    }
    if (configured !== '') return { kind: 'native', path: configured, configured: true };

    const name = `${system.platform}-${system.arch}`;
    const native = NativeFolders[name];
    const program = system.platform === 'win32' ? 'vornelik-encode.exe' : 'vornelik-encode';
    if (setting === 'native') {
        if (native === undefined) return { kind: 'native', path: '', configured: false, missingFor: name };
        return { kind: 'native', path: path.join(extensionPath, 'server', native.folder, program), configured: false };
    }
    const nativeRunsHere = native !== undefined && native.auto && !(system.platform === 'linux' && system.musl);
    return nativeRunsHere
        ? { kind: 'native', path: path.join(extensionPath, 'server', native.folder, program), configured: false }
        : { kind: 'wasm', path: carriedModulePath(extensionPath), configured: false };
}

// Node built against glibc names its version in the diagnostic report;
// built against musl it has none to name. A Node without the report cannot
// tell, and then the WebAssembly server, which runs on either, is the safe
// one. Asked only on Linux, since the report takes milliseconds to gather.
export function runsOnMusl(platform: string = process.platform): boolean {
    if (platform !== 'linux') return false;
    const report = process.report?.getReport() as { header?: { glibcVersionRuntime?: string } } | undefined;
    return report?.header?.glibcVersionRuntime === undefined;
}
