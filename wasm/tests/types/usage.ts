// A program of the library's users, in TypeScript: what it may write compiles, what it may not is refused.
// Only the language's own library: the types need none of Node's, nor a page's.
import { escape, decode, check, repair, windowEncode, load, VornelikError } from '../../lib/index.js';
import type { Finding, Vornelik, WindowAnswer } from '../../lib/index.js';

export async function uses(): Promise<unknown[]> {
  const seen: unknown[] = [];
  const escaped: string = await escape('Привет', { lua: true, luaVersion: '5.1', strings: 'utf-8', name: 'a.lua' });
  const decoded: Uint8Array = await decode(new Uint8Array([92, 50, 48, 55]), { from: 'cp1251', to: 'utf-8' });
  const findings: Finding[] = await check("x = 'я'\n", { name: 'a.lua' });
  const where: number = findings[0].range.start.line + findings[0].range.start.column;
  const fix: string | undefined = findings[0].fix?.text;
  const fixEnd: number = findings[0].fix?.range.end.line ?? 0;
  const severity: 'error' | 'warning' = findings[0].severity;
  const repaired: Uint8Array = (await repair(decoded, { lua: true, to: 'cp1251' })).text;
  const repairedText: string = (await repair('x', {})).text;
  const vornelik: Vornelik = await load();
  const now: string = vornelik.escape('x', { lua: true });
  const found: Finding[] = vornelik.check(decoded);
  try {
    vornelik.decode('x', { from: 'koi8-r' });
  } catch (error) {
    if (error instanceof VornelikError) seen.push(error.status, error.notes, error.output.length);
  }
  seen.push(escaped, where, fix, fixEnd, severity, repaired, repairedText, now, found);
  // The window's answer is one of two, told apart by its fault.
  const answer: WindowAnswer = vornelik.windowEncode('\u041f\r\n');
  if (answer.fault !== undefined) seen.push(answer.fault, answer.line, answer.column);
  else seen.push(answer.escapes);
  seen.push((await windowEncode('x')).escapes);

  // @ts-expect-error a number is no text
  await escape(42);
  // @ts-expect-error the Lua is one the program knows
  await check('x', { luaVersion: '6.0' });
  // @ts-expect-error a check is of a Lua script always
  await check('x', { lua: false });
  // @ts-expect-error a repair judges the text's encoding itself
  await repair('x', { from: 'utf-8' });
  // @ts-expect-error a string's result is a string
  const bytes: Uint8Array = await escape('x');
  // @ts-expect-error bytes give bytes
  const text: string = vornelik.decode(decoded);
  // @ts-expect-error a finding's fix may be missing
  const always: string = findings[0].fix.text;
  // @ts-expect-error the window's box holds a string, not bytes
  vornelik.windowEncode(new Uint8Array(1));
  // @ts-expect-error escapes are there only where there is no fault
  const escapes: string = answer.escapes;
  seen.push(bytes, text, always, escapes);
  return seen;
}
