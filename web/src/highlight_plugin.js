// The editor's highlighting: the runs the grammar's tokenizer finds on each
// visible line, marked with the page's class for their scope.
import { RangeSetBuilder } from '@codemirror/state';
import { Decoration, ViewPlugin } from '@codemirror/view';

import { grammar_tokenizer, scope_class } from './highlight.js';

export function grammar_highlighting(grammar) {
    const tokenize = grammar_tokenizer(grammar);
    const marks = new Map();
    const mark = (name) => {
        if (!marks.has(name)) marks.set(name, Decoration.mark({ class: name }));
        return marks.get(name);
    };
    const decorate = (view) => {
        const builder = new RangeSetBuilder();
        for (const { from, to } of view.visibleRanges) {
            for (let place = from; place <= to; ) {
                const line = view.state.doc.lineAt(place);
                for (const run of tokenize(line.text)) {
                    const name = scope_class(run.scope);
                    if (name) builder.add(line.from + run.from, line.from + run.to, mark(name));
                }
                place = line.to + 1;
            }
        }
        return builder.finish();
    };
    return ViewPlugin.fromClass(
        class {
            constructor(view) {
                this.decorations = decorate(view);
            }
            update(update) {
                if (update.docChanged || update.viewportChanged) this.decorations = decorate(update.view);
            }
        },
        { decorations: (plugin) => plugin.decorations },
    );
}
