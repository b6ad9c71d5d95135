// Native: the native vornelik-encode run as a user runs it, whose bytes the page must equal.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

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

    ran(run) {
        if (run.error) throw run.error;
        const stderr = run.stderr.toString('utf8');
        return { output: run.stdout, status: run.status, stderr, message: stderr.split('\n')[0].replace(/^vornelik-encode: /, '') };
    }
}
