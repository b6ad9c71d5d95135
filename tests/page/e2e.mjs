// The page in Debian's Chromium, from disk and from a static server, held to the native vornelik-encode byte for byte.
//   node tests/page/e2e.mjs PAGE.html NATIVE-vornelik-encode OUTPUT-FOLDER
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { guardedContext, startBrowser } from './Browser.mjs';
import { Dropped, Scripts } from './Fixtures.mjs';
import { Native } from './Native.mjs';

const [pagePath, nativeProgram, out] = process.argv.slice(2);
if (!out) {
    console.error('usage: node e2e.mjs PAGE.html NATIVE-vornelik-encode OUTPUT-FOLDER');
    process.exit(2);
}
fs.rmSync(out, { recursive: true, force: true });
const native = new Native(path.resolve(nativeProgram), path.join(out, 'native'));
const cp1251 = new TextDecoder('windows-1251');

// The window's cases: what is typed or pasted, and the strings' encoding.
// An error names the character and its place in the window's own words.
const WindowRows = [
    { name: 'sentence', text: 'Привет, world!', shown: '\\207\\240\\232\\226\\229\\242, world!' },
    { name: 'digit after letter, two lines', text: 'я1\nЯ' },
    { name: 'signs and letters outside А..я', text: "№ _ ' Ёё ~`!@#$%^&*()-=[]{}|;:\",./<>?+\\" },
    { name: 'empty', text: '', shown: '' },
    { name: 'no windows-1251 form, second line', text: 'ab\nПx中', error: 'line 2, column 3: U+4E2D has no windows-1251 form.' },
    { name: 'a pair of UTF-16 units is one column', text: 'a😀', error: 'line 1, column 2: U+1F600 has no windows-1251 form.' },
    { name: 'strings in UTF-8', text: 'Привет №1', strings: 'utf-8' },
    { name: 'strings in UTF-8, a character windows-1251 lacks', text: 'x中', strings: 'utf-8' },
];
const PastedOnly = [
    { name: 'tab and blank lines', text: 'a\tb\n\n\nв конце\n' },
    { name: 'a long line', text: 'Съешь же ещё этих мягких французских булок, да выпей чаю. '.repeat(200) },
];
// No keyboard or clipboard carries a lone UTF-16 unit: put in the box by a
// script. UTF-8 cannot hold one either, so the command has no words for it:
// these are the window's own, TextFault's, with the error box's full stop.
const SetOnly = [
    { name: 'a lone surrogate', text: 'a\uD800b', error: 'line 1, column 2: unpaired surrogate U+D800.', native: false },
    { name: 'a high surrogate at a line break', text: 'Пр\uD83D\nx', error: 'line 1, column 3: unpaired surrogate U+D83D.', native: false },
    { name: 'a lone low surrogate, second line', text: 'x\nПр\uDC00', error: 'line 2, column 3: unpaired surrogate U+DC00.', native: false },
];

// What the window writes for the text: the native program over the text as
// the window reads its box (CR LF), the escapes of its windows-1251 bytes.
function nativeWindow(row) {
    const strings = row.strings ?? 'cp1251';
    const run = native.text(['--from=utf-8', '--to=cp1251', `--strings=${strings}`], row.text.replace(/\n/g, '\r\n'));
    return run.status === 0 ? { shown: cp1251.decode(run.output) } : { message: run.message };
}

async function clickAndWait(page, selector) {
    const before = Number(await page.evaluate(() => document.body.dataset.answered ?? 0));
    await page.click(selector);
    await page.waitForFunction((n) => Number(document.body.dataset.answered ?? 0) > n, before);
}

async function setStrings(page, strings) {
    await page.check(`input[name="strings"][value="${strings}"]`);
}

// Pasted as a user pastes: the text on the clipboard, then Ctrl+V in the box.
async function paste(page, text) {
    await page.fill('#Memo1', '');
    if (text === '') return;  // an empty selection copies nothing
    await page.evaluate((value) => {
        const holder = document.createElement('textarea');
        holder.value = value;
        document.body.append(holder);
        holder.select();
        document.execCommand('copy');
        holder.remove();
    }, text);
    await page.fill('#Memo1', '');
    await page.focus('#Memo1');
    await page.keyboard.press('Control+V');
    assert.equal(await page.inputValue('#Memo1'), text, 'the paste put the text in the box');
}

