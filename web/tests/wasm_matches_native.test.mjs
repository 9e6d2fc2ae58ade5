// The WebAssembly programs against the native ones: the same command line on
// the same files gives the same exit status, listing, messages, objects and
// images, byte for byte, on the shipped examples and the fuzz corpus.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    assert_same_both_ways,
    example_args,
    example_files,
    examples,
    load_wasm_program,
    source_dir,
} from './support.mjs';

const programs = {
    'asm-a': await load_wasm_program('asm-a'),
    'asm-b': await load_wasm_program('asm-b'),
    'srec-bin': await load_wasm_program('srec-bin'),
};

// A file that an example only includes counts as compared: it is assembled
// there.
test('every shipped example is among those compared', () => {
    const listed = [...new Set(examples.flatMap((example) => [...example.sources, ...example.includes]))].sort();
    const shipped = ['target_a', 'target_b']
        .flatMap((folder) =>
            fs.readdirSync(path.join(source_dir, 'examples', folder)).map((file) => `${folder}/${file}`),
        )
        .filter((file) => file.endsWith('.asm') || file.endsWith('.inc'))
        .sort();
    assert.deepEqual(listed, shipped);
});

// The make rule of dep= names every file a run read, so an example that
// lists too few included files, or one too many, fails here.
test("each example's included files are those its run reads", async (t) => {
    for (const example of examples) {
        const args = example_args(example, ['nol', 'dep=rule.d']);
        await t.test(`${example.target} ${args.join(' ')}`, async () => {
            const files = example_files(example);
            const run = await assert_same_both_ways(args.join(' '), programs[example.target], args, files);
            assert.equal(run.status, 0);
            const rule = Buffer.from(run.files.get('rule.d')).toString('latin1').split('\n')[0];
            const [object, ...read] = rule.split(' ');
            assert.equal(object, `${example.object}:`);
            const sources = example.sources.map((source) => path.basename(source));
            assert.deepEqual(read.slice(0, sources.length), sources);
            assert.deepEqual(
                read.slice(sources.length).sort(),
                example.includes.map((file) => path.basename(file)).sort(),
            );
        });
    }
});

// The listing in each of its forms, the tables, and diagnostics both ways.
const option_sets = [[], ['c', 's'], ['s', 'gnu'], ['nol', 'nocre'], ['noc', 'gnu', 'nol']];

test('the examples assemble and convert to the same bytes', async (t) => {
    for (const example of examples) {
        for (const options of option_sets) {
            const args = example_args(example, options);
            await t.test(`${example.target} ${args.join(' ')}`, async () => {
                const files = example_files(example);
                const assembled = await assert_same_both_ways(args.join(' '), programs[example.target], args, files);
                assert.equal(assembled.status, 0);
                const object = assembled.files.get(example.object);
                assert.ok(object.length > 0, `${example.object} written`);
                const converted = await assert_same_both_ways(
                    `srec-bin ${example.object}`,
                    programs['srec-bin'],
                    [example.object],
                    new Map([[example.object, object]]),
                );
                assert.ok(converted.files.get(example.object.replace('.s19', '.bin')).length > 0);
            });
        }
    }
});

// Each corpus file is run as the fuzz targets run it.
const corpora = [
    { program: 'asm-a', folder: 'asm-a', input: 'src.asm', args: ['src.asm', '-', 'c', 's'] },
    { program: 'asm-b', folder: 'asm-b', input: 'src.asm', args: ['src.asm', '-', 'c', 's'] },
    { program: 'srec-bin', folder: 'srec-bin', input: 'rec.s19', args: ['rec.s19'] },
];

for (const corpus of corpora) {
    test(`the ${corpus.folder} fuzz corpus runs alike`, async () => {
        const folder = path.join(source_dir, 'fuzz', 'corpus', corpus.folder);
        const inputs = fs.readdirSync(folder).sort();
        assert.ok(inputs.length > 0);
        for (const input of inputs) {
            const files = new Map([[corpus.input, fs.readFileSync(path.join(folder, input))]]);
            await assert_same_both_ways(`${corpus.folder}/${input}`, programs[corpus.program], corpus.args, files);
        }
    });
}

test('the usage, help and version texts are the same', async (t) => {
    for (const name of Object.keys(programs)) {
        for (const args of [[], ['--help'], ['--version'], ['-h']]) {
            await t.test(`${name} ${args.join(' ')}`, async () => {
                await assert_same_both_ways(`${name} ${args.join(' ')}`, programs[name], args, new Map());
            });
        }
    }
});

test('a missing source and a file that is no S-record file fail alike', async () => {
    await assert_same_both_ways('missing source', programs['asm-a'], ['gone.asm', '-', 'gnu'], new Map());
    await assert_same_both_ways('missing object', programs['srec-bin'], ['gone.s19'], new Map());
    const text = new Map([['notes.s19', 'S1 not hex\nS9030000FC\n']]);
    await assert_same_both_ways('bad record', programs['srec-bin'], ['notes.s19'], text);
});
