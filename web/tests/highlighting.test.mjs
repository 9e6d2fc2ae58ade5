// The page's highlighting against VS Code's own TextMate engine
// (vscode-textmate with vscode-oniguruma): on every line of the editor
// tests' forms and of the shipped examples, each character gets the same
// innermost scope from the same grammar.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';

import oniguruma from 'vscode-oniguruma';
import vsctm from 'vscode-textmate';

import { grammar_tokenizer } from '../src/highlight.js';

const source_dir = process.env.SOURCE_DIR;
const require = createRequire(import.meta.url);

async function textmate_registry() {
    const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
    await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
    return new vsctm.Registry({
        onigLib: Promise.resolve({
            createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
            createOnigString: (text) => new oniguruma.OnigString(text),
        }),
        loadGrammar: async () => null,
    });
}

function grammar_file(target) {
    return path.join(source_dir, 'contrib', 'vscode', 'syntaxes', `${target}.tmLanguage.json`);
}

function lines_of(files) {
    return files.flatMap((file) => fs.readFileSync(file, 'utf8').split(/\r?\n/));
}

const samples = {
    'asm-a': [
        'tests/editors/forms-a.asm',
        'examples/target_a/monitor.asm',
        'examples/target_a/tour.asm',
        'examples/target_a/greeting.asm',
    ],
    'asm-b': ['tests/editors/forms-b.asm', 'examples/target_b/keypad.asm'],
};

// Lines that exercise each rule's corners beyond the samples: a label alone,
// blanks only, an FCC without its closing delimiter, a '%' that is the
// remainder and one that starts a binary number, an unknown mnemonic.
const corner_lines = [
    'alone',
    '   ',
    '\t',
    ' fcc /open',
    ' fcc ;x; comment',
    ' fdb 7%%101,%11 rest',
    'x frob 1,2 ; c',
    '* star',
    '; semi',
    " ldaa #'; not a comment",
    " fcb '',1",
];

for (const [target, files] of Object.entries(samples)) {
    test(`${target}: the page's highlighting gives VS Code's scopes`, async () => {
        const raw = fs.readFileSync(grammar_file(target), 'utf8');
        const registry = await textmate_registry();
        const reference = await registry.addGrammar(vsctm.parseRawGrammar(raw, grammar_file(target)));
        const tokenize = grammar_tokenizer(JSON.parse(raw));
        const lines = [...lines_of(files.map((file) => path.join(source_dir, file))), ...corner_lines];
        assert.ok(lines.length > 100);
        for (const line of lines) {
            const expected = new Array(line.length).fill(null);
            for (const token of reference.tokenizeLine(line, vsctm.INITIAL).tokens) {
                const innermost = token.scopes.length > 1 ? token.scopes[token.scopes.length - 1] : null;
                for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i)
                    expected[i] = innermost;
            }
            const actual = new Array(line.length).fill(null);
            for (const run of tokenize(line)) for (let i = run.from; i < run.to; ++i) actual[i] = run.scope;
            assert.deepEqual(actual, expected, `line ${JSON.stringify(line)}`);
        }
    });
}
