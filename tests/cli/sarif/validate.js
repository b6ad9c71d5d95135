// Validates SARIF logs with Microsoft's SARIF multitool, against the SARIF
// 2.1.0 schema it ships, and fails on any error it finds in them:
//   node validate.js NODE_MODULES LOG...
// A log that the multitool must find faulty is validated first, so that a
// multitool that looks at nothing cannot pass the others.
'use strict';
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [modules, ...logs] = process.argv.slice(2);
const tool = path.join(modules, '@microsoft/sarif-multitool/bin.js');
const platformFolder = path.join(modules, `@microsoft/sarif-multitool-${process.platform}`);
const schemaPath = path.join(platformFolder, 'sarif-2.1.0.json');
const schema = JSON.parse(fs.readFileSync(schemaPath, 'utf8'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vornelik-sarif-'));

// npm may leave the package's own chmod undone where install scripts need approval.
const binary = path.join(platformFolder, 'Sarif.Multitool');
if (fs.existsSync(binary)) fs.chmodSync(binary, fs.statSync(binary).mode | 0o100);

function problems(file) {
  const out = path.join(work, `${path.basename(file)}.validation.sarif`);
  fs.rmSync(out, { force: true });
  const run = spawnSync(process.execPath, [tool, 'validate', '--json-schema', schemaPath, '--output', out, file],
                        { encoding: 'utf8' });
  if (run.status !== 0 || !fs.existsSync(out)) throw new Error(`the multitool failed on ${file}:\n${run.stdout}${run.stderr}`);
  const results = JSON.parse(fs.readFileSync(out, 'utf8')).runs[0].results;
  for (const result of results.filter((r) => r.level !== 'error'))
    console.log(`${file}: note ${result.ruleId}: ${(result.message.arguments || []).join(' | ')}`);
  const found = results.filter((r) => r.level === 'error').map((r) => `${r.ruleId}: ${(r.message.arguments || []).join(' | ')}`);
  // Its reader drops, without a word, a log with a level outside the schema's list, so those are looked for here.
  const levels = schema.definitions.result.properties.level.enum;
  for (const run of JSON.parse(fs.readFileSync(file, 'utf8')).runs)
    for (const result of run.results || [])
      if (result.level !== undefined && !levels.includes(result.level)) found.push(`level '${result.level}' is not in the schema`);
  return found;
}

const faulty = path.join(work, 'faulty.sarif');
fs.writeFileSync(faulty, JSON.stringify({ version: '2.1.0', runs: [{ tool: { driver: {} }, results: [] }] }));
if (problems(faulty).length === 0) throw new Error('the multitool found nothing wrong in a log without a tool name');

let failed = false;
for (const log of logs) {
  const found = problems(log);
  for (const problem of found) console.error(`${log}: ${problem}`);
  failed ||= found.length > 0;
  if (found.length === 0) console.log(`${log}: valid SARIF 2.1.0`);
}
fs.rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