async function windowCase(page, row, how) {
    await setStrings(page, row.strings ?? 'cp1251');
    if (how === 'typed') {
        await page.fill('#Memo1', '');
        // Enter breaks the line, as in the window's box.
        const lines = row.text.split('\n');
        await page.focus('#Memo1');
        for (const [i, line] of lines.entries()) {
            if (i > 0) await page.keyboard.press('Enter');
            await page.keyboard.type(line);
        }
        assert.equal(await page.inputValue('#Memo1'), row.text);
    } else if (how === 'set') {
        const units = [...Array(row.text.length).keys()].map((i) => row.text.charCodeAt(i));
        await page.$eval('#Memo1', (box, given) => { box.value = String.fromCharCode(...given); }, units);
        assert.equal(await page.$eval('#Memo1', (box) => box.value.length), row.text.length, 'the box holds the units given');
    } else {
        await paste(page, row.text);
    }
    await clickAndWait(page, '#Button1');
    const expected = nativeWindow(row);
    const shown = await page.inputValue('#Memo2');
    const error = await page.locator('#window-error').isVisible() ? await page.textContent('#window-error-text') : null;
    const label = `${row.name} (${how})`;
    if (row.error) {
        assert.equal(error, row.error, label);
        if (row.native !== false) assert.equal(`line ${expected.message.match(/^<stdin>:(\d+):(\d+): /).slice(1).join(', column ')}: ` +
            `${expected.message.replace(/^<stdin>:\d+:\d+: /, '')}.`, row.error, `${label}: the native program says the same`);
        assert.equal(shown, '', `${label}: the output stays empty`);
        const [line, column] = row.error.match(/^line (\d+), column (\d+)/).slice(1).map(Number);
        const selected = await page.$eval('#Memo1', (box) => [...box.value.slice(box.selectionStart, box.selectionEnd)].map((c) => c.codePointAt(0)));
        assert.deepEqual(selected, [[...row.text.split('\n')[line - 1]][column - 1].codePointAt(0)], `${label}: the character is selected`);
        return;
    }
    assert.equal(error, null, label);
    assert.ok(expected.shown !== undefined, `${label}: the native program encodes it: ${expected.message}`);
    assert.equal(shown, expected.shown, label);
    if (row.shown !== undefined) assert.equal(shown, row.shown, label);
}

// The window's controls in the window's order, by DOM and by Tab.
async function windowOrder(page) {
    assert.equal(await page.title(), 'Ворнелик 0.9 by Quorvel');
    const order = await page.evaluate(() => [...document.querySelectorAll('#window-title, #Label1, #Memo1, #Button1, #Memo2')]
        .map((element) => element.id));
    assert.deepEqual(order, ['window-title', 'Label1', 'Memo1', 'Button1', 'Memo2']);
    assert.equal(await page.textContent('#window-title'), 'Ворнелик 0.9 by Quorvel');
    assert.equal(await page.getByLabel('Введите текст для кодировки').getAttribute('id'), 'Memo1');
    assert.equal(await page.getByRole('button', { name: 'Кодировать!' }).getAttribute('id'), 'Button1');
    await page.focus('#Memo1');
    for (const next of ['Button1', 'Memo2']) {
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), next, 'Tab goes through the window in its order');
    }
    assert.equal(await page.getAttribute('html', 'lang'), 'ru');
    // Every control has a name a screen reader reads out.
    const unnamed = await page.evaluate(() => [...document.querySelectorAll('button, textarea, select, input:not([hidden])')]
        .filter((control) => !control.labels?.length && !control.getAttribute('aria-label') && !control.textContent.trim())
        .map((control) => control.outerHTML));
    assert.deepEqual(unnamed, []);
}

async function windowCases(page) {
    for (const row of WindowRows) {
        await windowCase(page, row, 'typed');
        await windowCase(page, row, 'pasted');
    }
    for (const row of PastedOnly) await windowCase(page, row, 'pasted');
    for (const row of SetOnly) await windowCase(page, row, 'set');
    // The button by keyboard: Space on it, as on the window's.
    await setStrings(page, 'cp1251');
    await page.fill('#Memo1', 'Ъ');
    await page.focus('#Button1');
    const before = Number(await page.evaluate(() => document.body.dataset.answered));
    await page.keyboard.press('Space');
    await page.waitForFunction((n) => Number(document.body.dataset.answered) > n, before);
    assert.equal(await page.inputValue('#Memo2'), '\\218');
}

async function decodeAndCopy(page) {
    const Rows = [
        { strings: 'cp1251', escapes: '\\207\\240\\232, \\185 \\208\\159\\013\\010x' },
        { strings: 'utf-8', escapes: '\\208\\159\\209\\128, \\226\\132\\150\\013\\010x' },
    ];
    for (const { strings, escapes } of Rows) {
        await setStrings(page, strings);
        await page.fill('#Memo1', escapes);
        await clickAndWait(page, '#decode-text');
        const run = native.text(['--decode', '--from=utf-8', '--to=utf-8', `--strings=${strings}`], escapes);
        assert.equal(run.status, 0, run.stderr);
        assert.equal(await page.inputValue('#Memo2'), run.output.toString('utf8').replace(/\r\n/g, '\n'), `decoded, strings ${strings}`);
    }
    // Bytes that are no UTF-8: said, not shown with characters replaced.
    await page.fill('#Memo1', '\\207\\240');
    await clickAndWait(page, '#decode-text');
    assert.equal(await page.inputValue('#Memo2'), '');
    assert.ok(await page.locator('#window-error').isVisible());
    await page.fill('#Memo1', 'Копия');
    await clickAndWait(page, '#Button1');
    await page.click('#copy-output');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent === 'Скопировано');
}

