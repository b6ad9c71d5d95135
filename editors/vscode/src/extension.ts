// Starts vornelik-encode --lsp for Lua files and gives its whole-file actions a command each.
import * as fs from 'fs';
import * as path from 'path';
import * as vscode from 'vscode';
import { ChildProcess } from 'child_process';
import { CodeAction, CodeActionRequest, LanguageClient, LanguageClientOptions, ServerOptions } from 'vscode-languageclient/node';
import { describeServer, startNativeServer, wasmServerOptions } from './server';
import { chooseServer, glibcVersion, NativeNeeds, Server } from './serverChoice';

const Section = 'vornelik';
const ServerSetting = 'vornelik.server';
const ServerPathSetting = 'vornelik.serverPath';
const EscapeAllKind = 'source.fixAll.vornelik';
const DecodeAllKind = 'source.vornelik.decodeAll';
const RepairEncodingKind = 'source.vornelik.repairEncoding';

let client: LanguageClient | undefined;

export async function activate(context: vscode.ExtensionContext): Promise<void> {
    context.subscriptions.push(
        vscode.commands.registerCommand('vornelik.escapeAll', () => applyWholeFileAction(EscapeAllKind)),
        vscode.commands.registerCommand('vornelik.decodeAll', () => applyWholeFileAction(DecodeAllKind)),
        vscode.commands.registerCommand('vornelik.repairEncoding', () => applyWholeFileAction(RepairEncodingKind)),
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

// The settings the server reads, each left out when unset so that it takes its own default.
function serverSettings(): { strings?: string; escapeOnSave?: boolean; luaVersion?: string } {
    const settings = vscode.workspace.getConfiguration(Section);
    return {
        strings: settings.get<string>('strings'),
        escapeOnSave: settings.get<boolean>('escapeOnSave'),
        luaVersion: settings.get<string>('luaVersion'),
    };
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
    const options: LanguageClientOptions = {
        documentSelector: [
            { scheme: 'file', language: 'lua' },
            { scheme: 'untitled', language: 'lua' },
        ],
        initializationOptions: serverSettings(),
        synchronize: { configurationSection: Section },
    };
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

// Asks the server for one of its whole-file actions on the active Lua file and applies its edits.
async function applyWholeFileAction(kind: string): Promise<void> {
    const editor = vscode.window.activeTextEditor;
    if (editor === undefined || editor.document.languageId !== 'lua') {
        void vscode.window.showInformationMessage(vscode.l10n.t('Open a Lua file first.'));
        return;
    }
    if (client === undefined || !client.isRunning()) {
        void vscode.window.showErrorMessage(vscode.l10n.t('The Vornelik language server is not running.'));
        return;
    }
    const document = editor.document;
    const whole = new vscode.Range(document.positionAt(0), document.positionAt(document.getText().length));
    const answer = await client.sendRequest(CodeActionRequest.type, {
        textDocument: client.code2ProtocolConverter.asTextDocumentIdentifier(document),
        range: client.code2ProtocolConverter.asRange(whole),
        context: { diagnostics: [], only: [kind] },
    });
    for (const item of answer ?? []) {
        const action = item as CodeAction;
        if (action.kind !== kind || action.edit === undefined) continue;
        await vscode.workspace.applyEdit(await client.protocol2CodeConverter.asWorkspaceEdit(action.edit));
    }
}
