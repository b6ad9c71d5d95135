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
    // On Linux, the version of glibc the system runs; none where its C
    // library is another (musl's, on Alpine), where the native program cannot run.
    glibc?: string;
}

// What the carried Linux program needs of the system: the newest glibc
// version its symbols name (scripts/vsix.sh writes it beside the program);
// none where that is not known.
export interface NativeNeeds {
    glibc?: string;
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
export function chooseServer(setting: string, serverPath: string, system: System, extensionPath: string,
    needs: NativeNeeds = {}): Server {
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
    const nativeRunsHere = native !== undefined && native.auto &&
        (system.platform !== 'linux' || glibcRuns(system.glibc, needs.glibc));
    return nativeRunsHere
        ? { kind: 'native', path: path.join(extensionPath, 'server', native.folder, program), configured: false }
        : { kind: 'wasm', path: carriedModulePath(extensionPath), configured: false };
}

// A system's glibc runs a program that needs the version needed: versions
// compared number by number, so that 2.9 comes before 2.36.
function glibcRuns(runs: string | undefined, needed: string | undefined): boolean {
    if (runs === undefined) return false;
    if (needed === undefined) return true;
    const numbers = (version: string) => version.split('.').map((part) => Number.parseInt(part, 10) || 0);
    const [have, need] = [numbers(runs), numbers(needed)];
    for (let at = 0; at < Math.max(have.length, need.length); ++at) {
        const difference = (have[at] ?? 0) - (need[at] ?? 0);
        if (difference !== 0) return difference > 0;
    }
    return true;
}

// Node built against glibc names the version it runs on in the diagnostic
// report; built against musl it has none to name. A Node without the report
// cannot tell, and then the WebAssembly server, which runs on either, is the
// safe one. Asked only on Linux, since the report takes milliseconds to gather.
export function glibcVersion(platform: string = process.platform): string | undefined {
    if (platform !== 'linux') return undefined;
    const report = process.report?.getReport() as { header?: { glibcVersionRuntime?: string } } | undefined;
    return report?.header?.glibcVersionRuntime;
}