function scriptItem(page, name) {
    return page.locator('li.script', { has: page.locator('h3', { hasText: name }) });
}

async function runMode(page, name, mode) {
    const item = scriptItem(page, name);
    await item.evaluate((element) => { element.dataset.state = ''; });
    await item.locator(`.modes button[data-mode="${mode}"]`).click();
    await item.locator('xpath=.').and(page.locator('[data-state="done"], [data-state="failed"]')).waitFor();
    return item;
}

async function downloaded(page, item) {
    const [download] = await Promise.all([page.waitForEvent('download'), item.locator('a.download').click()]);
    return fs.readFileSync(await download.path());
}

// Each mode's download is the native program's output over the same file.
const ScriptModes = [
    { mode: 'escape', args: ['--lua'] },
    { mode: 'decode', args: ['--lua', '--decode'] },
    { mode: 'repair', args: ['--repair', '--lua'] },
    { mode: 'check', args: ['--lua', '--check'] },
];

async function scriptCases(page) {
    await setStrings(page, 'cp1251');
    const files = path.join(out, 'scripts');
    fs.mkdirSync(files, { recursive: true });
    const paths = Scripts.map(({ name, bytes }) => {
        fs.writeFileSync(path.join(files, name), bytes);
        return path.join(files, name);
    });
    await page.setInputFiles('#open-scripts', paths);
    await dropScript(page, Dropped);
    assert.ok(await page.locator('#all-scripts').isVisible(), 'several scripts: the buttons for all of them');
    for (const { name, bytes } of Scripts) {
        for (const { mode, args } of ScriptModes) {
            const item = await runMode(page, name, mode);
            const run = native.script(args, name, bytes);
            assert.ok(run.status === 0 || (mode === 'check' && run.status === 1), `${name} ${mode}: ${run.stderr}`);
            assert.equal(await item.getAttribute('data-state'), 'done', `${name} ${mode}: ${await item.locator('.script-status').textContent()}`);
            assert.ok((await downloaded(page, item)).equals(run.output), `${name} ${mode}: the download is the native program's output`);
        }
    }
    await settingsFollowed(page);
    await findingsShown(page, Scripts[0]);
    await failureShown(page, Dropped);
}

// The page's settings are the command's options, for every mode.
async function settingsFollowed(page) {
    const { name, bytes } = Scripts.find((script) => script.name === 'versions.lua');
    for (const [strings, luaVersion] of [['utf-8', '5.1'], ['cp1251', 'luajit'], ['utf-8', '5.3']]) {
        await setStrings(page, strings);
        await page.selectOption('#lua-version', luaVersion);
        for (const { mode, args } of ScriptModes.filter((row) => row.mode !== 'repair')) {
            const item = await runMode(page, name, mode);
            const run = native.script([...args, `--strings=${strings}`, `--lua-version=${luaVersion}`], name, bytes);
            const label = `${name} ${mode}, strings ${strings}, Lua ${luaVersion}`;
            if (run.status === 0 || mode === 'check') {
                assert.ok((await downloaded(page, item)).equals(run.output), label);
                continue;
            }
            // Lua 5.1 reads \z as text, so the second string ends unfinished:
            // the fault, not the warnings written before it.
            assert.equal(await item.getAttribute('data-state'), 'failed', label);
            assert.equal(await item.locator('.script-status').textContent(), `Ошибка: ${run.message}`, label);
        }
    }
    await setStrings(page, 'cp1251');
    await page.selectOption('#lua-version', '5.4');
}

// A file dropped onto the page, as a file manager drops it.
async function dropScript(page, { name, bytes }) {
    const transfer = await page.evaluateHandle(({ fileName, content }) => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(content)], fileName));
        return data;
    }, { fileName: name, content: [...bytes] });
    await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer: transfer });
    await scriptItem(page, name).waitFor();
}

