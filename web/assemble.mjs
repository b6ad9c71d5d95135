// Assembles the page: one HTML file that holds its style, its scripts and the worker with the module inside, so that it needs nothing else.
//   node web/assemble.mjs OUTPUT.html
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const library = path.join(here, '..', 'wasm', 'lib');
const read = (file) => fs.readFileSync(file, 'utf8');

// The page's scripts in the order each needs the one before; one scope, so
// that each file's names are the others' and none is the page's global.
const PageScripts = ['WorkerClient.js', 'Settings.js', 'Copy.js', 'ScriptText.js', 'Window.js', 'Scripts.js', 'main.js'];
// The library as Node has it, each file a CommonJS module of its name: the
// worker's require knows these and nothing else, so a Node module on the
// browser path fails loudly here rather than in a user's browser.
const LibraryFiles = ['vornelik-module.js', 'Vornelik.js', 'MemorySystem.js', 'index.js'];

function workerSource() {
  const modules = LibraryFiles.map((file) =>
    `${JSON.stringify(`./${file}`)}: function (module, exports, require) {\n${read(path.join(library, file))}\n}`);
  return `'use strict';
const require = (() => {
  const sources = {\n${modules.join(',\n')}\n};
  const loaded = {};
  return function require(name) {
    if (!(name in sources)) throw new Error(\`no module \${name} in the page\`);
    if (!(name in loaded)) {
      const module = { exports: {} };
      loaded[name] = module;
      sources[name](module, module.exports, require);
    }
    return loaded[name].exports;
  };
})();
${read(path.join(here, 'worker.js'))}`;
}

function pageScript() {
  return `(() => {\n'use strict';\n${PageScripts.map((file) => read(path.join(here, file))).join('\n')}\n})();`;
}

// Inside a script element only "</script" and "<!--" could end or bend it.
function inlined(text, what) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${what} holds text that would end its script element`);
  return text;
}

function assemble() {
  const parts = {
    '/* STYLE */': read(path.join(here, 'page.css')),
    '/* WORKER */': inlined(workerSource(), 'the worker'),
    '/* PAGE */': inlined(pageScript(), 'the page script'),
  };
  let html = read(path.join(here, 'page.html'));
  for (const [mark, text] of Object.entries(parts)) {
    if (!html.includes(mark)) throw new Error(`page.html has no ${mark}`);
    html = html.replace(mark, () => text);
  }
  return html;
}

const [output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web/assemble.mjs OUTPUT.html');
  process.exit(2);
}
fs.mkdirSync(path.dirname(path.resolve(output)), { recursive: true });
fs.writeFileSync(output, assemble());
