// Highlighting straight from the project's TextMate grammars (those of the
// VS Code extension), read by a small engine of their own kind: each rule
// of these grammars reads one line, so a line is tokenized on its own, with
// the engine's rules for which pattern wins, for captures and for the
// patterns applied inside a capture.

// JavaScript has no (?i:...) group; its letters become [xX] classes, which
// match what the group matches.
function without_case_groups(source) {
    let out = '';
    let i = 0;
    while (i < source.length) {
        if (source.startsWith('(?i:', i)) {
            out += '(?:';
            i += 4;
            let depth = 1;
            let in_class = false;
            while (i < source.length && depth > 0) {
                const c = source[i];
                if (c === '\\') {
                    out += source.slice(i, i + 2);
                    i += 2;
                    continue;
                }
                if (in_class) {
                    if (c === ']') in_class = false;
                    out += /[a-z]/i.test(c) ? c.toLowerCase() + c.toUpperCase() : c;
                } else if (c === '[') {
                    in_class = true;
                    out += c;
                } else {
                    if (c === '(') ++depth;
                    if (c === ')') --depth;
                    out += /[a-z]/i.test(c) ? `[${c.toLowerCase()}${c.toUpperCase()}]` : c;
                }
                ++i;
            }
        } else if (source[i] === '\\') {
            out += source.slice(i, i + 2);
            i += 2;
        } else {
            out += source[i++];
        }
    }
    return out;
}

function compile_rule(rule, repository) {
    if (rule.include) {
        const name = rule.include.replace(/^#/, '');
        if (!repository[name]) throw new Error(`grammar: no rule ${rule.include}`);
        return compile_rule(repository[name], repository);
    }
    if (rule.patterns && !rule.match) return { patterns: compile_patterns(rule.patterns, repository) };
    if (!rule.match) throw new Error('grammar: a rule without match is not supported');
    const captures = new Map();
    for (const [group, capture] of Object.entries(rule.captures ?? {})) {
        captures.set(Number(group), {
            name: capture.name,
            patterns: capture.patterns ? compile_patterns(capture.patterns, repository) : null,
        });
    }
    return { regex: new RegExp(without_case_groups(rule.match), 'dg'), name: rule.name, captures };
}

function compile_patterns(patterns, repository) {
    return patterns.flatMap((rule) => {
        const compiled = compile_rule(rule, repository);
        return compiled.patterns ?? [compiled];
    });
}

// Paints scope onto the characters [from, to) of the scope-per-character array.
function paint(scopes, from, to, scope) {
    if (!scope) return;
    for (let i = from; i < to; ++i) scopes[i] = scope;
}

// The engine's scan: from each place, the pattern whose match starts first
// (the earlier one in the list on a tie) takes its match, and the scan goes
// on behind it. Matching sees the line up to end, so look-behinds see what
// stands before the place.
function scan(patterns, text, from, scopes) {
    let place = from;
    while (place < text.length) {
        let best = null;
        for (const pattern of patterns) {
            pattern.regex.lastIndex = place;
            const match = pattern.regex.exec(text);
            if (match && (!best || match.index < best.match.index)) best = { pattern, match };
        }
        if (!best) return;
        apply(best.pattern, best.match, text, scopes);
        const [start, stop] = best.match.indices[0];
        place = stop > start ? stop : start + 1;
    }
}

function apply(pattern, match, text, scopes) {
    const [start, stop] = match.indices[0];
    paint(scopes, start, stop, pattern.name);
    for (const [group, capture] of pattern.captures) {
        const span = match.indices[group];
        if (!span || span[0] === span[1]) continue;
        paint(scopes, span[0], span[1], capture.name);
        if (capture.patterns) scan(capture.patterns, text.slice(0, span[1]), span[0], scopes);
    }
}

// A grammar's tokenizer: tokenize(line) gives the runs of the line that
// carry a scope, as { from, to, scope }, the innermost scope of each run.
export function grammar_tokenizer(grammar) {
    const patterns = compile_patterns(grammar.patterns, grammar.repository ?? {});
    return (line) => {
        const scopes = new Array(line.length).fill(null);
        scan(patterns, line, 0, scopes);
        const runs = [];
        for (let i = 0; i < line.length; ) {
            let j = i + 1;
            while (j < line.length && scopes[j] === scopes[i]) ++j;
            if (scopes[i]) runs.push({ from: i, to: j, scope: scopes[i] });
            i = j;
        }
        return runs;
    };
}

// The page's class for a scope: its kind, the grammar's name left off.
const scope_classes = [
    ['comment', 'tok-comment'],
    ['entity.name.label', 'tok-label'],
    ['keyword.mnemonic', 'tok-mnemonic'],
    ['keyword.control', 'tok-directive'],
    ['keyword.operator', 'tok-operator'],
    ['constant.numeric', 'tok-number'],
    ['constant.character', 'tok-character'],
    ['string', 'tok-string'],
    ['punctuation.definition.string', 'tok-string'],
];

export function scope_class(scope) {
    for (const [prefix, name] of scope_classes) if (scope.startsWith(prefix)) return name;
    return null;
}
