// The extension's .vsix in a real VS Code (code-server) driven by headless Chromium, each scenario
// ending in an assertion on what VS Code shows or what lands on disk, with a screenshot kept.
// The scenarios run three times, each time in a VS Code of its own: on the native server the .vsix
// carries for this system, on its WebAssembly one (vornelik.server: wasm), and as VS Code for the Web
// runs it: the extension's browser side in the browser's worker extension host, the WebAssembly
// server in a worker of its own.
// Usage: node e2e.mjs CODE_SERVER VSIX VORNELIK_ENCODE OUT_DIR
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { installExtension, startBrowser, startCodeServer, writeUserSettings } from './CodeServer.mjs';
import { Workbench } from './Workbench.mjs';

const [codeServer, vsix, encode, outDir] = process.argv.slice(2);
if (outDir === undefined) {
    console.error('usage: node e2e.mjs CODE_SERVER VSIX VORNELIK_ENCODE OUT_DIR');
    process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const screenshotsRoot = path.join(outDir, 'screenshots');
fs.rmSync(screenshotsRoot, { recursive: true, force: true });

// windows-1251 from JavaScript's strings: ASCII as it is, А..я at 0xC0..0xFF, Ё and ё apart.
function cp1251(text) {
    return Buffer.from([...text].map((c) => {
        const code = c.codePointAt(0);
        if (code < 0x80) return code;
        if (code >= 0x410 && code <= 0x44f) return code - 0x410 + 0xc0;
        if (c === 'Ё') return 0xa8;
        if (c === 'ё') return 0xb8;
        throw new Error(`no windows-1251 form in this test for ${c}`);
    }));
}

const Greeting = [
    '-- Приветствие игроку',
    'local greeting = "\\207\\240\\232\\226\\229\\242"',
    'local farewell = "Пока"',
    'print(greeting, farewell)',
    '',
].join('\n');
const Saved = [
    '-- Сохранение: комментарии остаются в windows-1251',
    'local title = [[Заголовок]] -- длинные скобки',
    'local count = 3',
    '',
].join('\n');
const TypedLine = 'local typed = "Набрано, " .. title -- набрано';
const Garbled = 'local hello = "Привет"\n';  // UTF-8 bytes, opened as windows-1251
const GarbledComment = '-- Здравствуй\nlocal hello = "Привет"\n';  // the same, a comment too
const Utf8Escapes = 'local hello = "\\208\\159\\209\\128\\208\\184"\n';  // При as UTF-8 bytes
const MissingServer = '/nonexistent/bin/vornelik-encode';

const settings = {
    '[lua]': {
        'files.encoding': 'windows1251',
        'editor.codeActionsOnSave': { 'source.fixAll.vornelik': 'explicit' },
        // A busy machine may take longer than the default 750 ms.
        'editor.codeActionsOnSaveTimeout': 20000,
    },
    'files.autoGuessEncoding': false,
    'files.eol': '\n',
    'editor.inlayHints.enabled': 'on',
    // What is typed must land as typed, for the bytes on disk to be foretold.
    'editor.autoClosingQuotes': 'never',
    'editor.autoClosingBrackets': 'never',
    'editor.autoIndent': 'none',
    'editor.acceptSuggestionOnEnter': 'off',
    'editor.quickSuggestions': { other: false, comments: false, strings: false },
    'editor.suggestOnTriggerCharacters': false,
    'editor.minimap.enabled': false,
    'workbench.startupEditor': 'none',
    'workbench.tips.enabled': false,
    'extensions.ignoreRecommendations': true,
    'telemetry.telemetryLevel': 'off',
};

// The settings of each pass that choose its server: machine-scoped, as
// vornelik.server is, so read from the machine's settings; and for the web,
// the user's word that the extension runs in the browser (where VS Code for
// the Web, with no machine of its own, runs every extension), which leaves no
// server program of the extension's to start and none to be missing.
const Passes = {
    native: { machine: {}, user: {}, programs: ['server/linux-x64/vornelik-encode'], told: 'The native language server' },
    wasm: { machine: { 'vornelik.server': 'wasm' }, user: {}, programs: ['server/wasm/bin/vornelik-encode'],
        told: 'The WebAssembly language server' },
    web: { machine: {}, user: { 'remote.extensionKind': { 'quorvel.vornelik': ['web'] } }, programs: [],
        told: 'in a worker of the browser', skip: ['7-missing-server'] },
};

const results = [];
// VORNELIK_VSCODE_PASSES=web,wasm runs only those, for a quicker look at one.
const chosen = process.env.VORNELIK_VSCODE_PASSES?.split(',') ?? Object.keys(Passes);
for (const [kind, pass] of Object.entries(Passes)) if (chosen.includes(kind)) await runPass(kind, pass);

const passed = results.filter((result) => result.ok).length;
const failed = results.length - passed;
console.log(`screenshots: ${screenshotsRoot}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

async function runPass(kind, pass) {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-vscode-'));
    const workspace = path.join(home, 'scripts');
    fs.mkdirSync(workspace);
    fs.writeFileSync(path.join(workspace, 'greeting.lua'), cp1251(Greeting));
    fs.writeFileSync(path.join(workspace, 'saved.lua'), cp1251(Saved));
    fs.writeFileSync(path.join(workspace, 'garbled.lua'), Buffer.from(Garbled, 'utf8'));
    fs.writeFileSync(path.join(workspace, 'garbled-comment.lua'), Buffer.from(GarbledComment, 'utf8'));
    fs.writeFileSync(path.join(workspace, 'utf8-escapes.lua'), Utf8Escapes);
    const screenshots = path.join(screenshotsRoot, kind);
    fs.mkdirSync(screenshots, { recursive: true });
    fs.mkdirSync(path.join(outDir, kind), { recursive: true });  // the bytes scenario 3 compares
    console.log(`== the ${kind} server`);

    let server;
    let browser;
    let workbench;

    async function scenario(name, body) {
        if (pass.skip?.includes(name)) return;
        const started = Date.now();
        try {
            await body();
            results.push({ name: `${kind}/${name}`, ok: true });
            console.log(`ok    ${kind}/${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
        } catch (error) {
            results.push({ name: `${kind}/${name}`, ok: false });
            console.log(`FAIL  ${kind}/${name}: ${error.stack ?? error}`);
            if (workbench !== undefined) {
                await workbench.screenshot(`failed-${name}`).catch(() => {});
                await workbench.page.keyboard.press('Escape').catch(() => {});
            }
        }
    }

    try {
        installExtension(codeServer, home, vsix);
        writeUserSettings(home, { ...settings, ...pass.user });
        writeUserSettings(home, pass.machine, 'Machine');
        server = await startCodeServer(codeServer, home, workspace);
        browser = await startBrowser(home);
        const page = browser.pages()[0] ?? (await browser.newPage());
        workbench = new Workbench(page, screenshots);
        await workbench.open(server.url, workspace);

        await scenario('1-diagnostic-hover-inlay', async () => {
            await workbench.openFile('greeting.lua');
            await workbench.editor().locator('.squiggly-warning').first().waitFor({ timeout: 60000 });
            await workbench.goTo(3, 20);
            const diagnostic = await workbench.hoverAtCursor('needs-escape');
            assert.match(diagnostic, /needs-escape/);
            await workbench.screenshot('1-needs-escape');
            await page.keyboard.press('Escape');
            await workbench.goTo(2, 22);
            const hover = await workbench.hoverAtCursor('Привет');
            assert.match(hover, /Привет/);
            await workbench.screenshot('1-hover');
            await page.keyboard.press('Escape');
            const line = await workbench.waitForShownLine((text) => text.startsWith('local greeting') && text.includes('Привет'),
                'the inlay hint Привет after the escaped literal');
            assert.ok(line.includes('"\\207\\240\\232\\226\\229\\242"'), line);
            await workbench.screenshot('1-inlay-hint');
        });

        await scenario('server-started', async () => {
            // The server that answered above: the one this pass chose, and no other.
            const extensions = path.join(home, 'extensions');
            const started = languageServers(extensions);
            assert.deepEqual(started.map((process) => process.program), pass.programs,
                `the language servers running: ${JSON.stringify(started)}`);
            const [only] = started;
            if (kind === 'wasm') {
                // Forked by the language client on the extension host's own Node, as VS Code's would be.
                assert.equal(only.executable, only.parentExecutable, 'the Node that runs the extension host');
                assert.ok(only.args.includes('--stdio') && only.args.some((arg) => arg.startsWith('--clientProcessId=')),
                    only.args.join(' '));
            }
            // What a user who wonders which server runs finds.
            const output = await workbench.outputChannel('Vornelik', pass.told);
            // The panel wraps a long line where it likes.
            for (const program of pass.programs) assert.ok(output.replace(/\n/g, '').includes(program), output);
            if (kind === 'web') assert.match(output, /vornelik\.toml/, 'what the browser cannot read is said');
            await workbench.screenshot('1-output');
            await page.keyboard.press('Control+J');  // the panel closed again, as the scenarios after expect
        });

        await scenario('2-quick-fix-escapes', async () => {
            await workbench.goTo(3, 20);
            const titles = await workbench.quickFixMenu('Escape this string');
            await workbench.screenshot('2-light-bulb');
            assert.ok(titles.some((title) => title.includes('Escape this string')), titles.join(' | '));
            await workbench.chooseAction('Escape this string');
            const line = await workbench.waitForShownLine((text) => text.startsWith('local farewell = "\\207'),
                'the escaped literal');
            assert.equal(line.replace(/ *$/, '').slice(0, 'local farewell = "\\207\\238\\234\\224"'.length),
                'local farewell = "\\207\\238\\234\\224"');
            await workbench.screenshot('2-escaped');
        });

        await scenario('3-escape-on-save', async () => {
            const file = path.join(workspace, 'saved.lua');
            const before = fs.readFileSync(file);
            await workbench.openFile('saved.lua');
            await page.keyboard.press('Control+End');
            await page.keyboard.type(TypedLine);
            await page.keyboard.press('Enter');
            await workbench.waitForShownLine((text) => text.startsWith(TypedLine), 'the typed line');
            // What the editor held as Ctrl+S was pressed, in the file's encoding.
            const typed = Buffer.concat([before, cp1251(`${TypedLine}\n`)]);
            await page.keyboard.press('Control+S');
            const written = await waitForFile(file, (bytes) => !bytes.equals(before) && bytes.includes('local typed'));
            await workbench.screenshot('3-saved');
            fs.writeFileSync(path.join(outDir, kind, 'typed.lua'), typed);
            fs.writeFileSync(path.join(outDir, kind, 'saved.lua'), written);

            for (const comment of ['-- Сохранение: комментарии остаются в windows-1251', '-- длинные скобки', '-- набрано']) {
                assert.ok(written.includes(cp1251(comment)), `comment kept as windows-1251 bytes: ${comment}`);
            }
            const code = written.toString('latin1').split('\n').map((line) => line.replace(/--.*$/, '')).join('\n');
            assert.ok(!/[\x80-\xff]/.test(code), `a literal was left unescaped:\n${code}`);
            assert.ok(code.includes('"\\205\\224\\225\\240\\224\\237\\238, "'), code);

            const reference = execFileSync(encode, ['--lua', '--from', 'cp1251', '--to', 'cp1251'], { input: typed });
            fs.writeFileSync(path.join(outDir, kind, 'reference.lua'), reference);
            execFileSync('luajit', [path.join(here, 'same-bytecode.lua'), path.join(outDir, kind, 'saved.lua'),
                path.join(outDir, kind, 'reference.lua')], { stdio: 'inherit' });
        });

        await scenario('4-wrong-encoding-repaired', async () => {
            await workbench.openFile('garbled.lua');
            await workbench.waitForShownLine((text) => text.includes('РџСЂРёРІРµС‚'), 'the UTF-8 file read as windows-1251');
            await workbench.goTo(1, 18);
            const diagnostic = await workbench.hoverAtCursor('wrong-encoding');
            assert.match(diagnostic, /wrong-encoding/);
            await workbench.screenshot('4-wrong-encoding');
            await page.keyboard.press('Escape');
            const titles = await workbench.quickFixMenu('Read this string as UTF-8');
            assert.ok(titles[0].includes('Read this string as UTF-8'), `the repair comes first: ${titles.join(' | ')}`);
            await workbench.screenshot('4-light-bulb');
            await workbench.chooseAction('Read this string as UTF-8');
            const line = await workbench.waitForShownLine((text) => text.startsWith('local hello = "Привет"'), 'the repaired literal');
            assert.ok(line.startsWith('local hello = "Привет"'), line);
            await workbench.screenshot('4-repaired');
        });

        await scenario('5-repair-command', async () => {
            await workbench.openFile('garbled-comment.lua');
            await workbench.waitForShownLine((text) => text.startsWith('-- Р—РґСЂР°РІСЃС‚РІСѓР№'), 'the UTF-8 comment read as windows-1251');
            await workbench.runCommand('Vornelik: Repair text read in the wrong encoding');
            await workbench.waitForShownLine((text) => text.startsWith('-- Здравствуй'), 'the repaired comment');
            await workbench.waitForShownLine((text) => text.startsWith('local hello = "Привет"'), 'the repaired literal');
            await workbench.screenshot('5-repaired');
        });

        await scenario('6-strings-setting-followed', async () => {
            await workbench.openFile('utf8-escapes.lua');
            await workbench.waitForShownLine((text) => text.includes('РџСЂРё'), 'the escapes read as windows-1251');
            // Where a project says it when the browser cannot read its vornelik.toml.
            fs.mkdirSync(path.join(workspace, '.vscode'));
            fs.writeFileSync(path.join(workspace, '.vscode', 'settings.json'), '{ "vornelik.strings": "utf-8" }\n');
            // The hint shown changes with no edit of the text: the server tells the editor it is stale.
            const line = await workbench.waitForShownLine((text) => text.startsWith('local hello') && text.includes('При'),
                'the hint reading the escapes as UTF-8 once vornelik.strings says so');
            assert.ok(!line.includes('РџСЂРё'), line);
            await workbench.goTo(1, 20);
            assert.match(await workbench.hoverAtCursor('При'), /При/);
            await workbench.screenshot('6-strings-utf-8');
            await page.keyboard.press('Escape');
        });

        await scenario('7-missing-server', async () => {
            writeUserSettings(home, { ...pass.machine, 'vornelik.serverPath': MissingServer }, 'Machine');
            writeUserSettings(home, { ...settings, ...pass.user, 'vornelik.serverPath': MissingServer });
            const toast = page.locator('.notifications-toasts .notification-toast', { hasText: MissingServer }).first();
            await toast.waitFor({ timeout: 60000 });
            const message = await toast.innerText();
            assert.match(message, /vornelik\.serverPath/);
            assert.match(message, /does not exist/);
            assert.doesNotMatch(message, /couldn't create connection/);
            await workbench.screenshot('7-missing-server');
        });
    } catch (error) {
        console.log(`FAIL  setting up VS Code: ${error.stack ?? error}`);
        if (workbench !== undefined) await workbench.screenshot('failed-setup').catch(() => {});
        results.push({ name: `${kind}/setup`, ok: false });
    } finally {
        await browser?.close().catch(() => {});
        server?.stop();
    }
    fs.rmSync(home, { recursive: true, force: true });
}

// Each running vornelik-encode --lsp of the extension installed in extensions:
// the server program as a path inside the extension, its arguments, and the
// executable of it and of its parent.
function languageServers(extensions) {
    const found = [];
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        let argv;
        let parent;
        try {
            argv = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
            parent = /^\d+ \(.*\) \S (\d+)/.exec(fs.readFileSync(`/proc/${pid}/stat`, 'utf8'))[1];
        } catch {
            continue;  // ended meanwhile
        }
        const programAt = argv.findIndex((arg) => arg.startsWith(extensions));
        if (programAt < 0 || !argv.includes('--lsp')) continue;
        const inside = path.relative(extensions, argv[programAt]).split(path.sep).slice(1).join('/');
        const executable = (of) => { try { return fs.readlinkSync(`/proc/${of}/exe`); } catch { return null; } };
        found.push({ program: inside, args: argv.slice(programAt + 1), executable: executable(pid),
            parentExecutable: executable(parent) });
    }
    return found;
}

async function waitForFile(file, predicate, timeout = 30000) {
    const deadline = Date.now() + timeout;
    while (Date.now() < deadline) {
        const bytes = fs.readFileSync(file);
        if (predicate(bytes)) return bytes;
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
    throw new Error(`${file} was not written`);
}
