// The library's types. Each call is `vornelik-encode` run on the text as a file named `name`: the same
// bytes, findings and messages as the command's.

/** A text as bytes (any encoding; a Buffer is a Uint8Array), or a JavaScript string, given to the program as UTF-8. */
export type Text = string | Uint8Array;

/** An encoding's name as the command takes it: `auto` (for `from` only), `utf-8`, `cp1251` or `windows-1251`. */
export type EncodingName = 'auto' | 'utf-8' | 'cp1251' | 'windows-1251' | (string & {});

/** The Lua that runs the scripts, which decides how their escapes read. */
export type LuaVersion = '5.1' | '5.2' | '5.3' | '5.4' | 'luajit';

export interface Options {
  /** The name messages and findings give the text; a `-` means standard input, judged by its first letter. Default `<input>`. */
  name?: string;
  /** `--from`: the text's encoding; by default judged from the whole text. */
  from?: EncodingName;
  /** `--to`: the result's encoding; by default the text's. A string result must be UTF-8. */
  to?: EncodingName;
  /** `--strings`: the encoding Lua strings hold when the script runs; escapes are of its bytes. Default `cp1251`. */
  strings?: EncodingName;
  /** `--lua-version`, with `lua`. Default `5.4`. */
  luaVersion?: LuaVersion;
}

export interface ConvertOptions extends Options {
  /** `--lua`: the text is a Lua script, only its string literals change; otherwise all of it does. */
  lua?: boolean;
}

export interface RepairOptions {
  name?: string;
  /** `--lua`: repair strings and comments only, the code kept; otherwise the whole text. */
  lua?: boolean;
  /** `--to`: the repaired text's encoding; by default the one most of its runs are in. */
  to?: EncodingName;
  luaVersion?: LuaVersion;
}

/** Lines and columns from 1 (columns in characters), the byte offset from 0. */
export interface Position {
  line: number;
  column: number;
  /** Left out where the finding's bytes are not known. */
  offset?: number;
}

export interface Range {
  start: Position;
  /** Left out for a finding at one place. */
  end?: Position;
}

/** One finding, as `--check --format json` reports it. */
export interface Finding {
  /** The text's name (Options.name). */
  file: string;
  range: Range;
  severity: 'error' | 'warning';
  /** Its kind, as the command's reports and the language server give it: `needs-escape`, `wrong-encoding`, `mixed-encoding`, … */
  code: string;
  message: string;
  /** The text that puts it right, in UTF-8, over its range of the text. */
  fix?: { range: Required<Range>; text: string };
}

/** The text repaired, and each repair and each run left as it was, as `--repair --check` lists them. */
export interface Repaired<T extends Text> {
  text: T;
  findings: Finding[];
}

/** What the command would end with on standard error, and its status: a fault of the text, or options that do not go together. */
/** What the desktop window's button gives: the escapes its output box shows, or the fault its error box shows. */
export type WindowAnswer =
  | { escapes: string; fault?: undefined }
  | {
      /** TextFault's words, "line L, column C: reason"; the error box adds a full stop after them. */
      fault: string;
      /** The line (from 1), counted at each LF. */
      line: number;
      /** The column (from 1) in characters: a pair of UTF-16 units, or a lone one, is one column. */
      column: number;
      escapes?: undefined;
    };

export class VornelikError extends Error {
  /** The command's exit status: 1 for a fault of the text, 2 for options. */
  status: number;
  /** All the command wrote to standard error. */
  notes: string;
  /** What it had written before it stopped. */
  output: Uint8Array;
}

/** The module, loaded: its calls are synchronous. */
export interface Vornelik {
  /** The program's version, as `vornelik-encode --version` gives it. */
  readonly version: string;
  /** Russian text (or, with `lua`, a script's string literals) to Lua decimal escapes. Bytes give bytes, a string a string; a TypeError where `to` makes a string's result windows-1251. */
  escape<T extends Text>(text: T, options?: ConvertOptions): T extends string ? string : Uint8Array;
  /** Escapes back into the characters they make (`--decode`). */
  decode<T extends Text>(text: T, options?: ConvertOptions): T extends string ? string : Uint8Array;
  /** A Lua script's findings (`--lua --check`): each literal that escaping would change, each other problem and fault. */
  check(text: Text, options?: Options): Finding[];
  /** Puts back what editors broke (`--repair`). */
  repair<T extends Text>(text: T, options?: RepairOptions): Repaired<T extends string ? string : Uint8Array>;
  /**
   * The desktop window's button: the text of its box (UTF-16, lines broken by CR LF as a Windows edit
   * control holds them; a host whose box breaks them by LF puts CR LF in first) read as windows-1251 and
   * escaped, or the fault of a character with no windows-1251 form or an unpaired surrogate, at its place.
   */
  windowEncode(text: string): WindowAnswer;
}

/** Loads the module once (it is compiled on the first call) and gives it. */
export function load(): Promise<Vornelik>;

export function escape<T extends Text>(text: T, options?: ConvertOptions): Promise<T extends string ? string : Uint8Array>;
export function decode<T extends Text>(text: T, options?: ConvertOptions): Promise<T extends string ? string : Uint8Array>;
export function check(text: Text, options?: Options): Promise<Finding[]>;
export function repair<T extends Text>(text: T, options?: RepairOptions): Promise<Repaired<T extends string ? string : Uint8Array>>;
export function windowEncode(text: string): Promise<WindowAnswer>;
