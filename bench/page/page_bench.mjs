// The offline page's figures in Chromium: its size, opening to the first result, a 1 MB script escaped, and how the page answers during 10 MB.
//   node bench/page/page_bench.mjs PAGE.html WORK-FOLDER
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { guardedContext, startBrowser } from '../../tests/page/Browser.mjs';

const [pagePath, work] = process.argv.slice(2);
if (!work) {
    console.error('usage: node page_bench.mjs PAGE.html WORK-FOLDER');
    process.exit(2);
}
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
fs.mkdirSync(work, { recursive: true });

// A script as users write them: strings to escape, comments, code between.
const ScriptLine = "local greeting = 'Съешь же ещё этих мягких булок' -- приветствие, \"как есть\"\n";
function script(megabytes) {
    const file = path.join(work, `script-${megabytes}mb.lua`);
    const line = Buffer.from(ScriptLine, 'utf8');
    fs.writeFileSync(file, Buffer.concat(Array(Math.ceil(megabytes * 1e6 / line.length)).fill(line)));
    return file;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// From the start of the navigation to the first escapes shown: the button
// clicked as soon as the page's scripts have run, so the wait is the
// module's compiling in the worker and the run.
async function firstResult(browser) {
    const { context, left } = await guardedContext(browser, pageUrl);
    const page = await context.newPage();
    await page.addInitScript(() => {
        document.addEventListener('DOMContentLoaded', () => {
            new MutationObserver((_, observer) => {
                window.firstResult = performance.now();
                observer.disconnect();
            }).observe(document.body, { attributes: true, attributeFilter: ['data-answered'] });
            document.getElementById('Memo1').value = 'Привет, world!';
            document.getElementById('Button1').click();
        });
    });
    await page.goto(pageUrl);
    await page.waitForFunction(() => window.firstResult !== undefined);
    const took = await page.evaluate(() => window.firstResult);
    if (left.length > 0) throw new Error(`requests left the page: ${left}`);
    await context.close();
    return took;
}

// A script's run in a mode from the click to its download offered, with the
// gaps of a 10 ms timer in the page meanwhile: the page's answering.
async function opened(page, file) {
    await page.setInputFiles('#open-scripts', file);
    await page.locator('li.script h3', { hasText: path.basename(file) }).waitFor();
    return path.basename(file);
}

async function ran(page, name, mode) {
    return page.evaluate(({ scriptName, mode }) => new Promise((resolve) => {
        const item = [...document.querySelectorAll('li.script')].find((li) => li.querySelector('h3').textContent === scriptName);
        const bar = item.querySelector('progress');
        let progress = 0;
        let last = performance.now();
        let gap = 0;
        const timer = setInterval(() => {
            const now = performance.now();
            gap = Math.max(gap, now - last);
            last = now;
            if (bar.value > 0 && bar.value < 1) progress += 1;
        }, 10);
        const started = performance.now();
        new MutationObserver((_, observer) => {
            if (item.dataset.state !== 'done' && item.dataset.state !== 'failed') return;
            observer.disconnect();
            clearInterval(timer);
            resolve({ took: performance.now() - started, gap, progress, state: item.dataset.state, status: item.querySelector('.script-status').textContent });
        }).observe(item, { attributes: true, attributeFilter: ['data-state'] });
        item.querySelector(`button[data-mode="${mode}"]`).click();
    }), { scriptName: name, mode });
}

const browser = await startBrowser();
try {
    console.log(`page: ${fs.statSync(pagePath).size} bytes (${(fs.statSync(pagePath).size / 1024 / 1024).toFixed(2)} MiB), one file`);
    const openings = [];
    for (let i = 0; i < 5; ++i) openings.push(await firstResult(browser));
    console.log(`opening to the first result: median ${median(openings).toFixed(0)} ms (${openings.map((t) => t.toFixed(0)).join(', ')})`);

    const { context, left } = await guardedContext(browser, pageUrl);
    const page = await context.newPage();
    await page.goto(pageUrl);
    const one = await opened(page, script(1));
    const runs = [];
    for (let i = 0; i < 5; ++i) runs.push(await ran(page, one, 'escape'));
    if (runs.some((run) => run.state !== 'done')) throw new Error(runs.map((run) => run.status).join('; '));
    console.log(`1 MB script escaped, click to download: median ${median(runs.map((r) => r.took)).toFixed(0)} ms ` +
        `(${runs.map((r) => r.took.toFixed(0)).join(', ')}); in the worker: ${runs.map((r) => r.status.match(/\((\d+) мс\)/)[1]).join(', ')} ms`);

    const ten = await opened(page, script(10));
    for (const mode of ['escape', 'check', 'repair']) {
        const big = await ran(page, ten, mode);
        if (big.state !== 'done') throw new Error(big.status);
        console.log(`10 MB script, ${mode}: ${big.took.toFixed(0)} ms; the page's 10 ms timer meanwhile: longest gap ` +
            `${big.gap.toFixed(0)} ms, ${big.progress} ticks with progress between 0 and 1`);
    }
    if (left.length > 0) throw new Error(`requests left the page: ${left}`);
    await context.close();
} finally {
    await browser.close();
}
