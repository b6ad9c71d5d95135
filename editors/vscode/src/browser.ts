// The extension in VS Code for the Web: the WebAssembly language server in a worker of the browser, over the text
// the editor sends. A browser has no program to start and no file system to read: no vornelik.server or
// vornelik.serverPath, and no project file.
import * as vscode from 'vscode';
import { LanguageClient } from 'vscode-languageclient/browser';
import { clientOptions } from './clientOptions';
import { registerWholeFileCommands } from './wholeFileCommands';

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
    registerWholeFileCommands(context, () => client);
    const worker = await startServerWorker(context.extensionUri);
    // Every scheme: a browser's documents are rarely file: ones (vscode-vfs, vscode-remote, untitled).
    client = new LanguageClient('vornelik', 'Vornelik', clientOptions([{ language: 'lua' }]), worker);
    client.info(vscode.l10n.t('The WebAssembly language server, in a worker of the browser. Project files (vornelik.toml) cannot be read here: the settings apply to every document.'), undefined, false);
    await client.start();
}

// One file with the module inside, since a worker started from the extension host's own cannot import a
// second. Started from its text, fetched as the extension host fetches the extension's code: VS Code
// refuses a worker from an extension on a remote machine's files (code-server's, a codespace's), and
// fetch reaches those as well as the files of vscode.dev's extensions.
async function startServerWorker(extensionUri: vscode.Uri): Promise<Worker> {
    const script = vscode.Uri.joinPath(extensionUri, 'out', 'serverWorker.js').toString(true);
    const response = await fetch(script);
    if (!response.ok) throw new Error(`${script}: ${response.status} ${response.statusText}`);
    const text = new Blob([await response.text()], { type: 'text/javascript' });
    return new Worker(URL.createObjectURL(text));
}

export async function deactivate(): Promise<void> {
    const running = client;
    client = undefined;
    await running?.stop();
}
