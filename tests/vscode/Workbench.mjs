// What a person does in VS Code, as keys and looks: open a file, go to a place, read a line, wait for a widget.
import path from 'node:path';

export class Workbench {
    constructor(page, screenshots) {
        this.page = page;
        this.screenshots = screenshots;
    }

    async open(url, folder) {
        await this.page.goto(`${url}/?folder=${encodeURIComponent(folder)}`);
        await this.page.locator('.monaco-workbench').waitFor({ timeout: 120000 });
    }

    // Quick Open, as Ctrl+P; its list fills once the folder has been searched.
    async openFile(name) {
        await this.page.keyboard.press('Control+P');
        const input = this.page.locator('.quick-input-widget input.input');
        await input.waitFor();
        await input.fill(name);
        await this.page.locator('.quick-input-list .monaco-list-row', { hasText: name }).first().waitFor({ timeout: 60000 });
        await this.page.keyboard.press('Enter');
        await this.page.locator('.tab.active', { hasText: name }).waitFor();
        await this.editor().locator('.view-line').first().waitFor();
    }

    editor() {
        return this.page.locator('.editor-instance .monaco-editor').first();
    }

    // Go to Line/Column (Ctrl+G), 1-based as the status bar shows it.
    async goTo(line, column) {
        await this.page.keyboard.press('Control+G');
        const input = this.page.locator('.quick-input-widget input.input');
        await input.waitFor();
        await input.fill(`:${line}:${column}`);
        await this.page.keyboard.press('Enter');
        await this.page.locator('.quick-input-widget').waitFor({ state: 'hidden' });
    }

    // The text of each line as shown, inlay hints included, in the order of the lines.
    async shownLines() {
        const lines = await this.editor().locator('.view-lines .view-line').evaluateAll((elements) =>
            elements.map((element) => ({ top: parseFloat(element.style.top), text: element.textContent })));
        return lines.sort((a, b) => a.top - b.top).map((line) => line.text.replace(/\u00a0/g, ' '));
    }

    async waitForShownLine(predicate, what, timeout = 30000) {
        const deadline = Date.now() + timeout;
        let lines = [];
        while (Date.now() < deadline) {
            lines = await this.shownLines();
            const line = lines.find(predicate);
            if (line !== undefined) return line;
            await this.page.waitForTimeout(200);
        }
        throw new Error(`no line shows ${what}; the editor shows:\n${lines.join('\n')}`);
    }

    // Show Hover (Ctrl+K Ctrl+I) at the cursor; resolves to the hover's text.
    async hoverAtCursor(expected, timeout = 30000) {
        await this.page.keyboard.press('Control+K');
        await this.page.keyboard.press('Control+I');
        const hover = this.page.locator('.monaco-hover:not(.hidden)', { hasText: expected }).first();
        await hover.waitFor({ timeout });
        return hover.innerText();
    }

    // Quick Fix (Ctrl+.) at the cursor; resolves to the titles of the offered actions.
    async quickFixMenu(expected) {
        await this.page.keyboard.press('Control+.');
        const menu = this.page.locator('.action-widget');
        await menu.locator('.action-list-item, .monaco-list-row', { hasText: expected }).first().waitFor({ timeout: 30000 });
        return menu.locator('.monaco-list-row.action').evaluateAll((rows) => rows.map((row) => row.getAttribute('aria-label')));
    }

    // By keys, as the menu takes them (a pointer block lies over it for the mouse).
    async chooseAction(title) {
        const focused = this.page.locator('.action-widget .monaco-list-row.focused');
        for (let step = 0; step < 20; ++step) {
            if ((await focused.getAttribute('aria-label').catch(() => null)) === title) {
                await this.page.keyboard.press('Enter');
                await this.page.locator('.action-widget').waitFor({ state: 'hidden' });
                return;
            }
            await this.page.keyboard.press('ArrowDown');
        }
        throw new Error(`the menu has no action ${title}`);
    }

    // A command by its title from the command palette (Ctrl+Shift+P).
    async runCommand(title) {
        await this.page.keyboard.press('Control+Shift+P');
        const input = this.page.locator('.quick-input-widget input.input');
        await input.waitFor();
        await input.fill(`>${title}`);
        await this.page.locator('.quick-input-list .monaco-list-row', { hasText: title }).first().waitFor({ timeout: 30000 });
        await this.page.keyboard.press('Enter');
    }

    // The Output panel on the channel named name; resolves to its text once it shows expected.
    async outputChannel(name, expected) {
        await this.runCommand('Output: Show Output Channels...');
        const input = this.page.locator('.quick-input-widget input.input');
        await input.fill(name);
        await this.page.locator('.quick-input-list .monaco-list-row', { hasText: name }).first().waitFor({ timeout: 30000 });
        await this.page.keyboard.press('Enter');
        const text = this.page.locator('.panel .monaco-editor .view-lines', { hasText: expected }).first();
        await text.waitFor({ timeout: 30000 });
        return (await text.innerText()).replace(/\u00a0/g, ' ');
    }

    async screenshot(name) {
        await this.page.screenshot({ path: path.join(this.screenshots, `${name}.png`) });
    }
}
