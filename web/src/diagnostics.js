// The diagnostics of a run in the form of the GNU tools ("FILE:LINE: kind:
// message", the assemblers' gnu option word) as the page shows them: in a
// list, and on their lines in the editor.

const gnu_line = /^(.*?):(\d+): (error|warning|note): (.*)$/;

// Every line of a program's standard error, each as { text, file, line,
// kind, message }; file and line are null for a message that names none
// ("asm-a: error: can't open x.asm").
export function parse_diagnostics(text) {
    return text
        .split('\n')
        .filter((line) => line.length > 0)
        .map((line) => {
            const found = gnu_line.exec(line);
            if (!found || found[2] === '0') return { text: line, file: null, line: null, kind: null, message: line };
            return { text: line, file: found[1], line: Number(found[2]), kind: found[3], message: found[4] };
        });
}

const severities = { error: 'error', warning: 'warning', note: 'info' };

// The editor's diagnostics (@codemirror/lint) for the entries of one file;
// a line beyond the end of the text marks the last line.
export function editor_diagnostics(entries, doc) {
    return entries.map((entry) => {
        const line = doc.line(Math.min(entry.line, doc.lines));
        return { from: line.from, to: line.to, severity: severities[entry.kind], message: entry.message };
    });
}
