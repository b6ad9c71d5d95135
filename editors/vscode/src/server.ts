// Starts the chosen server, turning every way it can fail to start into one clear message.
import * as fs from 'fs';
import { ChildProcess, spawn } from 'child_process';
import * as vscode from 'vscode';
import { NodeModule, TransportKind } from 'vscode-languageclient/node';
import { Server } from './serverChoice';

const ServerSetting = 'vornelik.server';
const ServerPathSetting = 'vornelik.serverPath';

// Resolves once the native program runs; rejects with a message that names
// the path and the setting when it does not exist or is not a program.
export function startNativeServer(server: Server): Promise<ChildProcess> {
    if (server.missingFor !== undefined) return Promise.reject(new Error(noNativeServer(server.missingFor)));
    if (!server.configured) keepExecutable(server.path);
    return new Promise((resolve, reject) => {
        const child = spawn(server.path, ['--lsp'], { stdio: ['pipe', 'pipe', 'pipe'], windowsHide: true });
        child.once('spawn', () => resolve(child));
        child.once('error', (error: NodeJS.ErrnoException) => reject(new Error(startFailure(server, error))));
    });
}

// The WebAssembly server as the language client forks it: on the Node that
// runs this extension (VS Code's own), which adds --stdio and
// --clientProcessId, both of which --lsp takes. Throws the same message as a
// native program that does not exist, since the client would only tell of a
// lost connection.
export function wasmServerOptions(server: Server): NodeModule {
    if (!fs.existsSync(server.path)) {
        throw new Error(startFailure(server, Object.assign(new Error(), { code: 'ENOENT' })));
    }
    return { module: server.path, transport: TransportKind.stdio, args: ['--lsp'] };
}

// What the output channel says of the server, so that a report of a fault can say which ran.
export function describeServer(server: Server): string {
    return server.kind === 'wasm'
        ? vscode.l10n.t('The WebAssembly language server {0}, on the Node of VS Code', server.path)
        : vscode.l10n.t('The native language server {0}', server.path);
}

function noNativeServer(system: string): string {
    return vscode.l10n.t('Vornelik: this extension carries no native language server for {0}. Set {1} to auto or wasm, or {2} to the path of vornelik-encode.',
        system, ServerSetting, ServerPathSetting);
}

function startFailure(server: Server, error: NodeJS.ErrnoException): string {
    const where = server.configured
        ? vscode.l10n.t('Check the setting {0}, or clear it to use the server this extension carries.', ServerPathSetting)
        : vscode.l10n.t('Set {0} to the path of vornelik-encode.', ServerPathSetting);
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
