// Starts vornelik-encode --lsp for Lua files and gives its whole-file actions a command each.
import * as fs from 'fs';
import * as path from 'path';
import * as vscode from 'vscode';
import { ChildProcess } from 'child_process';
import { LanguageClient, ServerOptions } from 'vscode-languageclient/node';
import { clientOptions, Section } from './clientOptions';
import { describeServer, startNativeServer, wasmServerOptions } from './server';
import { chooseServer, glibcVersion, NativeNeeds, Server } from './serverChoice';
import { registerWholeFileCommands } from './wholeFileCommands';

const ServerSetting = 'vornelik.server';
const ServerPathSetting = 'vornelik.serverPath';

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
    registerWholeFileCommands(context, () => client);
    context.subscriptions.push(
        vscode.workspace.onDidChangeConfiguration(async (event) => {
            // The other settings reach the running server; a new program needs a new start.
            if (event.affectsConfiguration(ServerSetting) || event.affectsConfiguration(ServerPathSetting)) {
                await stopClient();
                await startClient(context);
            }
        }),
    );
    await startClient(context);
}

export function deactivate(): Thenable<void> | undefined {
    return stopClient();
}

function chosenServer(context: vscode.ExtensionContext): Server {
    const settings = vscode.workspace.getConfiguration(Section);
    const system = { platform: process.platform, arch: process.arch, glibc: glibcVersion() };
    return chooseServer(settings.get<string>('server', 'auto'), settings.get<string>('serverPath', ''), system,
        context.extensionPath, nativeNeeds(context.extensionPath));
}

function nativeNeeds(extensionPath: string): NativeNeeds {
    if (process.platform !== 'linux') return {};
    try {
        return { glibc: fs.readFileSync(path.join(extensionPath, 'server', 'linux-x64', 'needs-glibc'), 'utf8').trim() };
    } catch {
        return {};  // an extension packed without it: the program is taken to run
    }
}

async function startClient(context: vscode.ExtensionContext): Promise<void> {
    const server = chosenServer(context);
    let serverOptions: ServerOptions;
    try {
        serverOptions = server.kind === 'wasm' ? wasmServerOptions(server) : await nativeServerOptions(server);
    } catch (error) {
        void showStartFailure(error as Error);
        return;
    }
    const options = clientOptions([
        { scheme: 'file', language: 'lua' },
        { scheme: 'untitled', language: 'lua' },
    ]);
    client = new LanguageClient('vornelik', 'Vornelik', serverOptions, options);
    client.info(describeServer(server), undefined, false);
    await client.start();
}

// The first process is started here rather than by the client, so that a
// program that cannot start is told as such, not as a lost connection.
async function nativeServerOptions(server: Server): Promise<ServerOptions> {
    let first: ChildProcess | undefined = await startNativeServer(server);
    return async (): Promise<ChildProcess> => {
        const process = first ?? (await startNativeServer(server).catch((error: Error) => {
            void showStartFailure(error);
            throw error;
        }));
        first = undefined;  // a restart after a crash starts a new one
        return process;
    };
}

async function stopClient(): Promise<void> {
    const running = client;
    client = undefined;
    if (running !== undefined) await running.stop();
}

async function showStartFailure(error: Error): Promise<void> {
    const openSettings = vscode.l10n.t('Open Settings');
    const choice = await vscode.window.showErrorMessage(error.message, openSettings);
    if (choice === openSettings) {
        // Both vornelik.server and vornelik.serverPath, as the search finds them.
        await vscode.commands.executeCommand('workbench.action.openSettings', ServerSetting);
    }
}
