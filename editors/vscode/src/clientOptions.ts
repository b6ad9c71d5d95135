// What the language client tells the server and asks of it, the same on VS Code's Node and in a browser.
import * as vscode from 'vscode';
import { DocumentSelector, LanguageClientOptions } from 'vscode-languageclient';

export const Section = 'vornelik';

// The settings the server reads, each left out when unset so that it takes its own default.
function serverSettings(): { strings?: string; escapeOnSave?: boolean; luaVersion?: string } {
    const settings = vscode.workspace.getConfiguration(Section);
    return {
        strings: settings.get<string>('strings'),
        escapeOnSave: settings.get<boolean>('escapeOnSave'),
        luaVersion: settings.get<string>('luaVersion'),
    };
}

// The settings at the start and, as they change, pushed again.
export function clientOptions(documentSelector: DocumentSelector): LanguageClientOptions {
    return {
        documentSelector,
        initializationOptions: serverSettings(),
        synchronize: { configurationSection: Section },
    };
}
