// The playground page: sources in an editor, assembled on every change by the
// real asm-a or asm-b in a WebAssembly instance of its own, with the
// listing, the diagnostics on their lines, the S-records, and the object and
// its image (srec-bin) offered for download.
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { Compartment, EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { basicSetup } from 'codemirror';

import grammar_a from '../../contrib/vscode/syntaxes/asm-a.tmLanguage.json';
import grammar_b from '../../contrib/vscode/syntaxes/asm-b.tmLanguage.json';
import { editor_diagnostics, parse_diagnostics } from './diagnostics.js';
import { examples } from './examples.js';
import { grammar_highlighting } from './highlight_plugin.js';
import { program, run_program } from './run_program.js';

const element = (id) => document.getElementById(id);
const grammars = { 'asm-a': grammar_a, 'asm-b': grammar_b };
const decoder = new TextDecoder();
const encoder = new TextEncoder();

// Waits this long after a keystroke, so that typing does not start a run
// for every character.
const typing_pause_ms = 150;

const programs = {};
const highlighting = new Compartment();

// The sources, in command-line order. A file keeps the bytes it was loaded
// with for as long as its text is unchanged, so that a loaded file is
// assembled exactly as it is on disk (its line ends and encoding too).
const files = [];
let current = null;

function words(text) {
    return text.split(/\s+/).filter((word) => word.length > 0);
}

function file_bytes(file) {
    const text = file.state.doc.toString();
    return file.loaded && file.loaded.text === text ? file.loaded.bytes : encoder.encode(text);
}

function editor_extensions() {
    return [
        basicSetup,
        lintGutter(),
        highlighting.of(grammar_highlighting(grammars[element('target').value])),
        EditorView.updateListener.of((update) => {
            if (update.docChanged) schedule_run();
        }),
        // Files dropped on the editor become sources of their own, as
        // anywhere else on the page, instead of text pasted into this one.
        EditorView.domEventHandlers({
            drop(event) {
                if (event.dataTransfer.files.length === 0) return false;
                event.preventDefault();
                load_files([...event.dataTransfer.files]);
                return true;
            },
        }),
    ];
}

const view = new EditorView({ parent: element('editor') });

function keep_current_state() {
    if (current) current.state = view.state;
}

function show_file(file) {
    keep_current_state();
    current = file;
    view.setState(file.state);
    render_tabs();
}

function add_file(name, text, loaded = null) {
    keep_current_state();
    const existing = files.find((file) => file.name === name);
    const state = EditorState.create({ doc: text, extensions: editor_extensions() });
    if (existing) {
        existing.state = state;
        existing.loaded = loaded;
        show_file(existing);
        return existing;
    }
    const file = { name, state, loaded, on_command_line: true };
    files.push(file);
    show_file(file);
    return file;
}

function remove_file(file) {
    files.splice(files.indexOf(file), 1);
    if (current === file) {
        current = null;
        if (files.length > 0) show_file(files[0]);
        else view.setState(EditorState.create({ doc: '', extensions: editor_extensions() }));
    }
    render_tabs();
    schedule_run();
}

function render_tabs() {
    const tabs = element('tabs');
    tabs.replaceChildren();
    for (const file of files) {
        const tab = document.createElement('div');
        tab.className = file === current ? 'tab current' : 'tab';
        tab.dataset.file = file.name;
        const on_line = document.createElement('input');
        on_line.type = 'checkbox';
        on_line.checked = file.on_command_line;
        on_line.title = 'Name this file on the command line (leave it off for a file that is only included)';
        on_line.addEventListener('change', () => {
            file.on_command_line = on_line.checked;
            schedule_run();
        });
        const name = document.createElement('button');
        name.className = 'tab-name';
        name.textContent = file.name;
        name.addEventListener('click', () => show_file(file));
        const close = document.createElement('button');
        close.className = 'tab-close';
        close.textContent = '\u00d7';
        close.title = `Remove ${file.name}`;
        close.addEventListener('click', () => remove_file(file));
        tab.append(on_line, name, close);
        tabs.append(tab);
    }
}

async function load_files(list) {
    for (const picked of list) {
        const bytes = new Uint8Array(await picked.arrayBuffer());
        // Text that is no UTF-8 is shown byte for byte; the bytes go to the
        // assembler as loaded until the text is edited.
        let text;
        try {
            text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
        } catch {
            text = new TextDecoder('latin1').decode(bytes);
        }
        add_file(picked.name, text, { bytes, text: EditorState.create({ doc: text }).doc.toString() });
    }
    schedule_run();
}

function set_target(target) {
    element('target').value = target;
    keep_current_state();
    const extension = grammar_highlighting(grammars[target]);
    for (const file of files)
        file.state = file.state.update({ effects: highlighting.reconfigure(extension) }).state;
    if (current) view.setState(current.state);
}

// An example replaces every file and the option words; the editor shows its
// first source.
function load_example(example) {
    files.length = 0;
    current = null;
    set_target(example.target);
    for (const [name, text] of example.files) add_file(name, text);
    for (const [name, text] of example.includes) add_file(name, text).on_command_line = false;
    element('options').value = example.options.join(' ');
    show_file(files[0]);
    schedule_run();
}

// Blob URLs of the offered downloads, released when a run replaces them.
let offered = [];

function offer_downloads(outputs) {
    for (const url of offered) URL.revokeObjectURL(url);
    offered = [];
    const list = element('downloads');
    list.replaceChildren();
    for (const [name, bytes] of outputs) {
        const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        offered.push(url);
        const link = document.createElement('a');
        link.href = url;
        link.download = name.split('/').pop();
        link.textContent = `Download ${link.download}`;
        link.dataset.file = name;
        list.append(link);
    }
}

function show_messages(entries) {
    const list = element('messages');
    list.replaceChildren();
    for (const entry of entries) {
        const item = document.createElement('li');
        item.textContent = entry.text;
        item.className = entry.kind ?? 'plain';
        const target = files.find((file) => file.name === entry.file);
        if (target) {
            item.classList.add('goes-to-line');
            item.addEventListener('click', () => {
                show_file(target);
                const line = view.state.doc.line(Math.min(entry.line, view.state.doc.lines));
                view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
                view.focus();
            });
        }
        list.append(item);
    }
}

function mark_lines(entries) {
    keep_current_state();
    for (const file of files) {
        const own = entries.filter((entry) => entry.file === file.name);
        file.state = file.state.update(setDiagnostics(file.state, editor_diagnostics(own, file.state.doc))).state;
    }
    if (current) view.setState(current.state);
}

// The files a run wrote or changed, by name.
function written_files(before, after) {
    return [...after].filter(([name, bytes]) => {
        const old = before.get(name);
        return !old || old.length !== bytes.length || old.some((byte, i) => byte !== bytes[i]);
    });
}

let run_serial = 0;
let pending = null;

function schedule_run() {
    clearTimeout(pending);
    document.body.dataset.state = 'waiting';
    pending = setTimeout(() => {
        pending = null;
        assemble();
    }, typing_pause_ms);
}

async function assemble() {
    const serial = ++run_serial;
    keep_current_state();
    const target = element('target').value;
    const sources = files.filter((file) => file.on_command_line).map((file) => file.name);
    const args = [...sources, '-', 'gnu', ...words(element('options').value)];
    const inputs = new Map(files.map((file) => [file.name, file_bytes(file)]));
    document.body.dataset.state = 'running';
    element('command').textContent = `${target} ${args.join(' ')}`;
    element('command').dataset.args = JSON.stringify(args);
    let run;
    try {
        run = await run_program(programs[target], args, inputs);
    } catch (reason) {
        run = { status: null, stdout: new Uint8Array(), stderr: encoder.encode(`${target} stopped: ${reason}\n`) };
        run.files = inputs;
    }
    let outputs = written_files(inputs, run.files);
    const object = outputs.find(([name]) => name.toLowerCase().endsWith('.s19'));
    let image_messages = '';
    if (object) {
        const image_args = [...words(element('image-options').value), object[0]];
        element('image-command').textContent = `srec-bin ${image_args.join(' ')}`;
        element('image-command').dataset.args = JSON.stringify(image_args);
        try {
            const image = await run_program(programs['srec-bin'], image_args, new Map([object]));
            outputs = outputs.concat(written_files(new Map([object]), image.files));
            image_messages = decoder.decode(image.stdout) + decoder.decode(image.stderr);
        } catch (reason) {
            image_messages = `srec-bin stopped: ${reason}\n`;
        }
    } else {
        element('image-command').textContent = '';
    }
    if (serial !== run_serial) return; // a later run has begun
    const entries = parse_diagnostics(decoder.decode(run.stderr));
    element('listing').textContent = decoder.decode(run.stdout);
    element('srecords').textContent = object ? decoder.decode(object[1]) : '';
    element('image-messages').textContent = image_messages;
    element('exit-status').textContent = run.status === null ? 'stopped' : `exit status ${run.status}`;
    show_messages(entries);
    mark_lines(entries);
    offer_downloads(outputs);
    document.body.dataset.run = String(serial);
    // A change while this run went on has its own run still to come.
    if (pending === null) document.body.dataset.state = 'idle';
}

async function load_programs() {
    const factories = { 'asm-a': create_asm_a, 'asm-b': create_asm_b, 'srec-bin': create_srec_bin };
    await Promise.all(
        Object.entries(factories).map(async ([name, factory]) => {
            const response = await fetch(`${name}.wasm`);
            if (!response.ok) throw new Error(`${name}.wasm: ${response.status} ${response.statusText}`);
            programs[name] = program(name, factory, await WebAssembly.compile(await response.arrayBuffer()));
        }),
    );
}

function wire_controls() {
    const chooser = element('example');
    examples.forEach((example, i) => chooser.add(new Option(example.title, String(i))));
    chooser.addEventListener('change', () => {
        if (chooser.value !== '') load_example(examples[Number(chooser.value)]);
    });
    element('target').addEventListener('change', () => {
        set_target(element('target').value);
        schedule_run();
    });
    element('options').addEventListener('input', schedule_run);
    element('image-options').addEventListener('input', schedule_run);
    element('load').addEventListener('change', (event) => load_files([...event.target.files]));
    element('new-file').addEventListener('submit', (event) => {
        event.preventDefault();
        const name = element('new-file-name').value.trim();
        if (!name) return;
        add_file(name, '');
        element('new-file-name').value = '';
        schedule_run();
    });
    document.addEventListener('dragover', (event) => event.preventDefault());
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        if (!element('editor').contains(event.target)) load_files([...event.dataTransfer.files]);
    });
}

wire_controls();
load_programs().then(
    () => {
        element('example').value = '0';
        load_example(examples[0]);
    },
    (reason) => {
        element('exit-status').textContent = `The programs could not be loaded: ${reason}`;
        document.body.dataset.state = 'failed';
    },
);
