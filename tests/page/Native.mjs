// Native: the native vornelik-encode run as a user runs it, whose bytes the page must equal.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const Signature = 'vornelik-encode: ';

export class Native {
    constructor(program, folder) {
        this.program = program;
        this.folder = folder;
        fs.mkdirSync(folder, { recursive: true });
    }

    // The program over standard input: its output bytes, status and message.
    text(args, input) {
        return this.ran(spawnSync(this.program, args, { input }));
    }

    // The program over a file of that name, in a folder with no project file.
    script(args, name, bytes) {
        const file = path.join(this.folder, name);
        fs.writeFileSync(file, bytes);
        return this.ran(spawnSync(this.program, [...args, name], { cwd: this.folder }));
    }

    // message: the fault, the last line the program signs with its name
    // (warnings met on the way come before it).
    ran(run) {
        if (run.error) throw run.error;
        const stderr = run.stderr.toString('utf8');
        const signed = stderr.split('\n').filter((line) => line.startsWith(Signature));
        return { output: run.stdout, status: run.status, stderr, message: signed.at(-1)?.slice(Signature.length) };
    }
}