// The check's findings listed as the native check finds them, each taking
// the user to its place in the script's text.
async function findingsShown(page, { name, bytes }) {
    const item = await runMode(page, name, 'check');
    const expected = JSON.parse(native.script(['--lua', '--check', '--format=json'], name, bytes).output.toString('utf8'));
    assert.ok(expected.length >= 2, 'the fixture has findings');
    const shown = await item.locator('.findings button').allTextContents();
    assert.equal(shown.length, expected.length);
    for (const [i, finding] of expected.entries()) {
        const { line, column } = finding.range.start;
        assert.ok(shown[i].startsWith(`строка ${line}, столбец ${column}: `), shown[i]);
        assert.ok(shown[i].includes(`[${finding.code}] ${finding.message}`), shown[i]);
    }
    const last = expected.at(-1);
    await item.locator('.findings button').last().click();
    const selected = await item.locator('.script-text textarea').evaluate((box) => ({
        focused: document.activeElement === box, start: box.selectionStart, text: box.value,
    }));
    assert.ok(selected.focused, 'the finding takes the user into the script\'s text');
    assert.equal(selected.start, bytes.subarray(0, last.range.start.offset).toString('utf8').length);
    const lineStart = selected.text.lastIndexOf('\n', selected.start - 1) + 1;
    assert.equal([...selected.text.slice(lineStart, selected.start)].length + 1, last.range.start.column);
}

// A script the program refuses: its words, as the native program says them.
async function failureShown(page, { name, bytes }) {
    const item = await runMode(page, name, 'escape');
    const run = native.script(['--lua'], name, bytes);
    assert.notEqual(run.status, 0);
    assert.equal(await item.getAttribute('data-state'), 'failed');
    assert.equal(await item.locator('.script-status').textContent(), `Ошибка: ${run.message}`);
    assert.ok(await item.locator('a.download').isHidden(), 'no download of a failed run');
}

async function screenshots(browser, pageUrl) {
    const shots = [
        { file: 'page-phone-dark.png', viewport: { width: 390, height: 844 }, colorScheme: 'dark' },
    ];
    for (const shot of shots) {
        const { context, left } = await guardedContext(browser, pageUrl, { viewport: shot.viewport, colorScheme: shot.colorScheme });
        const page = await context.newPage();
        await page.goto(pageUrl);
        await page.fill('#Memo1', 'Привет, world!');
        await clickAndWait(page, '#Button1');
        await page.setInputFiles('#open-scripts', path.join(out, 'scripts', Scripts[0].name));
        await runMode(page, Scripts[0].name, 'check');
        await page.screenshot({ path: path.join(out, shot.file), fullPage: true });
        // Nothing wider than the phone, and the dark scheme followed.
        const { wide, background } = await page.evaluate(() => ({
            wide: document.documentElement.scrollWidth, background: getComputedStyle(document.body).backgroundColor,
        }));
        assert.ok(wide <= shot.viewport.width, `${shot.file}: ${wide} px wide`);
        const [red, green, blue] = background.match(/\d+/g).map(Number);
        assert.ok(red + green + blue < 3 * 64, `${shot.file}: the background ${background} is dark`);
        assert.deepEqual(left, []);
        await context.close();
    }
}

// The same page from a static server on this machine: it asks it for
// nothing but itself.
async function fromServer(browser) {
    const server = http.createServer((request, response) => {
        if (request.url !== '/vornelik.html') {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(fs.readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const pageUrl = `http://127.0.0.1:${server.address().port}/vornelik.html`;
    try {
        const { context, left } = await guardedContext(browser, pageUrl);
        const page = await context.newPage();
        await page.goto(pageUrl);
        await windowCase(page, WindowRows[0], 'typed');
        await windowCase(page, WindowRows[4], 'typed');
        assert.deepEqual(left, [], 'no request but the page itself');
        await context.close();
    } finally {
        server.close();
    }
}

const browser = await startBrowser();
try {
    const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
    const { context, left } = await guardedContext(browser, pageUrl, { viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    const faults = [];
    page.on('pageerror', (error) => faults.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') faults.push(message.text()); });
    await page.goto(pageUrl);
    await windowOrder(page);
    await windowCases(page);
    console.log(`== the window's ${2 * WindowRows.length + PastedOnly.length + SetOnly.length + 1} cases, typed, pasted and set: the native program's output, TextFault's words`);
    await decodeAndCopy(page);
    console.log('== decoding back and copying');
    await scriptCases(page);
    console.log(`== ${Scripts.length} scripts, each mode's download the native program's bytes; findings listed and found; a refusal in the program's words`);
    await page.screenshot({ path: path.join(out, 'page.png'), fullPage: true });
    assert.deepEqual(faults, [], 'no error in the page');
    assert.deepEqual(left, [], 'no request but the page itself');
    await context.close();
    await screenshots(browser, pageUrl);
    await fromServer(browser);
    console.log('== from a static server; no request left the page; screenshots in', out);
} finally {
    await browser.close();
}
