// The VS Code extension in contrib/vscode: its grammars in the TextMate
// engine that VS Code runs (vscode-textmate with vscode-oniguruma) at the
// places that places.json lists, its manifest, and its problem matchers on
// diagnostics of both forms, read the way VS Code reads them.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const root = process.env.SOURCE_DIR || path.resolve(__dirname, '../..');
const extension = path.join(root, 'contrib/vscode');
const readJson = (file) => JSON.parse(fs.readFileSync(file, 'utf8'));
const manifest = readJson(path.join(extension, 'package.json'));
const places = readJson(path.join(__dirname, 'places.json'));

// The scope that makes a character each kind of places.json.
const kinds = {
  comment: 'comment.',
  label: 'entity.name.label.',
  mnemonic: 'keyword.mnemonic.',
  directive: 'keyword.control.directive.',
  number: 'constant.numeric.',
  char: 'constant.character.',
  immediate: 'keyword.operator.immediate.',
  string: 'string.',
  parameter: 'variable.parameter.',
};

async function registry() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  return new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      const entry = manifest.contributes.grammars.find((g) => g.scopeName === scopeName);
      if (!entry) return null;
      const file = path.join(extension, entry.path);
      return vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
}

// The scopes of every character of every line, as VS Code colours them.
function tokenize(grammar, lines) {
  let stack = vsctm.INITIAL;
  return lines.map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    const scopes = [];
    for (const token of result.tokens)
      for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i)
        scopes[i] = token.scopes;
    return scopes;
  });
}

test('the manifest contributes both languages, claiming no file', () => {
  const languages = manifest.contributes.languages;
  assert.deepEqual(languages.map((l) => l.id), ['asm-a', 'asm-b']);
  for (const language of languages) {
    for (const claim of ['extensions', 'filenames', 'filenamePatterns', 'firstLine'])
      assert.equal(language[claim], undefined, `${language.id} claims ${claim}`);
    const config = readJson(path.join(extension, language.configuration));
    assert.equal(config.comments.lineComment, ';');
    const grammar = manifest.contributes.grammars.find((g) => g.language === language.id);
    assert.equal(grammar.scopeName, `source.${language.id}`);
    assert.equal(readJson(path.join(extension, grammar.path)).scopeName, grammar.scopeName);
  }
});

for (const entry of places.files) {
  test(`${entry.file} highlighted as ${entry.language}`, async () => {
    const grammar = await (await registry()).loadGrammar(`source.${entry.language}`);
    const lines = fs.readFileSync(path.join(root, entry.file), 'utf8').split('\n');
    const scopes = tokenize(grammar, lines);
    const failures = [];
    for (const [text, token, kind, nth = 1] of entry.places) {
      const found = lines.flatMap((line, i) => (line.includes(text) ? [i] : []));
      if (found.length !== 1) {
        failures.push(`${found.length} lines hold ${JSON.stringify(text)}`);
        continue;
      }
      const line = lines[found[0]];
      let col = -1;
      for (let n = 0; n < nth; ++n) col = line.indexOf(token, col + 1);
      if (col < 0) {
        failures.push(`no ${JSON.stringify(token)} in ${JSON.stringify(text)}`);
        continue;
      }
      for (let c = col; c < col + token.length; ++c) {
        const [rootScope, ...inner] = scopes[found[0]][c];
        const got = Object.keys(kinds).filter((k) => inner.some((s) => s.startsWith(kinds[k])));
        const foreign = inner.filter((s) => !s.endsWith(`.${entry.language}`));
        if (rootScope !== `source.${entry.language}` || foreign.length > 0 ||
            got.join() !== (kind === 'plain' ? '' : kind)) {
          failures.push(`${found[0] + 1}:${c + 1}: ${JSON.stringify(line[c])} of ` +
                        `${JSON.stringify(token)} has ${[rootScope, ...inner].join(' ')}, not ${kind}`);
          break;
        }
      }
    }
    assert.deepEqual(failures, []);
  });
}

// VS Code's reading of the severity group: error, warning and info by name
// in any case, then E, W, I, and hint or note as info.
function severity(text) {
  const lower = text.toLowerCase();
  if (lower === 'error' || text === 'E') return 'error';
  if (lower === 'warning' || lower === 'warn' || text === 'W') return 'warning';
  if (lower === 'info' || text === 'I' || lower === 'hint' || lower === 'note') return 'info';
  return 'default';
}

function problems(matcher, lines) {
  const regexp = new RegExp(matcher.pattern.regexp);
  return lines.flatMap((line) => {
    const m = regexp.exec(line);
    if (!m) return [];
    const p = matcher.pattern;
    return [[m[p.file], Number(m[p.line]), severity(m[p.severity]), m[p.message]]];
  });
}

for (const program of ['asm-a', 'asm-b']) {
  const matcher = manifest.contributes.problemMatchers.find((m) => m.name === program);

  test(`the ${program} problem matcher reads both forms`, () => {
    assert.equal(matcher.owner, program);
    assert.deepEqual(matcher.fileLocation, ['relative', '${fileDirname}']);
    const other = program === 'asm-a' ? 'asm-b' : 'asm-a';
    const lines = [
      '  main.asm,12:  Error -> Unrecognized Mnemonic',
      '  sub/t,wo.asm,3:  Warning --- Label too long',
      '  odd: name.asm,4:  Error -> Symbol Redefined',
      'NOTE -> Many bytes; listing abbreviated',
      '0012 1000 86 01          ldaa #1',
      'main.asm:12: error: Unrecognized Mnemonic',
      'sub/t,wo.asm:3: warning: Label too long',
      'main.asm:6: note: Many bytes; listing abbreviated',
      'main.asm:7: error: Missing comma: in fill statement',
      `${program}: error: can't open missing.asm`,
      `${program}: fatal error: Unrecognized option on command line: frob`,
      `${other}: error: not this program`,
      '  main.asm,12:  error -> mixed forms',
      'main.asm:12: Error: mixed forms',
      'Number of errors 1',
    ];
    assert.deepEqual(problems(matcher, lines), [
      ['main.asm', 12, 'error', 'Unrecognized Mnemonic'],
      ['sub/t,wo.asm', 3, 'warning', 'Label too long'],
      ['odd: name.asm', 4, 'error', 'Symbol Redefined'],
      ['main.asm', 12, 'error', 'Unrecognized Mnemonic'],
      ['sub/t,wo.asm', 3, 'warning', 'Label too long'],
      ['main.asm', 6, 'info', 'Many bytes; listing abbreviated'],
      ['main.asm', 7, 'error', 'Missing comma: in fill statement'],
    ]);
  });

  // The documented tasks.json works without the extension, with the same matcher.
  test(`the ${program} task in tasks.json has the contributed matcher`, () => {
    const tasks = readJson(path.join(extension, 'tasks.json')).tasks;
    const task = tasks.find((t) => t.command === program);
    const { name, label, ...contributed } = matcher;
    assert.deepEqual(task.problemMatcher, contributed);
  });
}
