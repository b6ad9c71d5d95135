// The server's whole-file actions, a command each, for whichever client runs it.
import * as vscode from 'vscode';
import { BaseLanguageClient, CodeAction, CodeActionRequest } from 'vscode-languageclient';

const EscapeAllKind = 'source.fixAll.vornelik';
const DecodeAllKind = 'source.vornelik.decodeAll';
const RepairEncodingKind = 'source.vornelik.repairEncoding';

// client: the one running now, which a restart replaces.
export function registerWholeFileCommands(context: vscode.ExtensionContext, client: () => BaseLanguageClient | undefined): void {
    context.subscriptions.push(
        vscode.commands.registerCommand('vornelik.escapeAll', () => applyWholeFileAction(client(), EscapeAllKind)),
        vscode.commands.registerCommand('vornelik.decodeAll', () => applyWholeFileAction(client(), DecodeAllKind)),
        vscode.commands.registerCommand('vornelik.repairEncoding', () => applyWholeFileAction(client(), RepairEncodingKind)),
    );
}

// Asks the server for one of its whole-file actions on the active Lua file and applies its edits.
async function applyWholeFileAction(client: BaseLanguageClient | undefined, kind: string): Promise<void> {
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
