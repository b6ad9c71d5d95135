// Browser: Debian's Chromium, headless, with every request the page makes looked at and any that would leave it refused.
import { chromium } from 'playwright-core';

// The page may load itself and what it makes in memory; anything else is a
// request leaving it, which the test counts as a failure.
export function ownRequest(url, pageUrl) {
    return url === pageUrl || url.startsWith('blob:') || url.startsWith('data:');
}

export async function startBrowser() {
    return chromium.launch({
        executablePath: process.env.VORNELIK_CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update',
            '--disable-sync', '--no-first-run', '--disable-gpu', '--disable-quic'],
    });
}

// A context whose every request goes through the route, and each one that is
// not the page's own is aborted and written down in left.
export async function guardedContext(browser, pageUrl, options = {}) {
    const context = await browser.newContext({ acceptDownloads: true, ...options });
    const left = [];
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (ownRequest(url, pageUrl)) return route.continue();
        left.push(url);
        return route.abort('blockedbyclient');
    });
    // Requests a route may not see (a worker's, a prefetch) are still events.
    context.on('request', (request) => {
        if (!ownRequest(request.url(), pageUrl)) left.push(request.url());
    });
    return { context, left };
}
