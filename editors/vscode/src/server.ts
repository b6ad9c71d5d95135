// Finds and starts the server program, turning every way it can fail to start into one clear message.
import * as fs from 'fs';
import * as path from 'path';
import { ChildProcess, spawn } from 'child_process';
import * as vscode from 'vscode';

export interface Server {
    path: string;
    configured: boolean;  // named by vornelik.serverPath, not carried by the extension
}

// The folder of each system the extension carries a server for. Windows on
// ARM runs the x64 program under its emulation.
const BundledFolders: Record<string, string> = {
    'linux-x64': 'linux-x64',
    'win32-x64': 'win32-x64',
    'win32-arm64': 'win32-x64',
    'win32-ia32': 'win32-ia32',
};

export function bundledServerPath(extensionPath: string, platform: string, arch: string): string {
    const folder = BundledFolders[`${platform}-${arch}`] ?? `${platform}-${arch}`;
    const program = platform === 'win32' ? 'vornelik-encode.exe' : 'vornelik-encode';
    return path.join(extensionPath, 'server', folder, program);
}

// Resolves once the program runs; rejects with a message that names the path
// and the setting when it does not exist or is not a program.
export function startServer(server: Server): Promise<ChildProcess> {
    if (!server.configured) keepExecutable(server.path);
    return new Promise((resolve, reject) => {
        const child = spawn(server.path, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'], windowsHide: true });
        child.once('spawn', () => resolve(child));
        child.once('error', (error: NodeJS.ErrnoException) => reject(new Error(startFailure(server, error))));
    });
}

function startFailure(server: Server, error: NodeJS.ErrnoException): string {
    const setting = 'vornelik.serverPath';
    const where = server.configured
        ? vscode.l10n.t('Check the setting {0}, or clear it to use the server this extension carries.', setting)
        : vscode.l10n.t('Set {0} to the path of vornelik-encode.', setting);
    if (error.code === 'ENOENT') {
        return vscode.l10n.t('Vornelik: the language server {0} does not exist. {1}', server.path, where);
    }
    const reason = error.code ?? error.message;
    return vscode.l10n.t('Vornelik: the language server {0} cannot be started ({1}): it is not a program. {2}',
        server.path, reason, where);
}

// Some ways of unpacking an extension lose the permission bits of its files.
function keepExecutable(program: string): void {
    if (process.platform === 'win32') return;
    try {
        fs.accessSync(program, fs.constants.X_OK);
    } catch {
        try { fs.chmodSync(program, 0o755); } catch { /* told when it fails to start */ }
    }
}
