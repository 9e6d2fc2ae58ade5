// What the playground's tests share: the WebAssembly programs of the built
// site loaded into Node, the native programs of a native build run in a
// scratch folder, and a comparison of two runs that names the first
// difference.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

import { file_size_limit, program, run_program } from '../src/run_program.js';

export const source_dir = process.env.SOURCE_DIR;
export const site_dir = process.env.SITE_DIR;
export const native_build = process.env.NATIVE_BUILD;
export const build_dir = process.env.BUILD_DIR;
export const program_names = ['asm-a', 'asm-b', 'srec-bin'];

for (const name of program_names)
    if (!fs.existsSync(path.join(native_build, name)))
        throw new Error(`${native_build}/${name} is missing: build the native programs there first`);

const require = createRequire(import.meta.url);

// In Node each instance adds handlers for uncaught exceptions to the process;
// thousands of runs would pile them up, and with them every instance's memory.
function without_process_handlers(factory) {
    return (settings) => {
        const events = ['uncaughtException', 'unhandledRejection'];
        const before = events.map((event) => process.listeners(event));
        const made = factory(settings);
        events.forEach((event, i) => {
            for (const listener of process.listeners(event))
                if (!before[i].includes(listener)) process.removeListener(event, listener);
        });
        return made;
    };
}

export async function load_wasm_program(name) {
    const factory = without_process_handlers(require(path.join(site_dir, `${name}.js`)));
    const wasm = await WebAssembly.compile(fs.readFileSync(path.join(site_dir, `${name}.wasm`)));
    return program(name, factory, wasm);
}

export function run_native(name, args, files) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'playground-'));
    try {
        for (const [file, content] of files) {
            fs.mkdirSync(path.dirname(path.join(folder, file)), { recursive: true });
            fs.writeFileSync(path.join(folder, file), content);
        }
        // bash counts the file size limit in KiB.
        const limited = `ulimit -f ${file_size_limit / 1024} && exec -a "$0" "$@"`;
        const run = spawnSync('bash', ['-c', limited, name, path.join(native_build, name), ...args], {
            cwd: folder,
            maxBuffer: 1 << 30,
        });
        if (run.error) throw run.error;
        const left = new Map();
        const walk = (below) => {
            for (const entry of fs.readdirSync(path.join(folder, below), { withFileTypes: true })) {
                const name = below ? `${below}/${entry.name}` : entry.name;
                if (entry.isDirectory()) walk(name);
                else if (entry.isFile()) left.set(name, fs.readFileSync(path.join(folder, name)));
            }
        };
        walk('');
        return { status: run.status, stdout: run.stdout, stderr: run.stderr, files: left };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// The first line where two texts part, with its number, so that a failure
// shows where a listing differs rather than two whole listings.
function first_text_difference(a, b) {
    const lines_a = Buffer.from(a).toString('latin1').split('\n');
    const lines_b = Buffer.from(b).toString('latin1').split('\n');
    for (let i = 0; i < Math.max(lines_a.length, lines_b.length); ++i)
        if (lines_a[i] !== lines_b[i])
            return `line ${i + 1}:\n  wasm:   ${JSON.stringify(lines_a[i])}\n  native: ${JSON.stringify(lines_b[i])}`;
    return null;
}

export function assert_same_bytes(what, wasm, native) {
    if (Buffer.from(wasm).equals(Buffer.from(native))) return;
    const where = first_text_difference(wasm, native) ?? 'same lines, other bytes';
    assert.fail(`${what} differs (${wasm.length} bytes in wasm, ${native.length} native) at ${where}`);
}

export function assert_same_run(what, wasm, native) {
    assert.equal(wasm.status, native.status, `${what}: exit status`);
    assert_same_bytes(`${what}: standard output`, wasm.stdout, native.stdout);
    assert_same_bytes(`${what}: standard error`, wasm.stderr, native.stderr);
    assert.deepEqual([...wasm.files.keys()].sort(), [...native.files.keys()].sort(), `${what}: files left`);
    for (const [name, bytes] of native.files) assert_same_bytes(`${what}: ${name}`, wasm.files.get(name), bytes);
}

// Runs name both ways on the same files and command line; gives the wasm run.
export async function assert_same_both_ways(what, prog, args, files) {
    const wasm = await run_program(prog, args, files);
    assert_same_run(what, wasm, run_native(prog.name, args, files));
    return wasm;
}

// The shipped examples as the page offers them: each program's target, its
// sources in command-line order, the files they include (in the folder but
// not on the command line), the option words it needs, and the name of the
// object it writes.
export const examples = [
    { target: 'asm-a', sources: ['target_a/monitor.asm'], object: 'monitor.s19' },
    { target: 'asm-a', sources: ['target_a/tour.asm'], object: 'tour.s19' },
    { target: 'asm-a', sources: ['target_a/arith16.asm'], object: 'arith16.s19' },
    { target: 'asm-a', sources: ['target_a/romsum.asm', 'target_a/hexout.asm'], object: 'romsum.s19' },
    { target: 'asm-a', sources: ['target_a/ticker.asm'], includes: ['target_a/acia.inc'], object: 'ticker.s19' },
    {
        target: 'asm-a',
        sources: ['target_a/ticker_slow.asm'],
        includes: ['target_a/ticker.asm', 'target_a/acia.inc'],
        options: ['d=SLOW'],
        object: 'ticker_slow.s19',
    },
    { target: 'asm-a', sources: ['target_a/greeting.asm'], object: 'greeting.s19' },
    { target: 'asm-b', sources: ['target_b/keypad.asm'], object: 'keypad.s19' },
].map((example) => ({ includes: [], options: [], ...example }));

// An example's command line: its sources, the -, the given option words and
// its own, in the order the page puts them.
export function example_args(example, words) {
    return [...example.sources.map((source) => path.basename(source)), '-', ...words, ...example.options];
}

// Every file an example's folder holds for its run, sources and included
// files alike.
export function example_paths(example) {
    return [...example.sources, ...example.includes].map((file) => path.join(source_dir, 'examples', file));
}

export function example_files(example) {
    return new Map(example_paths(example).map((file) => [path.basename(file), fs.readFileSync(file)]));
}
